#include "platform/foundation/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/foundation/FolderAnchor.h"
#include "platform/foundation/UniqueFd.h"

namespace fb::file {

namespace {

template <class Buffer>
Result<Buffer> readWhole(const std::string& path, std::size_t limit) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  auto resolved = resolvePath(path);
  if (!resolved) return resolved.status();
  UniqueFd fd(::openat(resolved->dirFd(), resolved->name.c_str(),
                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollowFor(*resolved)));
  if (!fd) return Status::fromErrno(errno, "cannot open " + path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Status::fromErrno(errno, "cannot read " + path);
  if (!S_ISREG(st.st_mode))
    return Status(StatusCode::NotRegularFile, path + " is not a regular file");
  const auto declared = static_cast<std::uint64_t>(st.st_size);
  if (declared > limit) return Status(StatusCode::TooLarge, path + " is too large to read");
  // One byte past the bound shows a file larger than it (a file may grow while it is read).
  const std::size_t cap = limit < kNoReadLimit ? limit + 1 : limit;
  Buffer out;
  try {
    // The size is a hint only: files under /proc say 0. One byte more than it finds the end in
    // the first pass.
    out.resize(static_cast<std::size_t>(declared) < cap ? static_cast<std::size_t>(declared) + 1
                                                        : cap);
    std::size_t have = 0;
    for (;;) {
      if (have == out.size()) {
        if (have >= cap) break;
        std::size_t grown =
            out.size() > cap / 2 ? cap : std::max<std::size_t>(out.size() * 2, 65536);
        out.resize(std::min(grown, cap));
      }
      ssize_t n = ::read(fd.get(), out.data() + have, out.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Status::fromErrno(errno, "cannot read " + path);
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    if (have > limit) return Status(StatusCode::TooLarge, path + " is too large to read");
    out.resize(have);
  } catch (const std::bad_alloc&) {
    return Status(StatusCode::NoMemory, "not enough memory to read " + path, ENOMEM);
  } catch (const std::length_error&) {
    return Status(StatusCode::NoMemory, "not enough memory to read " + path, ENOMEM);
  }
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t limit) {
  return readWhole<std::vector<std::uint8_t>>(path, limit);
}

Result<std::string> readFileText(const std::string& path, std::size_t limit) {
  return readWhole<std::string>(path, limit);
}

}  // namespace fb::file
