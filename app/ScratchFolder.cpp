#include "app/ScratchFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SecureFolder.h"
#include "platform/foundation/UnchangedFile.h"

namespace {

// The shared temporary folder: $TMPDIR when it names an absolute folder, else /tmp.
std::string temporaryDirectory() {
  std::optional<std::string> tmp = fb::environmentVariable("TMPDIR");
  while (tmp && tmp->size() > 1 && tmp->back() == '/') tmp->pop_back();
  return tmp && !tmp->empty() && tmp->front() == '/' ? *tmp : std::string("/tmp");
}

// Where fresh folders are made: the user's private runtime folder, then the temporary folder.
std::vector<std::string> freshFolderParents() {
  std::vector<std::string> parents;
  if (std::optional<std::string> runtime = fb::environmentVariable("XDG_RUNTIME_DIR");
      runtime && !runtime->empty() && runtime->front() == '/' && fb::isPrivateFolder(*runtime))
    parents.push_back(*runtime);
  parents.push_back(temporaryDirectory());
  return parents;
}

// The stem of the fresh folders' names: the configured folder's own name.
std::string freshFolderStem(const std::string& configured) {
  std::string name = configured.substr(configured.rfind('/') + 1);
  return (name.empty() ? std::string("scratch") : name) + "-";
}

// A fresh folder that nobody else can have made: mkdtemp creates it with mode 0700 under a
// name of its own choosing, first in the user's private runtime folder, then in the temporary
// folder. Checked once more after creation, like every scratch folder. "" when neither works.
std::string freshPrivateFolder(const std::string& configured) {
  for (const std::string& parent : freshFolderParents()) {
    std::string pattern = parent + "/" + freshFolderStem(configured) + "XXXXXX";
    if (::mkdtemp(pattern.data()) && fb::isPrivateFolder(pattern)) return pattern;
  }
  return "";
}

}  // namespace

void placeScratchFilesIn(Paths& paths, const std::string& scratchFolder) {
  // Without a folder no scratch name is given out at all: an empty path opens nothing.
  const bool none = scratchFolder.empty();
  paths.scratchFolder = scratchFolder;
  paths.previewPage = none ? "" : scratchFolder + "/" + kPreviewPageName;
  paths.thumbnailFile = none ? "" : scratchFolder + "/" + kThumbnailFileName;
  paths.tempFolder = scratchFolder;
}

namespace {

constexpr const char* kBatchFolders[] = {"MultiImage", "MultiImage_Scale"};
constexpr mode_t kBatchFolderMode = 0700;

// A batch folder that is already what making it afresh would give is only emptied: removing
// and making it again would end in the same empty folder. True when that was done.
bool emptyBatchFolderInPlace(const ScratchLease& lease, const std::string& name) {
  if (std::none_of(std::begin(kBatchFolders), std::end(kBatchFolders),
                   [&](const char* batch) { return name == batch; }))
    return false;
  fb::UniqueFd folder(
      ::openat(lease.folderFd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder || !fb::file::folderIsAsMade(lease.folderFd(), folder.get(), kBatchFolderMode))
    return false;
  const std::string path = lease.path() + "/" + name;
  auto entries = fb::fm::contentsOfDirectory(path);
  if (!entries) return false;
  for (const std::string& entry : *entries) fb::fm::removeItem(path + "/" + entry);
  return true;
}

// Empties the held folder but for its lock file; its entries are reached through the folder's
// descriptor (the lease anchors it), never following a link.
void emptyFolder(const ScratchLease& lease) {
  int copy = ::dup(lease.folderFd());
  if (copy < 0) return;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return;
  }
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
        std::strcmp(entry->d_name, kScratchLockName) != 0)
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : names)
    if (!emptyBatchFolderInPlace(lease, name)) fb::fm::removeItem(lease.path() + "/" + name);
}

struct Held {
  std::unique_ptr<ScratchLease> lease;
  bool busy = false;  // another instance holds the folder
};

// Opens the folder without following a link, accepts it only when it is still a private
// folder of this user, and takes its lock without waiting.
Held hold(const std::string& path) {
  Held held;
  fb::UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!folder || ::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
    return held;
  fb::UniqueFd lock(
      ::openat(folder.get(), kScratchLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) return held;
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    held.busy = errno == EWOULDBLOCK;
    return held;
  }
  held.lease = std::make_unique<ScratchLease>(path, std::move(folder), std::move(lock));
  return held;
}

// The fresh folders other instances took and left behind (a killed one, or a command-line run,
// which leaves its folder as it is): an unfinished batch in one is handed to `leftBehind` like
// the fixed folder's, and the folder goes. A folder a running instance holds is left alone.
void sweepFreshFolders(const std::string& configured, const LeftBehind& leftBehind) {
  const std::string stem = freshFolderStem(configured);
  for (const std::string& parent : freshFolderParents()) {
    for (const std::string& entry :
         fb::fm::contentsOfDirectory(parent).value_or(std::vector<std::string>{})) {
      // mkdtemp's names: the stem and six characters.
      if (entry.size() != stem.size() + 6 || entry.compare(0, stem.size(), stem) != 0) continue;
      const std::string path = parent + "/" + entry;
      if (!fb::isPrivateFolder(path)) continue;
      Held held = hold(path);
      if (!held.lease) continue;
      if (!leftBehind || leftBehind(path)) fb::fm::removeItem(path);
    }
  }
}

}  // namespace

std::unique_ptr<ScratchLease> takeScratchFolder(const std::string& configured,
                                                const LeftBehind& leftBehind) {
  fb::PrivateFolderFallback fallback =
      fb::PrivateFolderFallback::fromEnvironment(fb::processEnvironment());
  fallback.tempDir = temporaryDirectory();
  // The folder at its fixed name is kept with what is in it; only when it cannot be had as it
  // is (a link of ours, say) is it made afresh.
  std::string path = fb::ensurePrivateFolder(configured, fallback);
  struct stat st {};
  if (path.empty() && ::lstat(configured.c_str(), &st) == 0 && st.st_uid == ::geteuid())
    path = fb::recreatePrivateFolder(configured, fallback);
  sweepFreshFolders(configured, leftBehind);
  Held held = hold(path);
  if (held.lease && leftBehind && !leftBehind(path)) {
    // What a dead instance left could not be saved: it stays for the next start to try again.
    fb::consolef("Scratch folder kept for a later start: %s", path.c_str());
    held = Held{};
  }
  if (held.lease) {
    emptyFolder(*held.lease);
  } else {
    if (held.busy) fb::consolef("Scratch folder held by another instance: %s", path.c_str());
    path = freshPrivateFolder(configured);
    held = path.empty() ? Held{} : hold(path);
  }
  if (!held.lease) {
    // Nothing private could be had: no scratch file is written anywhere, and Scan refuses.
    fb::consolef("Scratch folder not available: %s", configured.c_str());
    return nullptr;
  }
  if (path != configured) fb::consolef("Scratch folder in use: %s", path.c_str());
  // Inside a private folder nobody else can plant anything; failures are ignored.
  for (const char* sub : kBatchFolders) ::mkdirat(held.lease->folderFd(), sub, kBatchFolderMode);
  return std::move(held.lease);
}

void removeScratchFolder(const std::string& folder) {
  bool isDirectory = false;
  if (fb::fm::fileExists(folder, isDirectory)) fb::fm::removeItem(folder);
}
