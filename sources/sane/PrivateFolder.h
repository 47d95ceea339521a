#pragma once
// The user's private folder for pages written by file transfer when the program names no file:
// "feederbench-sane" in $XDG_RUNTIME_DIR (when that is a private folder), else in
// $HOME/.cache. It must be a real folder (not a link) of this user with mode 0700; when the
// chosen place cannot give one, "<temp>/feederbench-sane-<uid>" is used under the same checks
// ($TMPDIR or /tmp). Never a fixed name in a shared folder that another user could plant.

#include <optional>
#include <string>

#include "platform/foundation/Environment.h"

namespace fb::sanebridge {

inline constexpr const char* kPrivateFolderName = "feederbench-sane";

std::optional<std::string> privateFolder(const fb::EnvLookup& env, std::string* error);

}  // namespace fb::sanebridge
