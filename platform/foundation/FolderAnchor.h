#pragma once
// Folders reached through their descriptor, not their path. A private folder (the scratch
// folder) is verified once, when it is opened; a path string names it again at every later
// use, and whatever stands at that path then — a link planted after the check, a folder swapped
// in — would be used instead. Once anchored, every path under the folder is resolved from the
// descriptor taken at the check: each folder on the way is opened without following a link,
// and the file itself is then opened, created (exclusively, where it is new), renamed or removed
// relative to the folder holding it, never following a link either.
//
// The file layer (FileRead.h, FileWrite.h) and the file manager resolve every path this way;
// paths outside every anchored folder keep their ordinary meaning.

#include <fcntl.h>

#include <cstdint>
#include <string>

#include "platform/foundation/Status.h"
#include "platform/foundation/UniqueFd.h"

namespace fb::file {

// Anchors the folder at `path` (absolute, without a trailing slash) to a duplicate of `dirFd`,
// in place of an earlier anchor of the same path. Returns the anchor's token, which releases it
// (a later anchor of the path stays). Thread-safe.
std::uint64_t anchorFolder(const std::string& path, int dirFd);
void releaseFolderAnchor(const std::string& path, std::uint64_t token);

// Where a path leads: a folder and a name in it. `folder` is empty for a path outside every
// anchored folder: then the name is the whole path, used relative to the working folder.
struct ResolvedPath {
  UniqueFd folder;
  std::string name;
  bool anchored = false;
  int dirFd() const { return folder ? folder.get() : AT_FDCWD; }
};

// Fails (with ELOOP, ENOTDIR, ...) when a folder on the way under the anchor is a link or no
// folder, or when the path leaves the folder ("..").
Result<ResolvedPath> resolvePath(const std::string& path);

// The flag that keeps an open of an anchored file from following a link (0 otherwise, where
// the caller's own rule applies).
inline int noFollowFor(const ResolvedPath& resolved) {
  return resolved.anchored ? O_NOFOLLOW : 0;
}

}  // namespace fb::file
