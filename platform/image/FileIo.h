#pragma once
// Whole-file reading and atomic whole-file replacement for this folder's file-level calls.

#include <cstdint>
#include <string>
#include <vector>

namespace fb::image::detail {

// Reads a regular file whole; false with a message when it cannot.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error);

// Replaces `path` with `bytes` through a private temporary file beside it (created with
// mkstemp, synced, given the old file's permissions, then renamed over it): a reader sees the
// old contents or the new, never a mix, and a failure leaves the old file as it was.
bool replaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string* error);

}  // namespace fb::image::detail
