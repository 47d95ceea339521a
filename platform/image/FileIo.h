#pragma once
// The file layer (platform/foundation/FileRead.h, FileWrite.h) in this folder's error style.

#include <cstdint>
#include <string>
#include <vector>

namespace fb::image::detail {

// Reads a regular file whole; false with a message when it cannot.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error);

// Replaces `path` with `bytes` atomically (synced, with the old file's permissions): a reader
// sees the old contents or the new, never a mix, and a failure leaves the old file as it was.
bool replaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string* error);

}  // namespace fb::image::detail
