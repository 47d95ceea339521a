// The plugin's one exported symbol. The bridge object lives as long as the plugin is loaded;
// the plugin finds its own bundle from where it was loaded.

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/foundation/Environment.h"
#include "platform/twain/TwainTypes.h"
#include "sources/sane/PrivateFolder.h"
#include "sources/sane/SaneBridge.h"

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF pData);

namespace {

using namespace fb::sanebridge;

// "…/NAME.ds/Versions/A", the folder that holds this plugin's binary.
std::string contentsFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DS_Entry), &info) || !info.dli_fname) return ".";
  std::error_code ec;
  auto binary = std::filesystem::absolute(info.dli_fname, ec);
  return (ec ? std::filesystem::path(info.dli_fname) : binary).parent_path().string();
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
