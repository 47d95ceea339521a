#include "sources/sane/ModuleBridgeUi.h"

#include "sources/common/DialogModule.h"

namespace fb::sanebridge {
namespace {

class ModuleBridgeUi final : public BridgeUi {
 public:
  explicit ModuleBridgeUi(const std::string& contentsFolder)
      : modulePath_(fb::sourcekit::dialogModulePath(contentsFolder, kBridgeUiModuleName)) {}

  bool showSetup(SetupHost& host) override { return current().showSetup(host); }
  void dismissSetup() override {
    if (windows_) windows_->dismissSetup();
  }
  void tell(const std::string& title, const std::string& message) override {
    current().tell(title, message);
  }

 private:
  // The module's UI once the process has Qt widgets (asked at every call until then), else
  // the headless one.
  BridgeUi& current() {
    if (!windows_ && !triedModule_ && fb::sourcekit::processHasQtWidgets()) {
      triedModule_ = true;
      auto factory = reinterpret_cast<BridgeUiModuleFactory>(
          fb::sourcekit::dialogModuleSymbol(modulePath_, kBridgeUiModuleFactory));
      if (factory) windows_.reset(factory());
    }
    if (windows_) return *windows_;
    return headless_;
  }

  std::string modulePath_;
  std::unique_ptr<BridgeUi> windows_;
  bool triedModule_ = false;
  HeadlessUi headless_;
};

}  // namespace

std::unique_ptr<BridgeUi> makeModuleBridgeUi(const std::string& contentsFolder) {
  return std::make_unique<ModuleBridgeUi>(contentsFolder);
}

}  // namespace fb::sanebridge
