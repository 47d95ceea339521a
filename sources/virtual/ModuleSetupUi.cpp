/*
 * Forwards the feeder's setup calls to the dialog that ModuleUi picks, the Qt one or the headless
 * one, asking for it anew at each show() and tell().
 */
#include "sources/virtual/ModuleSetupUi.h"

#include "sources/common/ModuleUi.h"

namespace fb::virtualfeeder {
namespace {

class ModuleSetupUi final : public SetupUi {
 public:
  explicit ModuleSetupUi(const std::string& contentsFolder)
      : ui_(contentsFolder, kSetupModuleName, kSetupModuleFactory) {}

  bool show(SetupHost& host) override { return ui_.current().show(host); }
  // With no window dialog there is nothing to close, as the headless dismiss() is empty.
  void dismiss() override {
    if (SetupUi* windows = ui_.windows()) windows->dismiss();
  }
  void tell(const std::string& title, const std::string& message) override {
    ui_.current().tell(title, message);
  }

 private:
  fb::sourcekit::ModuleUi<SetupUi, HeadlessSetupUi> ui_;
};

}  // namespace

std::unique_ptr<SetupUi> makeModuleSetupUi(const std::string& contentsFolder) {
  return std::make_unique<ModuleSetupUi>(contentsFolder);
}

}  // namespace fb::virtualfeeder
