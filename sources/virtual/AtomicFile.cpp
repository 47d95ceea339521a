/*
 * Keeps two pieces of state, the open descriptor and the temporary file's name, and discard()
 * releases whichever is still held. The order is open(), any number of write() calls, then
 * commit(); a failed write or commit discards the file, and later calls return false.
 */
#include "sources/virtual/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fb::virtualfeeder {

namespace {
// Reads errno, so it must run before discard(), whose calls may change it.
void setError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}
}  // namespace

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool AtomicFile::open(const std::string& path, std::string* error) {
  discard();
  path_ = path;
  std::vector<char> name(path.begin(), path.end());
  // For page.tif the template is page.tif.partXXXXXX, and mkostemp fills in the last six
  // characters. Staying in the same folder lets rename() replace the target in one step.
  const char suffix[] = ".partXXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);  // with its terminating zero
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    setError(error, "cannot create a file beside " + path);
    return false;
  }
  temp_ = name.data();
  return true;
}

bool AtomicFile::write(const void* data, std::size_t length, std::string* error) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    if (fd_ < 0) return false;
    ssize_t n = ::write(fd_, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      setError(error, "cannot write " + path_);
      discard();
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

bool AtomicFile::commit(std::string* error) {
  if (fd_ < 0) return false;
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    setError(error, "cannot write " + path_);
    discard();
    return false;
  }
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    setError(error, "cannot replace " + path_);
    discard();
    return false;
  }
  // The temporary name no longer exists, so discard() must not try to remove it.
  temp_.clear();
  return true;
}

}  // namespace fb::virtualfeeder
