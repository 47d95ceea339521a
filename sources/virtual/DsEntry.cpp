// The plugin's one exported symbol, over the feeder made for its bundle.

#include "platform/foundation/Environment.h"
#include "platform/foundation/SecureFolder.h"
#include "sources/common/PluginEntry.h"
#include "sources/virtual/FolderFeed.h"
#include "sources/virtual/VirtualSource.h"
#ifdef FB_VIRTUAL_QT_SETUP
#include "sources/virtual/qt/QtSetupUi.h"
#endif

namespace {

using namespace fb::virtualfeeder;

// A process that runs a Qt widget application (the desktop program) gets the real dialog;
// any other process the headless one.
std::unique_ptr<SetupUi> processSetupUi() {
#ifdef FB_VIRTUAL_QT_SETUP
  if (auto ui = makeQtSetupUi()) return ui;
#endif
  return makeSetupUi();
}

std::unique_ptr<fb::sourcekit::DataSource> makeFeeder(const std::string& contentsFolder) {
  return std::make_unique<VirtualSource>(SourceEnvironment{
      contentsFolder,
      [](std::string* error) {
        return fb::userPrivateFolder(kPrivateFolderName, fb::processEnvironment(), error);
      },
      std::shared_ptr<const ImageDecoder>(makeImageDecoder()), processSetupUi()});
}

}  // namespace

FB_DATA_SOURCE_ENTRY(makeFeeder)
