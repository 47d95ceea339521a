/*
 * Finds or makes a folder that only this user can enter, trying the runtime folder first and the
 * home cache second. Each candidate base must be an absolute path to an existing folder, and the
 * subfolder is then created if needed and checked through an open descriptor. A failure under the
 * first base is remembered and reported only when the second base is unusable.
 */
#include "sources/virtual/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fb::virtualfeeder {

namespace {

bool usableBase(const char* dir) {
  if (!dir || dir[0] != '/') return false;
  struct stat st;
  return ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `path` (0700) if missing and checks that it is ours and private.
bool ensurePrivate(const std::string& path, std::string* error) {
  // An existing entry is no failure here; the checks below decide whether it can be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // Opened without following a link, then checked on the open folder itself, so nothing can be
  // swapped in between the check and the change.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = path + " is not a folder of its own: " + std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // The mask 077 picks the group and other bits: 0755 leaves 055 and is tightened to 0700, while
  // 0700 leaves 0 and is not touched.
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!ok && error) *error = path + " is not a private folder of this user";
  return ok;
}

}  // namespace

std::optional<std::string> privateFolder(const char* xdgRuntimeDir, const char* home,
                                         std::string* error) {
  std::string firstError;
  if (usableBase(xdgRuntimeDir)) {
    std::string path = std::string(xdgRuntimeDir) + "/" + kPrivateFolderName;
    if (ensurePrivate(path, &firstError)) return path;
  }
  if (usableBase(home)) {
    std::string cache = std::string(home) + "/.cache";
    // mkdir makes one level only, so .cache has to exist before the folder inside it.
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create " + cache + ": " + std::strerror(errno);
      return std::nullopt;
    }
    std::string path = cache + "/" + kPrivateFolderName;
    if (ensurePrivate(path, error)) return path;
    return std::nullopt;
  }
  if (error)
    *error = firstError.empty() ? "neither XDG_RUNTIME_DIR nor HOME names a folder" : firstError;
  return std::nullopt;
}

std::optional<std::string> userPrivateFolder(std::string* error) {
  return privateFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("HOME"), error);
}

}  // namespace fb::virtualfeeder
