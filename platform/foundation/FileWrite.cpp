/*
 * Puts files in place whole: data goes into a temporary beside the target, which takes the final
 * name only when it is complete. In AtomicFile, open() creates and locks the temporary, write()
 * fills it, and commit() or claim() renames it through place(); a failed write or placement, or
 * destruction before placement, removes it. The lock links this to removeAbandonedTemporaries(),
 * which deletes only temporaries whose lock it can take. Creation and clean-up must also agree on
 * the form of the names. createExclusive() and renameNoReplace() work without a temporary.
 */
#include "platform/foundation/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/foundation/FolderAnchor.h"
#include "platform/foundation/UnchangedFile.h"

namespace fb::file {

namespace {

// The suffix length and the ending are used both to build and to recognise temporary names. After
// a change here, leftovers with the former ending or length are no longer recognised.
constexpr std::string_view kTemporaryEnd = ".part";
constexpr std::size_t kSuffixLength = 6;
// With O_EXCL an existing name is refused, even when it is a link, so the file opened is a new
// one.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Must accept exactly the characters in kLetters, or temporaries made here would not be recognised
// later.
bool isSuffixCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Writes the number in base 62, lowest digit first: 63 gives "bbaaaa". Six characters allow 62^6,
// about 57 billion, names.
std::string randomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    // No entropy yet: a name that differs per call still does, and the exclusive create refuses
    // a name that someone planted whatever it is.
    value =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ counter.fetch_add(1);
  }
  std::string out(kSuffixLength, 'a');
  for (char& c : out) {
    c = kLetters[value % 62];
    value /= 62;
  }
  return out;
}

// A fresh temporary file beside `name` in the folder `dirFd`, made with `mode` less the umask.
Result<UniqueFd> createTemporary(int dirFd, const std::string& path, mode_t mode,
                                 std::string& name) {
  // Starts as EEXIST only to enter the loop. A taken name leads to another attempt, up to 100; a
  // different error from the open, such as EACCES, ends the loop at once.
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    name = temporaryNameFor(path, randomSuffix());
    UniqueFd fd(::openat(dirFd, name.c_str(), kCreateFlags, mode));
    if (!fd) {
      error = errno;
      continue;
    }
    // The lock tells a cleaner that this temporary is alive. One that removed the name in the
    // instant before the lock was taken leaves the file unlinked: then try a new name.
    struct stat st {};
    if (::flock(fd.get(), LOCK_EX) == 0 && ::fstat(fd.get(), &st) == 0 && st.st_nlink > 0)
      return fd;
    error = EEXIST;
  }
  // An empty name tells discard() that there is nothing to unlink.
  name.clear();
  return Status::fromErrno(error, "cannot create a file beside " + path);
}

// `to` may be a bare name relative to `toDir`, so the message uses `shownAs`. An existing target
// is left untouched by the rename and by the hard link alike.
Status renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to,
                         const std::string& shownAs) {
  if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return Status();
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // Without the flag: a hard link claims the name atomically as well, then the old name goes.
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
      ::unlinkat(fromDir, from.c_str(), 0);
      return Status();
    }
    error = errno;
  }
  return Status::fromErrno(error, "cannot put the file at " + shownAs);
}

// The folder part of a path, with its slash ("" for none).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Goes on after a short write, so success means that all the bytes were accepted. After a failure
// part of them may already be in the file.
Status writeAll(int fd, const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = ::write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::fromErrno(errno, "cannot write");
    // A write that accepts nothing is treated as a full disk; otherwise the loop would never end.
    if (n == 0) return Status::fromErrno(ENOSPC, "cannot write");
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return Status();
}

// "/a/b.txt" with the suffix "Ab12cd" becomes "/a/.b.txt.Ab12cd.part". Staying in the same folder
// lets the later rename work within one file system.
std::string temporaryNameFor(const std::string& path, std::string_view suffix) {
  auto slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::string(suffix) + std::string(kTemporaryEnd);
}

// The tail is 1 + 6 + 5 = 12 characters, and a leading dot and at least one character of the
// target's name come before it. The shortest match therefore has 14, such as ".b.Ab12cd.part".
bool isTemporaryName(std::string_view fileName) {
  const std::size_t tail = 1 + kSuffixLength + kTemporaryEnd.size();  // ".XXXXXX.part"
  if (fileName.size() < 2 + tail || fileName.front() != '.' || !fileName.ends_with(kTemporaryEnd))
    return false;
  std::string_view suffix = fileName.substr(fileName.size() - tail);
  if (suffix.front() != '.') return false;
  for (char c : suffix.substr(1, kSuffixLength))
    if (!isSuffixCharacter(c)) return false;
  return true;
}

