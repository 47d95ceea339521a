// The plugin's one exported symbol. The bridge object lives as long as the plugin is loaded;
// the plugin finds its own bundle from where it was loaded.

#include <mutex>
#include <string>

#include "platform/foundation/Environment.h"
#include "platform/twain/TwainTypes.h"
#include "sources/common/BinaryFolder.h"
#include "sources/sane/PrivateFolder.h"
#include "sources/sane/SaneBridge.h"

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF pData);

namespace {

using namespace fb::sanebridge;

// "…/NAME.ds/Versions/A", the folder that holds this plugin's binary.
std::string contentsFolder() {
  return fb::sourcekit::folderOfBinaryHolding(reinterpret_cast<const void*>(&DS_Entry));
}

SaneBridge& theBridge() {
  static SaneBridge bridge([] {
    BridgeEnvironment env;
    env.contentsFolder = contentsFolder();
    env.privateFolder = [](std::string* error) {
      return privateFolder(fb::processEnvironment(), error);
    };
    env.sane = makeLibSaneBackend();
    env.ui = makeBridgeUi();
    return env;
  }());
  return bridge;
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
  return theBridge().entry(pOrigin, DG, DAT, MSG, pData);
}
