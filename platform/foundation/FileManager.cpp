/*
 * Lists, tests, creates, removes, copies and moves entries of the file system. Apart from the
 * path-based branches of createDirectory() and moveItem(), the work goes through
 * file::resolvePath(), which yields a folder descriptor and a name for the *at system calls; links
 * are treated more strictly when the result is anchored. Operations that change something return a
 * bool and put the reason into an optional text. moveItem() builds on copyItem() across file
 * systems and relies on it to refuse an existing target and to remove a partial one.
 */
#include "platform/foundation/FileManager.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileWrite.h"
#include "platform/foundation/FolderAnchor.h"
#include "platform/sysinfo/SysInfo.h"

namespace fb::fm {

namespace {

// Takes the error number as an argument, so that callers can save errno before a clean-up call
// changes it. The constant false lets them fail in a single return statement.
bool fail(std::string* error, int code) {
  if (error) *error = ::strerror(code);
  return false;
}

// For refusals that no system error number describes.
bool failWith(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

// Removes the entry `name` of the folder `dirfd` and, for a folder, everything in it. Links
// are removed as links; folders are entered only through O_NOFOLLOW, so a folder swapped for a
// link meanwhile is not followed. Returns 0 or the first errno met.
int removeAt(int dirfd, const char* name) {
  struct stat st {};
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirfd, name, 0) == 0 ? 0 : errno;

  int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  // On success the stream owns the descriptor and closedir() closes it; only after a failure must
  // it be closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int e = errno;
    ::close(fd);
    return e;
  }
  // The names are collected first, so that the folder does not change while readdir() is still
  // walking it.
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(dir)) {
    if (::strcmp(entry->d_name, ".") != 0 && ::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  // Removal goes on after a failure and the first error is kept. If a file inside fails with
  // EACCES, removing the folder then fails with ENOTEMPTY, but the caller gets EACCES, the cause.
  int first = 0;
  for (const auto& n : names) {
    int e = removeAt(::dirfd(dir), n.c_str());
    if (e && !first) first = e;
  }
  ::closedir(dir);
  if (::unlinkat(dirfd, name, AT_REMOVEDIR) != 0 && !first) first = errno;
  return first;
}

}  // namespace

// An empty folder gives an empty list, which is distinct from the nullopt of one that cannot be
// opened.
std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
  auto resolved = file::resolvePath(path);
  if (!resolved) return std::nullopt;
  int fd = ::openat(resolved->dirFd(), resolved->name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | file::noFollowFor(*resolved));
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(dir)) {
    if (::strcmp(entry->d_name, ".") != 0 && ::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

bool fileExists(const std::string& path) {
  bool isDirectory = false;
  return fileExists(path, isDirectory);
}

// isDirectory is false whenever the result is false. On an ordinary path a link whose target is
// missing does not exist; under an anchored folder the link itself is examined, so it exists and
// is not a folder.
bool fileExists(const std::string& path, bool& isDirectory) {
  struct stat st {};
  isDirectory = false;
  if (path.empty()) return false;
  auto resolved = file::resolvePath(path);
  if (!resolved || ::fstatat(resolved->dirFd(), resolved->name.c_str(), &st,
                             resolved->anchored ? AT_SYMLINK_NOFOLLOW : 0) != 0)
    return false;
  isDirectory = S_ISDIR(st.st_mode);
  return true;
}

bool createDirectory(const std::string& path, bool withParents, std::string* error) {
  if (path.empty()) return fail(error, ENOENT);
  if (!withParents) {
    auto resolved = file::resolvePath(path);
    if (!resolved) return fail(error, resolved.status().systemError());
    // Here an existing folder is an error (EEXIST), unlike in the branch with parents.
    return ::mkdirat(resolved->dirFd(), resolved->name.c_str(), 0777) == 0 ? true
                                                                           : fail(error, errno);
  }
  // Make each missing folder from the top down.
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    // For "/a/b/c" the prefixes are "/a", "/a/b" and "/a/b/c"; the search starts at 1 to pass over
    // the root's slash, and npos yields the whole path. A prefix that ends in a slash, as from
    // "/a//b" or "/a/", is skipped because its folder has been handled already.
    std::string prefix = path.substr(0, at);
    if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), 0777) != 0 &&
        errno != EEXIST)
      return fail(error, errno);
    if (at == std::string::npos) break;
  }
  // EEXIST was accepted above without asking what exists, so a file at the path is only found
  // here.
  bool isDirectory = false;
  if (!fileExists(path, isDirectory) || !isDirectory) return fail(error, ENOTDIR);
  return true;
}

