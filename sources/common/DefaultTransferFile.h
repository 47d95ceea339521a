#pragma once
// Where a page goes by file transfer when the program names no file: `fileName` in the user's
// private folder, asked of `privateFolder` (which may fail with a message). The whole path must
// fit a TW_SETUPFILEXFER's file name (255 bytes); a longer one is refused rather than cut, so a
// page never lands in some other file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fb::sourcekit {

using PrivateFolderLookup = std::function<std::optional<std::string>(std::string* error)>;

inline constexpr std::size_t kMaxTransferFileName = 255;

// The path, or nothing with the reason in *error.
std::optional<std::string> defaultTransferFile(const PrivateFolderLookup& privateFolder,
                                               std::string_view fileName, std::string* error);

}  // namespace fb::sourcekit
