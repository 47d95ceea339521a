#pragma once
// The standard free-disk-space check: the free bytes of the file system holding a path
// (fb::sysinfo) against the bytes a writer is about to write.

#include <cstdint>
#include <string>

// 1 when `freeBytes` >= `bytes` (equal is enough), else -1.
int freeSpaceVerdict(std::int64_t bytes, std::int64_t freeBytes);

// Logs "fileSize" and "freeSpace"; a path whose file system cannot be measured gives 1, so
// that the write itself tells a missing or unwritable folder (-1) from a full disk (-2).
int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath);
