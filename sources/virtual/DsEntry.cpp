// The plugin's one exported symbol. The source object lives as long as the plugin is loaded;
// the plugin finds its own bundle from where it was loaded.

#include <mutex>
#include <string>

#include "platform/twain/TwainTypes.h"
#include "sources/common/BinaryFolder.h"
#include "sources/virtual/FolderFeed.h"
#include "sources/virtual/PrivateFolder.h"
#include "sources/virtual/VirtualSource.h"
#ifdef FB_VIRTUAL_QT_SETUP
#include "sources/virtual/qt/QtSetupUi.h"
#endif

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF pData);

namespace {

using namespace fb::virtualfeeder;

// "…/NAME.ds/Versions/A", the folder that holds this plugin's binary.
std::string contentsFolder() {
  return fb::sourcekit::folderOfBinaryHolding(reinterpret_cast<const void*>(&DS_Entry));
}

// A process that runs a Qt widget application (the desktop program) gets the real dialog;
// any other process the headless one.
std::unique_ptr<SetupUi> processSetupUi() {
#ifdef FB_VIRTUAL_QT_SETUP
  if (auto ui = makeQtSetupUi()) return ui;
#endif
  return makeSetupUi();
}

VirtualSource& theSource() {
  static VirtualSource source(SourceEnvironment{
      contentsFolder(), [](std::string* error) { return userPrivateFolder(error); },
      std::shared_ptr<const ImageDecoder>(makeImageDecoder()), processSetupUi()});
  return source;
}

std::recursive_mutex& entryMutex() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin,
                                                                     TW_UINT32 DG, TW_UINT16 DAT,
                                                                     TW_UINT16 MSG,
                                                                     TW_MEMREF pData) {
  std::lock_guard lock(entryMutex());
  return theSource().entry(pOrigin, DG, DAT, MSG, pData);
}
