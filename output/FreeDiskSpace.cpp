#include "output/FreeDiskSpace.h"

#include "log/Log.h"
#include "platform/sysinfo/SysInfo.h"

int freeSpaceVerdict(std::int64_t bytes, std::int64_t freeBytes) {
  return freeBytes < bytes ? -1 : 1;
}

int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) {
  fblog::entry("checkFreeDiskSpace");
  const std::int64_t freeBytes = fb::sysinfo::freeDiskBytes(volumePath);
  fblog::intValue("fileSize", bytes);
  fblog::intValue("freeSpace", freeBytes);
  // A folder that cannot be measured (missing, not a folder, unreadable) is no proof of a full
  // disk: the write goes ahead and its own failure is reported as what it is.
  int result = freeBytes < 0 ? 1 : freeSpaceVerdict(bytes, freeBytes);
  fblog::exit("checkFreeDiskSpace");
  return result;
}
