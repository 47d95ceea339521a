/*
 * Forwards the bridge's dialog and messages to a UI that is picked at run time, the bundle's
 * module or the headless one, with one ModuleUi member making that choice for each call.
 */
#include "sources/sane/ModuleBridgeUi.h"

#include "sources/common/ModuleUi.h"

namespace fb::sanebridge {
namespace {

class ModuleBridgeUi final : public BridgeUi {
 public:
  explicit ModuleBridgeUi(const std::string& contentsFolder)
      : ui_(contentsFolder, kBridgeUiModuleName, kBridgeUiModuleFactory) {}

  bool showSetup(SetupHost& host) override { return ui_.current().showSetup(host); }
  // Goes through windows(), not current(), so that closing a bridge that showed nothing does not
  // load the module.
  void dismissSetup() override {
    if (BridgeUi* windows = ui_.windows()) windows->dismissSetup();
  }
  void tell(const std::string& title, const std::string& message) override {
    ui_.current().tell(title, message);
  }

 private:
  fb::sourcekit::ModuleUi<BridgeUi, HeadlessUi> ui_;
};

}  // namespace

std::unique_ptr<BridgeUi> makeModuleBridgeUi(const std::string& contentsFolder) {
  return std::make_unique<ModuleBridgeUi>(contentsFolder);
}

}  // namespace fb::sanebridge
