#include "platform/foundation/UnchangedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/foundation/UniqueFd.h"

namespace fb::file {

namespace {

constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The process's umask, read without setting it: umask() tells the old mask only by setting a
// new one, and for that moment every other thread's new files would get the wrong mode.
// nullopt when the kernel does not say.
std::optional<mode_t> currentUmask() {
  UniqueFd fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  char text[4096];
  ssize_t n = -1;
  do {
    n = ::read(fd.get(), text, sizeof text - 1);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  const char* line = std::strstr(text, "\nUmask:");
  if (!line) return std::nullopt;
  char* end = nullptr;
  unsigned long mask = std::strtoul(line + 7, &end, 8);
  if (end == line + 7 || mask > 0777) return std::nullopt;
  return static_cast<mode_t>(mask);
}

// Whether an extended-attribute call found nothing: none there, or none supported.
bool noAttribute(ssize_t result) {
  return result < 0 && (errno == ENODATA || errno == ENOTSUP);
}

bool noAttributes(int fd) {
  const ssize_t listed = ::flistxattr(fd, nullptr, 0);
  return listed == 0 || (listed < 0 && errno == ENOTSUP);
}

// The folder something new would be made in: its owner group, whether it passes its group
// on, whether it hands an access list down to what is made in it, and whether this process
// may make and rename entries in it (a write that would fail must still fail).
struct Folder {
  struct stat st {};
  bool handsDownAcl = true;
  bool takesEntries = false;
};

std::optional<Folder> openFolder(int fd) {
  Folder folder;
  if (::fstat(fd, &folder.st) != 0) return std::nullopt;
  folder.handsDownAcl = !noAttribute(::fgetxattr(fd, kDefaultAcl, nullptr, 0));
  folder.takesEntries = ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
  return folder;
}

std::optional<Folder> folderOf(const ResolvedPath& target, const std::string& path) {
  if (target.anchored) return openFolder(target.folder.get());
  Folder folder;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? "."
                           : slash == 0               ? "/"
                                                      : path.substr(0, slash);
  if (::stat(name.c_str(), &folder.st) != 0) return std::nullopt;
  folder.handsDownAcl = !noAttribute(::getxattr(name.c_str(), kDefaultAcl, nullptr, 0));
  folder.takesEntries = ::faccessat(AT_FDCWD, name.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  return folder;
}

// Whether `st` is owned as something new made in `folder` would be.
bool ownedAsNew(const struct stat& st, const Folder& folder) {
  const gid_t group = (folder.st.st_mode & S_ISGID) ? folder.st.st_gid : ::getegid();
  return !folder.handsDownAcl && st.st_uid == ::geteuid() && st.st_gid == group;
}

// Whether `st` has the mode that `mode` less the umask gives.
bool modeAsNew(const struct stat& st, mode_t mode) {
  std::optional<mode_t> mask = currentUmask();
  return mask && (st.st_mode & 07777) == (mode & 07777 & ~*mask);
}

// Whether the open file holds exactly `bytes`, up to its end.
bool holdsExactly(int fd, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> held(bytes.size() + 1);
  std::size_t got = 0;
  for (;;) {
    ssize_t n = ::read(fd, held.data() + got, held.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > bytes.size()) return false;  // it grew meanwhile
  }
  return got == bytes.size() && std::memcmp(held.data(), bytes.data(), got) == 0;
}

}  // namespace

bool writeWouldChangeNothing(const ResolvedPath& target, const std::string& path,
                             std::span<const std::uint8_t> bytes, const WritePolicy& policy) {
  UniqueFd fd(::openat(target.dirFd(), target.name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      (st.st_mode & 07000) != 0 || st.st_size != static_cast<off_t>(bytes.size()))
    return false;
  if (!holdsExactly(fd.get(), bytes)) return false;
  if (!noAttributes(fd.get())) return false;

  std::optional<Folder> folder = folderOf(target, path);
  if (!folder || !folder->takesEntries || !ownedAsNew(st, *folder)) return false;
  // A replacement that keeps the replaced file's mode has this one; any other is made with the
  // policy's mode less the umask.
  return policy.keepReplacedMode || modeAsNew(st, policy.newFileMode);
}

bool folderIsAsMade(int parentFd, int folderFd, mode_t mode) {
  struct stat st {};
  if (::fstat(folderFd, &st) != 0 || !S_ISDIR(st.st_mode) || !noAttributes(folderFd)) return false;
  std::optional<Folder> parent = openFolder(parentFd);
  // A new folder in a folder that passes its group on passes it on as well.
  const mode_t setGroup = parent && (parent->st.st_mode & S_ISGID) ? S_ISGID : 0;
  return parent && ownedAsNew(st, *parent) && modeAsNew(st, mode | setGroup);
}

}  // namespace fb::file