// Undoes temporaryNameFor() for a name without a folder: ".b.txt.Ab12cd.part" has 18 characters,
// and the 18 - 1 - 12 = 5 after the dot are "b.txt". An empty result means that it is no
// temporary.
std::string targetNameOfTemporary(std::string_view fileName) {
  if (!isTemporaryName(fileName)) return "";
  const std::size_t tail = 1 + kSuffixLength + kTemporaryEnd.size();
  return std::string(fileName.substr(1, fileName.size() - 1 - tail));
}

// `ours` chooses by the target's name; with nullptr each name of the right form is a candidate.
// Failures are passed over, and the result counts only the files removed.
int removeAbandonedTemporaries(const std::string& folder, bool (*ours)(std::string_view target)) {
  UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd) return 0;
  // The stream takes over the descriptor it is given and closedir() closes it. It gets a duplicate
  // because dirFd is still needed for the calls below.
  DIR* dir = ::fdopendir(::dup(dirFd.get()));
  if (!dir) return 0;
  std::vector<std::string> candidates;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string target = targetNameOfTemporary(entry->d_name);
    if (!target.empty() && (!ours || ours(target))) candidates.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : candidates) {
    UniqueFd fd(::openat(dirFd.get(), name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Only regular files of the effective user are considered, whatever their names say.
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    // Locked: its writer is still at work.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // The lock just taken lasts until the end of this round, past the unlink. A writer that was
    // about to lock the same file then finds its link count at 0 in createTemporary() and tries a
    // new name.
    struct stat now {};
    // Removed only if the name still leads to the file just checked.
    if (::fstatat(dirFd.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_ino == st.st_ino && now.st_dev == st.st_dev &&
        ::unlinkat(dirFd.get(), name.c_str(), 0) == 0)
      ++removed;
  }
  return removed;
}

AtomicFile::~AtomicFile() {
  discard();
}

// May be called repeatedly and in each state: with no descriptor and no temporary name it does
// nothing. path_ is kept, because write() and place() still need it for their messages.
void AtomicFile::discard() {
  fd_.reset();
  if (!tempName_.empty()) ::unlinkat(dirFd(), tempName_.c_str(), 0);
  temp_.clear();
  tempName_.clear();
}

// Without a folder descriptor the names are ordinary paths, taken from the current folder when
// they are relative.
int AtomicFile::dirFd() const {
  return dir_ ? dir_.get() : AT_FDCWD;
}

Status AtomicFile::open(const std::string& path, const WritePolicy& policy) {
  // Reusing the object drops a temporary that was not yet put in place.
  discard();
  path_ = path;
  policy_ = policy;
  auto resolved = resolvePath(path);
  if (!resolved) return resolved.status();
  dir_ = std::move(resolved->folder);
  name_ = std::move(resolved->name);
  anchored_ = resolved->anchored;
  struct stat st {};
  // Only the mode of a regular file is kept. A link at the target is not followed, so its target's
  // mode plays no part.
  const bool keepMode = policy.keepReplacedMode &&
                        ::fstatat(dirFd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(st.st_mode);
  // To keep a mode the file is made private first and given that mode before anything is
  // written into it.
  auto fd = createTemporary(dirFd(), name_, keepMode ? 0600 : policy.newFileMode, tempName_);
  if (!fd) return fd.status();
  // In an anchored folder tempName_ is a bare name, so the folder part of the path is put back in
  // front.
  temp_ = anchored_ ? folderOf(path) + tempName_ : tempName_;
  fd_ = std::move(*fd);
  // fchmod() is not reduced by the umask, so the replaced file's permission bits are taken over
  // exactly.
  if (keepMode && ::fchmod(fd_.get(), st.st_mode & 07777) != 0) {
    Status failed = Status::fromErrno(errno, "cannot write " + path);
    discard();
    return failed;
  }
  return Status();
}

Status AtomicFile::write(const void* data, std::size_t length) {
  if (!fd_) return Status(StatusCode::Failed, "cannot write " + path_ + ": not open");
  Status status = writeAll(fd_.get(), data, length);
  if (!status) {
    // writeAll() does not know the path, so the error is built again with it. The temporary is
    // then discarded, and a later write() or commit() reports that the file is not open.
    status = Status::fromErrno(status.systemError(), "cannot write " + path_);
    discard();
  }
  return status;
}

Status AtomicFile::commit() {
  return policy_.replace ? place(nullptr, nullptr, true) : place(nullptr, nullptr, false);
}

// Never replaces an existing file, even if the policy allows it; `nextName` offers another path
// each time a name is taken.
Status AtomicFile::claim(NextName nextName, void* context) {
  return place(nextName, context, false);
}

Status AtomicFile::place(NextName nextName, void* context, bool replace) {
  if (!fd_) return Status(StatusCode::Failed, "cannot write " + path_ + ": not open");
  // Syncing comes before the rename, so the final name does not appear before the data has been
  // handed to the disk. The first error is the one reported.
  int error = policy_.sync && ::fsync(fd_.get()) != 0 ? errno : 0;
  // The lock stays on (through a second handle of the same open file) until the file is in
  // place, so that no cleaner takes it for an abandoned one in between.
  UniqueFd lock(::dup(fd_.get()));
  // close() can still report a failed write, so its result is checked before the file gets its
  // name. The lock survives, since it belongs to the open file that both descriptors share.
  if (fd_.close() != 0 && error == 0) error = errno;
  Status placed;
  if (error != 0) {
    placed = Status::fromErrno(error, "cannot write " + path_);
  } else if (replace) {
    // Replaces the old file in one step: whoever opens the name gets either the old file or the
    // complete new one.
    if (::renameat(dirFd(), tempName_.c_str(), dirFd(), name_.c_str()) != 0)
      placed = Status::fromErrno(errno, "cannot replace " + path_);
  } else {
    placed = renameNoReplaceAt(dirFd(), tempName_, dirFd(), name_, path_);
    // Only a taken name leads to another attempt; commit() passes no `nextName` and stops at the
    // first. An empty answer ends the search and leaves the Exists status as the result.
    while (!placed && placed.code() == StatusCode::Exists && nextName) {
      std::string next = nextName(context, path_);
      if (next.empty()) break;
      // The next name lies in the same folder.
      path_ = next;
      // dir_ stays the same during the search, so an anchored target needs only the last part of
      // the new path. path_ ends up holding the name that was really taken.
      name_ = anchored_ ? next.substr(next.rfind('/') + 1) : next;
      placed = renameNoReplaceAt(dirFd(), tempName_, dirFd(), name_, path_);
    }
  }
  if (!placed) {
    discard();
    return placed;
  }
  // The temporary name is gone after the rename. Forgetting it keeps discard() and the destructor
  // from unlinking whatever may use that name later.
  temp_.clear();
  tempName_.clear();
  return Status();
}

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           const WritePolicy& policy) {
  // The shortcut applies only when replacing is allowed; otherwise an existing target has to be
  // reported, even one with the same bytes. If the path cannot be resolved, open() below reports
  // that.
  if (policy.leaveUnchanged && policy.replace) {
    auto target = resolvePath(path);
    if (target && writeWouldChangeNothing(*target, path, bytes, policy)) return Status();
  }
  // Each step runs only if the one before succeeded, and the destructor removes the temporary on
  // the way out of a failure.
  AtomicFile file;
  Status status = file.open(path, policy);
  if (status) status = file.write(bytes.data(), bytes.size());
  if (status) status = file.commit();
  return status;
}

Status writeFileAtomically(const std::string& path, std::string_view bytes,
                           const WritePolicy& policy) {
  return writeFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), policy);
}

// The file appears under its final name at once, still empty, and no lock is taken. The caller
// owns the descriptor and must remove the file itself if filling it fails.
Result<UniqueFd> createExclusive(const std::string& path, mode_t mode) {
  auto resolved = resolvePath(path);
  if (!resolved) return resolved.status();
  int fd = ::openat(resolved->dirFd(), resolved->name.c_str(), kCreateFlags, mode);
  if (fd < 0) return Status::fromErrno(errno, "cannot create " + path);
  return UniqueFd(fd);
}

// Source and target may lie in different folders but must share a file system: nothing is copied
// here, so EXDEV comes back as an error.
Status renameNoReplace(const std::string& from, const std::string& to) {
  auto source = resolvePath(from);
  if (!source) return source.status();
  auto target = resolvePath(to);
  if (!target) return target.status();
  return renameNoReplaceAt(source->dirFd(), source->name, target->dirFd(), target->name, to);
}

}  // namespace fb::file
