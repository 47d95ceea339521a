#include "output/FreeDiskSpace.h"

#include "log/Log.h"
#include "platform/sysinfo/SysInfo.h"

int freeSpaceVerdict(std::int64_t bytes, std::int64_t freeBytes) {
  return freeBytes < bytes ? -1 : 1;
}

int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) {
  fblog::entry("checkFreeDiskSpace");
  std::int64_t freeBytes = fb::sysinfo::freeDiskBytes(volumePath);
  if (freeBytes < 0) freeBytes = 0;  // not measurable: nothing is known to be free
  fblog::intValue("fileSize", bytes);
  fblog::intValue("freeSpace", freeBytes);
  int result = freeSpaceVerdict(bytes, freeBytes);
  fblog::exit("checkFreeDiskSpace");
  return result;
}
