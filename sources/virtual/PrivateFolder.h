#pragma once
// The user's private folder for pages written by file transfer: "feederbench-virtual" in
// $XDG_RUNTIME_DIR, else in $HOME/.cache. It is created 0700 and used only when it is a real
// folder (not a link) owned by this user that nobody else may enter; a folder of ours with looser
// rights is tightened. Never a fixed name in a shared folder such as /tmp.

#include <optional>
#include <string>

namespace fb::virtualfeeder {

inline constexpr const char* kPrivateFolderName = "feederbench-virtual";

// The environment values are passed in (nullptr when unset) so that callers and tests choose.
std::optional<std::string> privateFolder(const char* xdgRuntimeDir, const char* home,
                                         std::string* error);

// privateFolder() on this process's environment.
std::optional<std::string> userPrivateFolder(std::string* error);

}  // namespace fb::virtualfeeder