bool removeItem(const std::string& path, std::string* error) {
  if (path.empty()) return fail(error, ENOENT);
  auto resolved = file::resolvePath(path);
  if (!resolved) return fail(error, resolved.status().systemError());
  int e = removeAt(resolved->dirFd(), resolved->name.c_str());
  return e == 0 ? true : fail(error, e);
}

bool copyItem(const std::string& from, const std::string& to, std::string* error) {
  auto source = file::resolvePath(from);
  if (!source) return fail(error, source.status().systemError());
  auto target = file::resolvePath(to);
  if (!target) return fail(error, target.status().systemError());
  // O_NONBLOCK keeps the open from waiting on a FIFO. The type is then tested on the open
  // descriptor, so the file tested is the file read.
  int in = ::openat(source->dirFd(), source->name.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | file::noFollowFor(*source));
  if (in < 0) return fail(error, errno);
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return failWith(error, "not a regular file");
  }
  // O_EXCL makes the existence test and the creation one step. The copy stays private (0600) until
  // its contents are complete and the final mode is set.
  int out = ::openat(target->dirFd(), target->name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return fail(error, e);
  }
  int e = 0;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      e = errno;
      break;
    }
    if (n == 0) break;
    if (Status written = file::writeAll(out, buffer, static_cast<std::size_t>(n)); !written) {
      e = written.systemError();
      break;
    }
  }
  // Set-user-ID and set-group-ID bits are not carried over: 04755 becomes 0755. fchmod() ignores
  // the umask, so the other bits arrive unchanged.
  if (!e && ::fchmod(out, st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) != 0)
    e = errno;
  // close() can report a write error that came late, so it counts as a failed copy, but it does
  // not hide an earlier error.
  if (::close(out) != 0 && !e) e = errno;
  ::close(in);
  if (e) {
    ::unlinkat(target->dirFd(), target->name.c_str(), 0);  // the file made above (O_EXCL)
    return fail(error, e);
  }
  return true;
}

bool moveItem(const std::string& from, const std::string& to, std::string* error) {
  {
    // These hold their folder descriptors to the end of the block, so the rename, the copy's
    // clean-up and the removal of the original refer to the same folders.
    auto source = file::resolvePath(from);
    auto target = file::resolvePath(to);
    if (!source) return fail(error, source.status().systemError());
    if (!target) return fail(error, target.status().systemError());
    if (source->anchored || target->anchored) {
      // Within or out of an anchored folder: only the no-replace rename, never a path.
      if (::renameat2(source->dirFd(), source->name.c_str(), target->dirFd(), target->name.c_str(),
                      RENAME_NOREPLACE) == 0)
        return true;
      // This includes EEXIST for an occupied target; only a move between file systems goes on to
      // copying.
      if (errno != EXDEV) return fail(error, errno);
      // Across file systems: copied (through the descriptors) and the original removed.
      if (!copyItem(from, to, error)) return false;
      // When the original cannot be removed the new copy is deleted, so a failed move does not
      // leave two.
      if (::unlinkat(source->dirFd(), source->name.c_str(), 0) != 0) {
        int u = errno;
        ::unlinkat(target->dirFd(), target->name.c_str(), 0);
        return fail(error, u);
      }
      return true;
    }
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int e = errno;
  if (e == EINVAL || e == ENOSYS) {
    // A file system without the no-replace flag: test, then rename.
    struct stat st {};
    // lstat() also sees a link with a missing target, which occupies the name as well.
    if (::lstat(to.c_str(), &st) == 0) return fail(error, EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // The new error replaces the old one, so a plain rename that fails with EXDEV still reaches
    // the copy below.
    e = errno;
  }
  if (e != EXDEV) return fail(error, e);
  struct stat st {};
  // lstat() examines the entry itself, so a link is refused here like a folder instead of being
  // replaced by a copy of its target.
  if (::lstat(from.c_str(), &st) != 0) return fail(error, errno);
  if (!S_ISREG(st.st_mode)) return failWith(error, "cannot move this item across file systems");
  if (!copyItem(from, to, error)) return false;
  if (::unlink(from.c_str()) != 0) {
    // Keep one copy only: the original stays, the new one goes.
    int u = errno;
    ::unlink(to.c_str());
    return fail(error, u);
  }
  return true;
}

std::int64_t freeSpace(const std::string& path) {
  return fb::sysinfo::freeDiskBytes(path);
}

}  // namespace fb::fm
