#pragma once
// A data source's own settings file (zvscan.plist), read and changed. The path given is the
// shipped file inside the bundle; the file actually read or changed follows the per-user rule
// of platform/foundation/UserSettingsFile.h (the user's copy when the bundle is not theirs), and
// the console lines name that file.
//
// Reading: the file's "Default" dictionary. A missing file gives nothing and says nothing; one
// that cannot be read, or has no "Default" dictionary, gives nothing with one console line
// "<sourceName>: settings file <path> is unreadable; <instead>" (or "has no \"Default\"; ..."),
// where `instead` says in the source's words what it uses instead.
//
// Changing: the given keys are set in its
// "Default" dictionary and every other key, there and in the root, is kept. A missing file is
// created holding only the changes. A file that cannot be read as a dictionary, or whose
// "Default" is no dictionary, is left alone rather than overwritten: nothing saved is lost.
// Each refusal is one console line that starts with the source's own name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace fb::sourcekit {

std::optional<fb::plist::Dictionary> readDefaults(const std::string& settingsPath,
                                                  std::string_view sourceName,
                                                  std::string_view instead);

// false with a console line "<sourceName>: ..." when nothing was written.
bool updateDefaults(const std::string& settingsPath, const fb::plist::Dictionary& changes,
                    std::string_view sourceName);

}  // namespace fb::sourcekit
