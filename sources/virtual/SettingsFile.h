#pragma once
// Changes to the feeder's own settings file (zvscan.plist): the given keys are set in its
// "Default" dictionary and every other key, there and in the root, is kept. A missing file is
// created holding only the changes. A file that cannot be read as a dictionary, or whose
// "Default" is no dictionary, is left alone rather than overwritten: nothing saved is lost.

#include <string>

#include "platform/foundation/PropertyList.h"

namespace fb::virtualfeeder {

// false with a console line when nothing was written.
bool updateDefaults(const std::string& settingsPath, const fb::plist::Dictionary& changes);

}  // namespace fb::virtualfeeder
