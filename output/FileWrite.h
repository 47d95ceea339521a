#pragma once
// Whole-file reads and writes for the writers, each with one failure rule: nothing half
// written stays behind, and a full disk is told apart from other failures.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class WriteStatus { Written, DiskFull, Failed };

// ENOSPC and EDQUOT are a full disk.
WriteStatus writeStatusForErrno(int error);

// Writes `bytes` to `path` in place, replacing an existing file (not atomically). On failure a
// partly written file is removed (a regular file or a symbolic link, never anything else).
WriteStatus writeFileReplacing(const std::string& path, const std::uint8_t* bytes,
                               std::size_t length);

// Writes a temporary file beside `path` and renames it over `path` once complete, so that
// readers see the old file or the new one, never a part. The replaced file's permissions are
// kept; a new file gets 0666 less the umask.
WriteStatus writeFileAtomically(const std::string& path, const std::uint8_t* bytes,
                                std::size_t length);

// Removes a file left at `path` by a failed write: a regular file or a symbolic link only.
void removePartialFile(const std::string& path);

// The whole file, or nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);
