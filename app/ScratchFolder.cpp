#include "app/ScratchFolder.h"

#include <sys/stat.h>

#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SecureFolder.h"

void placeScratchFilesIn(Paths& paths, const std::string& scratchFolder) {
  paths.scratchFolder = scratchFolder;
  paths.previewPage = scratchFolder + "/" + kPreviewPageName;
  paths.thumbnailFile = scratchFolder + "/" + kThumbnailFileName;
  paths.tempFolder = scratchFolder;
}

std::string recreateScratchFolder(const std::string& configured) {
  std::string inUse = fb::recreatePrivateFolder(configured);
  if (inUse.empty()) {
    // Nothing private could be had: the scratch files will fail to be written, which the
    // writers report; nothing is created at the configured name.
    fb::consolef("Scratch folder not available: %s", configured.c_str());
    return configured;
  }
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
