#pragma once
// Host statistics: free memory and the free disk space of a file system.
//
// Contract:
// - freeMemoryBytes() is MemAvailable of /proc/meminfo in bytes. When that cannot be read it
//   writes "Failed to fetch vm statistics" to the console and returns 0.
// - freeDiskBytes(path) is the space an unprivileged user may still fill on the file system that
//   holds the path (statvfs f_bavail × f_frsize), -1 when the path cannot be examined.
// - Tests replace either reading with an override (a full disk, low memory, a failed read);
//   the Scoped* helpers put the previous reading back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fb::sysinfo {

std::uint64_t freeMemoryBytes();
std::int64_t freeDiskBytes(const std::string& path);

// MemAvailable of a /proc/meminfo text, in bytes; nullopt when the line is missing or bad.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);
// MemAvailable of the file at path, in bytes.
std::optional<std::uint64_t> readMemAvailable(const std::string& path);

// Overrides; an empty function restores the real reading. Each returns the previous override.
// A memory override that returns nullopt stands for a failed read.
using FreeMemoryReader = std::function<std::optional<std::uint64_t>()>;
using FreeDiskReader = std::function<std::int64_t(const std::string& path)>;
FreeMemoryReader setFreeMemoryOverride(FreeMemoryReader reader);
FreeDiskReader setFreeDiskOverride(FreeDiskReader reader);

class ScopedFreeMemory {
 public:
  explicit ScopedFreeMemory(FreeMemoryReader reader)
      : previous_(setFreeMemoryOverride(std::move(reader))) {}
  ~ScopedFreeMemory() { setFreeMemoryOverride(std::move(previous_)); }
  ScopedFreeMemory(const ScopedFreeMemory&) = delete;
  ScopedFreeMemory& operator=(const ScopedFreeMemory&) = delete;

 private:
  FreeMemoryReader previous_;
};

class ScopedFreeDisk {
 public:
  explicit ScopedFreeDisk(FreeDiskReader reader)
      : previous_(setFreeDiskOverride(std::move(reader))) {}
  ~ScopedFreeDisk() { setFreeDiskOverride(std::move(previous_)); }
  ScopedFreeDisk(const ScopedFreeDisk&) = delete;
  ScopedFreeDisk& operator=(const ScopedFreeDisk&) = delete;

 private:
  FreeDiskReader previous_;
};

}  // namespace fb::sysinfo
