/*
 * Keeps a process-wide table from folder path to a duplicated descriptor, and turns a path below
 * such a folder into a descriptor plus a last name. anchorFolder and releaseFolderAnchor change
 * the table under gMutex. resolvePath copies the descriptor of the deepest matching folder under
 * that lock, then walks the remaining parts one folder at a time after letting it go.
 */
#include "platform/foundation/FolderAnchor.h"

#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace fb::file {

namespace {

struct Anchor {
  UniqueFd fd;
  std::uint64_t token = 0;
};

// Guards both the table and gLastToken.
std::mutex gMutex;
std::uint64_t gLastToken = 0;
std::map<std::string, Anchor>& anchors() {
  static std::map<std::string, Anchor> table;
  return table;
}

}  // namespace

std::uint64_t anchorFolder(const std::string& path, int dirFd) {
  UniqueFd copy(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
  std::lock_guard lock(gMutex);
  anchors()[path] = Anchor{std::move(copy), ++gLastToken};
  return gLastToken;
}

void releaseFolderAnchor(const std::string& path, std::uint64_t token) {
  std::lock_guard lock(gMutex);
  auto it = anchors().find(path);
  if (it != anchors().end() && it->second.token == token) anchors().erase(it);
}

Result<ResolvedPath> resolvePath(const std::string& path) {
  ResolvedPath resolved;
  std::string rest;
  {
    std::lock_guard lock(gMutex);
    // The longest anchored folder that holds the path.
    for (const auto& [folder, anchor] : anchors()) {
      const UniqueFd& fd = anchor.fd;
      // The path must go on past the slash: with "/tmp/s" anchored, "/tmp/s/a" matches, while
      // "/tmp/s", "/tmp/s/" and "/tmp/s2/a" do not.
      if (!fd || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
          path[folder.size()] != '/')
        continue;
      // During this loop rest holds the best folder so far, and the longer one wins.
      if (resolved.folder && folder.size() <= rest.size()) continue;
      // A duplicate of its own lets the walk below go on even if the anchor is released meanwhile.
      resolved.folder.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
      if (!resolved.folder) return Status::fromErrno(errno, "cannot open the folder of " + path);
      rest = folder;
    }
  }
  if (!resolved.folder) {
    resolved.name = path;
    return resolved;
  }
  resolved.anchored = true;
  // For "/tmp/s/a/b.txt" this leaves "a/b.txt": the loop opens "a" and returns "b.txt" as the
  // name.
  rest = path.substr(rest.size() + 1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    std::string part = rest.substr(0, slash);
    if (part == "..") return Status::fromErrno(EACCES, "cannot leave the folder of " + path);
    if (slash == std::string::npos) {
      if (part.empty() || part == ".") return Status::fromErrno(EISDIR, "no file at " + path);
      resolved.name = std::move(part);
      return resolved;
    }
    rest.erase(0, slash + 1);
    if (part.empty() || part == ".") continue;
    UniqueFd next(::openat(resolved.folder.get(), part.c_str(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return Status::fromErrno(errno, "cannot open the folder of " + path);
    resolved.folder = std::move(next);
  }
}

}  // namespace fb::file
