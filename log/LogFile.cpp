#include "log/LogFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileWrite.h"

namespace fblog {

namespace {

// O_NONBLOCK keeps a planted FIFO from stalling the caller; it is refused below anyway.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int openExisting(const std::string& path) {
  return ::open(path.c_str(), kOpenFlags);
}

int openOrCreate(const std::string& path) {
  int fd = openExisting(path);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) fd = openExisting(path);  // made meanwhile: use it if it is ours
  return fd;
}

bool isOwnPlainFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

}  // namespace

bool appendToLogFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  int fd = openOrCreate(path);
  if (fd < 0) return false;
  bool ok = isOwnPlainFile(fd) && fb::file::writeAll(fd, bytes.data(), bytes.size()).ok();
  ::close(fd);
  return ok;
}

}  // namespace fblog
