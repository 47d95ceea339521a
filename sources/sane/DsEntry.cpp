// The plugin's one exported symbol, over the bridge made for its bundle.

#include "platform/foundation/Environment.h"
#include "platform/foundation/SecureFolder.h"
#include "sources/common/PluginEntry.h"
#include "sources/sane/ModuleBridgeUi.h"
#include "sources/sane/SaneBridge.h"

namespace {

using namespace fb::sanebridge;

std::unique_ptr<fb::sourcekit::DataSource> makeBridge(const std::string& contentsFolder) {
  BridgeEnvironment env;
  env.contentsFolder = contentsFolder;
  env.privateFolder = [](std::string* error) {
    return fb::userPrivateFolder(kPrivateFolderName, fb::processEnvironment(), error);
  };
  env.sane = makeLibSaneBackend();
#ifdef FB_SANE_QT_UI
  // The windows come from the bundle's module, loaded when one is first shown.
  env.ui = makeModuleBridgeUi(contentsFolder);
#else
  env.ui = makeBridgeUi();
#endif
  return std::make_unique<SaneBridge>(std::move(env));
}

}  // namespace

FB_DATA_SOURCE_ENTRY(makeBridge)
