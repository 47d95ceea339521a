#include "output/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Writes everything or reports the errno of the failure.
int writeAll(int fd, const std::uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return 0;
}

// A hidden name beside the target: ".<name>.XXXXXX" in the same folder, so that the rename
// stays on one file system.
std::string temporaryNameFor(const std::string& path) {
  auto slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

mode_t modeForReplacement(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WriteStatus writeStatusForErrno(int error) {
  if (error == 0) return WriteStatus::Written;
  return error == ENOSPC || error == EDQUOT ? WriteStatus::DiskFull : WriteStatus::Failed;
}

void removePartialFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
    ::unlink(path.c_str());
}

WriteStatus writeFileReplacing(const std::string& path, const std::uint8_t* bytes,
                               std::size_t length) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return writeStatusForErrno(errno);
  int error = writeAll(fd, bytes, length);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) removePartialFile(path);
  return writeStatusForErrno(error);
}

WriteStatus writeFileAtomically(const std::string& path, const std::uint8_t* bytes,
                                std::size_t length) {
  std::string name = temporaryNameFor(path);
  int fd = ::mkstemp(name.data());
  if (fd < 0) return writeStatusForErrno(errno);
  int error = ::fchmod(fd, modeForReplacement(path)) == 0 ? 0 : errno;
  if (error == 0) error = writeAll(fd, bytes, length);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(name.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(name.c_str());
  return writeStatusForErrno(error);
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::vector<std::uint8_t>> result;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    bool ok = true;
    while (ok) {
      if (have == bytes.size()) bytes.resize(bytes.size() + 65536);  // the file grew
      ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    if (ok) {
      bytes.resize(have);
      result = std::move(bytes);
    }
  }
  ::close(fd);
  return result;
}
