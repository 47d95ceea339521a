#pragma once
// Reading a whole file, safely against whatever may sit at the path: only a regular file is
// read (a FIFO would block, a device such as /dev/zero never ends), and never more than the
// caller's bound, so that a huge or growing file cannot exhaust memory. Links are followed
// (except under an anchored folder, FolderAnchor.h): the bound and the regular-file check apply to
// what they lead to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Status.h"

namespace fb::file {

// Settings, string tables, property lists and small system files are far below this.
inline constexpr std::size_t kSettingsReadLimit = std::size_t{32} << 20;
// Images and documents: bounded by memory, not by a size of their own.
inline constexpr std::size_t kNoReadLimit = static_cast<std::size_t>(-1);

// The whole file. Fails with NotFound, NotRegularFile, TooLarge (more than `limit` bytes),
// NoMemory or Failed (a read error).
Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t limit);
Result<std::string> readFileText(const std::string& path, std::size_t limit);

}  // namespace fb::file
