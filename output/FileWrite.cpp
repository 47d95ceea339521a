#include "output/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileWrite.h"
#include "platform/foundation/UniqueFd.h"

int writerResult(const fb::Status& status) {
  if (status.ok()) return 1;
  return status.code() == fb::StatusCode::DiskFull ? -2 : -1;
}

void removePartialFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
    ::unlink(path.c_str());
}

fb::Status writeFileReplacing(const std::string& path, const std::uint8_t* bytes,
                              std::size_t length) {
  fb::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return fb::Status::fromErrno(errno, "cannot create " + path);
  fb::Status status = fb::file::writeAll(fd.get(), bytes, length);
  if (fd.close() != 0 && status) status = fb::Status::fromErrno(errno, "cannot write " + path);
  if (!status) removePartialFile(path);
  return status;
}
