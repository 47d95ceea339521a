#pragma once
// Changes to a data source's own settings file (zvscan.plist): the given keys are set in its
// "Default" dictionary and every other key, there and in the root, is kept. A missing file is
// created holding only the changes. A file that cannot be read as a dictionary, or whose
// "Default" is no dictionary, is left alone rather than overwritten: nothing saved is lost.
// Each refusal is one console line that starts with the source's own name.

#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace fb::sourcekit {

// false with a console line "<sourceName>: ..." when nothing was written.
bool updateDefaults(const std::string& settingsPath, const fb::plist::Dictionary& changes,
                    std::string_view sourceName);

}  // namespace fb::sourcekit
