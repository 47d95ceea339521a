/*
 * Reports the free bytes of a file system from statvfs, or from an override when one is set. The
 * override is shared state behind a mutex.
 */
#include <sys/statvfs.h>

#include <limits>
#include <mutex>

#include "platform/sysinfo/SysInfo.h"

namespace fb::sysinfo {

namespace {
std::mutex gMutex;
FreeDiskReader gOverride;

std::int64_t statvfsFreeBytes(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  // f_bavail, not f_bfree: the blocks kept for root are not free for the user.
  std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  std::uint64_t blocks = st.f_bavail;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Dividing first avoids overflow in the product: with 4096-byte units, more than 2^51 - 1 blocks
  // gives the largest int64 instead.
  if (unit != 0 && blocks > kMax / unit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * unit);
}
}  // namespace

std::int64_t freeDiskBytes(const std::string& path) {
  FreeDiskReader reader;
  {
    std::lock_guard lock(gMutex);
    // Copied so that the reader runs outside the lock and may change the override itself.
    reader = gOverride;
  }
  return reader ? reader(path) : statvfsFreeBytes(path);
}

FreeDiskReader setFreeDiskOverride(FreeDiskReader reader) {
  std::lock_guard lock(gMutex);
  FreeDiskReader previous = std::move(gOverride);
  gOverride = std::move(reader);
  return previous;
}

}  // namespace fb::sysinfo
