// The plugin's one exported symbol, over the feeder made for its bundle.

#include "platform/foundation/Environment.h"
#include "platform/foundation/SecureFolder.h"
#include "sources/common/PluginEntry.h"
#include "sources/virtual/FolderFeed.h"
#include "sources/virtual/ModuleSetupUi.h"
#include "sources/virtual/VirtualSource.h"

namespace {

using namespace fb::virtualfeeder;

// A process that runs a Qt widget application (the desktop program) gets the real dialog, from
// the bundle's dialog module once one is shown; any other process the headless one.
std::unique_ptr<SetupUi> processSetupUi(const std::string& contentsFolder) {
#ifdef FB_VIRTUAL_QT_SETUP
  return makeModuleSetupUi(contentsFolder);
#else
  (void)contentsFolder;
  return makeSetupUi();
#endif
}

std::unique_ptr<fb::sourcekit::DataSource> makeFeeder(const std::string& contentsFolder) {
  return std::make_unique<VirtualSource>(SourceEnvironment{
      contentsFolder,
      [](std::string* error) {
        return fb::userPrivateFolder(kPrivateFolderName, fb::processEnvironment(), error);
      },
      std::shared_ptr<const ImageDecoder>(makeImageDecoder()), processSetupUi(contentsFolder)});
}

}  // namespace

FB_DATA_SOURCE_ENTRY(makeFeeder)
