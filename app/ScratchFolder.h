#pragma once
// The scratch folder and the scratch files inside it. The configured folder sits in
// world-writable /tmp under a fixed name, so it is made private to the user (mode 0700), a
// symbolic link is never followed when it is deleted or created, and a folder that another
// user owns is refused in favour of a private fallback. The preview page and the thumbnail
// conversion file live inside it, and its volume is the one measured for free space.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/FolderAnchor.h"
#include "platform/foundation/UniqueFd.h"
#include "product/Paths.h"

inline constexpr const char* kPreviewPageName = "ZFB_image.bmp";
inline constexpr const char* kThumbnailFileName = "1.jpg";

// The scratch names placed inside `scratchFolder`: preview page, thumbnail file, and the
// folder measured for free space; all empty when `scratchFolder` is empty.
void placeScratchFilesIn(Paths& paths, const std::string& scratchFolder);

// The scratch folder an instance holds while it runs: the folder, opened once it was verified
// private, and a lock on a file inside it. Two instances of one user would otherwise share the
// folder at the fixed name and write over each other's pages; the lock tells the second one
// that the folder is taken, and tells the next start whether a batch journal found there is
// a running instance's or one left by an instance that died.
class ScratchLease {
 public:
  // Every scratch file is then reached through `folder` (platform/foundation/FolderAnchor.h):
  // a link planted in the folder, or at its path, after the check is never followed.
  ScratchLease(std::string path, fb::UniqueFd folder, fb::UniqueFd lock)
      : path_(std::move(path)),
        folder_(std::move(folder)),
        lock_(std::move(lock)),
        anchor_(fb::file::anchorFolder(path_, folder_.get())) {}
  ~ScratchLease() { fb::file::releaseFolderAnchor(path_, anchor_); }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  const std::string& path() const { return path_; }
  // The verified folder's descriptor.
  int folderFd() const { return folder_.get(); }

 private:
  std::string path_;
  fb::UniqueFd folder_, lock_;
  std::uint64_t anchor_;
};

inline constexpr const char* kScratchLockName = ".instance.lock";

// Takes the scratch folder at start. The configured folder (or its fixed private fallback) is
// kept as it is when it is private and no other instance holds it: what a dead instance left
// in it is handed to `leftBehind` (the unfinished batch is recovered there), then it is
// emptied and its two batch folders "MultiImage" and "MultiImage_Scale" are made again (one
// that already is a private folder as a new one would be is emptied and kept). When a
// running instance holds it, this instance takes a fresh private folder of its own (mkdtemp in
// $XDG_RUNTIME_DIR or $TMPDIR) and leaves the other's files alone, as it does when no private
// folder can be had at the fixed names. The fresh folders that instances which have ended
// left behind are handed to `leftBehind` too, then removed. When `leftBehind` answers false
// (what was left could not be saved), that folder keeps its contents for a later start, and
// this instance scans through a fresh folder. Null when no private folder could be had at
// all: then nothing is written as scratch and Scan refuses (never another user's folder).
using LeftBehind = std::function<bool(const std::string& folder)>;
std::unique_ptr<ScratchLease> takeScratchFolder(const std::string& configured,
                                                const LeftBehind& leftBehind);

// Deletes the folder with its contents when it is there, never following a link; a failure
// is ignored.
void removeScratchFolder(const std::string& folder);
