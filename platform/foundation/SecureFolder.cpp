#include "platform/foundation/SecureFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"

namespace fb {

namespace {

// Makes the folder if it is missing, then opens it without following a link and accepts it
// only when it is a folder of the running user, setting its mode to 0700 through the open
// handle (so a swap after the check cannot redirect the change).
bool adopt(const std::string& path) {
  if (path.empty()) return false;
  // EEXIST is no failure here, because whatever is already there is judged through the open handle
  // below. Only one level is made, so a missing parent folder ends in false.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // The mask takes in the setuid, setgid and sticky bits, so a folder with mode 02700 is reset as
  // well.
  if (ok && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok;
}

// Removes whatever of ours is at the path (a link as a link), then adopts a new folder there.
bool makeFresh(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // lstat looks at a link itself, so the owner compared is the link's and not its target's. If it
  // fails, adopt decides what happens.
  if (::lstat(path.c_str(), &st) == 0) {
    if (st.st_uid != ::geteuid()) return false;  // not ours to delete
    if (!fm::removeItem(path)) return false;
  }
  return adopt(path);
}

std::vector<std::string> fallbacksFor(const std::string& path,
                                      const PrivateFolderFallback& fallback) {
  // A trailing slash makes filename() empty, so "/tmp/work/" gets "work" from its parent path; "/"
  // has no name at all and ends up as "folder".
  std::string name = std::filesystem::path(path).filename().string();
  if (name.empty()) name = std::filesystem::path(path).parent_path().filename().string();
  if (name.empty()) name = "folder";
  std::vector<std::string> candidates;
  // The runtime folder counts only when it is itself private.
  if (!fallback.runtimeDir.empty() && fallback.runtimeDir.front() == '/' &&
      isPrivateFolder(fallback.runtimeDir))
    candidates.push_back(fallback.runtimeDir + "/" + name);
  if (!fallback.tempDir.empty())
    candidates.push_back(fallback.tempDir + "/" + name + "-" + std::to_string(::geteuid()));
  return candidates;
}

// make is adopt or makeFresh. Both change the disk, so the order matters: the first success ends
// the search and later candidates stay untouched.
std::string settle(const std::string& path, const PrivateFolderFallback& fallback,
                   bool (*make)(const std::string&)) {
  if (make(path)) return path;
  for (const std::string& candidate : fallbacksFor(path, fallback)) {
    // path has already failed, so an equal candidate is not tried again.
    if (candidate != path && make(candidate)) {
      fb::consolef("The folder %s is not private to this user; using %s instead.", path.c_str(),
                   candidate.c_str());
      return candidate;
    }
  }
  fb::consolef("No private folder could be made for %s.", path.c_str());
  return "";
}

}  // namespace

PrivateFolderFallback PrivateFolderFallback::fromEnvironment(const EnvLookup& env) {
  PrivateFolderFallback f;
  if (std::optional<std::string> runtime = env("XDG_RUNTIME_DIR")) f.runtimeDir = *runtime;
  return f;
}

namespace {

// This uses stat, so a base folder may be reached through a link, unlike the private folder inside
// it.
bool isAbsoluteFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> userPrivateFolder(std::string_view name, const EnvLookup& env,
                                             std::string* error) {
  const std::string folder(name);
  std::vector<std::string> candidates;
  const std::string runtime = env("XDG_RUNTIME_DIR").value_or("");
  if (isAbsoluteFolder(runtime) && isPrivateFolder(runtime))
    candidates.push_back(runtime + "/" + folder);
  const std::string home = env("HOME").value_or("");
  if (isAbsoluteFolder(home)) {
    // The mkdir result is not needed: if the cache folder is missing afterwards, adopt fails on
    // the candidate inside it and the loop moves on.
    const std::string cache = home + "/.cache";
    ::mkdir(cache.c_str(), 0700);  // an existing one is fine as it is
    candidates.push_back(cache + "/" + folder);
  }
  std::string temp = env("TMPDIR").value_or("");
  if (!isAbsoluteFolder(temp)) temp = "/tmp";
  // This candidate is added unconditionally, which keeps the list non-empty and front() valid
  // below.
  candidates.push_back(temp + "/" + folder + "-" + std::to_string(::geteuid()));

  for (const std::string& candidate : candidates) {
    if (!adopt(candidate)) continue;
    if (candidate != candidates.front())
      fb::consolef("The folder %s is not private to this user; using %s instead.",
                   candidates.front().c_str(), candidate.c_str());
    return candidate;
  }
  if (error) *error = "no private folder could be made for " + candidates.front();
  return std::nullopt;
}

// Only reports and never repairs: an own folder with mode 0755 gives false here, while adopt would
// tighten and accept it.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 07777) == 0700;
}

std::string ensurePrivateFolder(const std::string& path, const PrivateFolderFallback& fallback) {
  return settle(path, fallback, adopt);
}

std::string recreatePrivateFolder(const std::string& path, const PrivateFolderFallback& fallback) {
  return settle(path, fallback, makeFresh);
}

}  // namespace fb
