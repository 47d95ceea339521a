#include "sources/virtual/ModuleSetupUi.h"

#include "sources/common/DialogModule.h"

namespace fb::virtualfeeder {
namespace {

class ModuleSetupUi final : public SetupUi {
 public:
  explicit ModuleSetupUi(std::string contentsFolder)
      : modulePath_(fb::sourcekit::dialogModulePath(contentsFolder, kSetupModuleName)) {}

  bool show(SetupHost& host) override { return current().show(host); }
  void dismiss() override {
    if (windows_) windows_->dismiss();
  }
  void tell(const std::string& title, const std::string& message) override {
    current().tell(title, message);
  }

 private:
  // The Qt dialog once the process has Qt widgets (asked again at every call until then: the
  // application may be made after the plugin is loaded), else the headless one.
  SetupUi& current() {
    if (!windows_ && !triedModule_ && fb::sourcekit::processHasQtWidgets()) {
      triedModule_ = true;
      auto factory = reinterpret_cast<SetupModuleFactory>(
          fb::sourcekit::dialogModuleSymbol(modulePath_, kSetupModuleFactory));
      if (factory) windows_.reset(factory());
      // No application yet: asked again next time.
      if (!windows_ && factory) triedModule_ = false;
    }
    if (windows_) return *windows_;
    return headless_;
  }

  std::string modulePath_;
  std::unique_ptr<SetupUi> windows_;
  bool triedModule_ = false;
  HeadlessSetupUi headless_;
};

}  // namespace

std::unique_ptr<SetupUi> makeModuleSetupUi(const std::string& contentsFolder) {
  return std::make_unique<ModuleSetupUi>(contentsFolder);
}

}  // namespace fb::virtualfeeder
