#include "app/ScratchFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SecureFolder.h"

namespace {

// The shared temporary folder: $TMPDIR when it names an absolute folder, else /tmp.
std::string temporaryDirectory() {
  std::optional<std::string> tmp = fb::environmentVariable("TMPDIR");
  while (tmp && tmp->size() > 1 && tmp->back() == '/') tmp->pop_back();
  return tmp && !tmp->empty() && tmp->front() == '/' ? *tmp : std::string("/tmp");
}

// A fresh folder that nobody else can have made: mkdtemp creates it with mode 0700 under a
// name of its own choosing, first in the user's private runtime folder, then in the temporary
// folder. Checked once more after creation, like every scratch folder. "" when neither works.
std::string freshPrivateFolder(const std::string& configured) {
  std::vector<std::string> parents;
  if (std::optional<std::string> runtime = fb::environmentVariable("XDG_RUNTIME_DIR");
      runtime && !runtime->empty() && runtime->front() == '/' && fb::isPrivateFolder(*runtime))
    parents.push_back(*runtime);
  parents.push_back(temporaryDirectory());
  std::string name = configured.substr(configured.rfind('/') + 1);
  if (name.empty()) name = "scratch";
  for (const std::string& parent : parents) {
    std::string pattern = parent + "/" + name + "-XXXXXX";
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

std::string recreateScratchFolder(const std::string& configured) {
  fb::PrivateFolderFallback fallback =
      fb::PrivateFolderFallback::fromEnvironment(fb::processEnvironment());
  fallback.tempDir = temporaryDirectory();
  std::string inUse = fb::recreatePrivateFolder(configured, fallback);
  if (inUse.empty()) inUse = freshPrivateFolder(configured);
  if (inUse.empty()) {
    // Nothing private could be had: no scratch file is written anywhere, and Scan refuses.
    fb::consolef("Scratch folder not available: %s", configured.c_str());
    return "";
  }
  if (inUse != configured) fb::consolef("Scratch folder in use: %s", inUse.c_str());
  // Inside a private folder nobody else can plant anything; failures are ignored.
  for (const char* sub : {"/MultiImage", "/MultiImage_Scale"}) {
    ::mkdir((inUse + sub).c_str(), 0700);
  }
  return inUse;
}

void removeScratchFolder(const std::string& folder) {
  bool isDirectory = false;
  if (fb::fm::fileExists(folder, isDirectory)) fb::fm::removeItem(folder);
}
