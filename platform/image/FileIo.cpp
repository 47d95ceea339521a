#include "platform/image/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/image/CodecSupport.h"

namespace fb::image::detail {
namespace {

std::string why(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(error, why("cannot open " + path, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(error, path + " is not a regular file");
  }
  try {
    out.resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return fail(error, "not enough memory to read " + path);
  }
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return fail(error, why("cannot read " + path, e));
    }
    if (n == 0) break;  // the file shrank while we read it
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return true;
}

bool replaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string* error) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) return fail(error, why("cannot find " + path, errno));
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(error, why("cannot write beside " + path, errno));
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  int err = errno;
  // The temporary file is private (0600); the new contents keep the old file's permissions.
  if (ok && ::fchmod(fd, old.st_mode & 07777) != 0) ok = false, err = errno;
  if (ok && ::fsync(fd) != 0) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error, why("cannot rewrite " + path, err));
  }
  return true;
}

}  // namespace fb::image::detail
