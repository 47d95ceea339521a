#pragma once
// The writers' own file calls, and the one place where the file layer's Status becomes the
// system's writer result. Atomic writes and whole-file reads come from the file layer
// (platform/foundation/FileWrite.h, FileRead.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Status.h"

// 1 when written, -2 for a full disk, -1 for any other failure.
int writerResult(const fb::Status& status);

// Writes `bytes` to `path` in place, replacing an existing file (not atomically). On failure a
// partly written file is removed (a regular file or a symbolic link, never anything else).
fb::Status writeFileReplacing(const std::string& path, const std::uint8_t* bytes,
                              std::size_t length);

// Removes a file left at `path` by a failed write: a regular file or a symbolic link only.
void removePartialFile(const std::string& path);
