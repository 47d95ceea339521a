#pragma once
// A data source's UI from its dialog module (DialogModule.h) once the process runs Qt Widgets,
// else its headless UI: what both sources' plugins show their dialogs and messages through.

#include <memory>
#include <string>

#include "sources/common/DialogModule.h"

namespace fb::sourcekit {

// `Ui` is the source's UI interface, `Headless` its headless implementation; the module's
// `factorySymbol` returns a new `Ui*` (null while the process has no Qt application).
template <class Ui, class Headless>
class ModuleUi {
 public:
  ModuleUi(const std::string& contentsFolder, const char* moduleName, const char* factorySymbol)
      : modulePath_(dialogModulePath(contentsFolder, moduleName)), factorySymbol_(factorySymbol) {}

  // The module's UI once it could be made, else the headless one. Until then the module is
  // asked again at every call: the application may be made after the plugin is loaded.
  Ui& current() {
    if (!windows_ && !triedModule_ && processHasQtWidgets()) {
      triedModule_ = true;
      auto factory = reinterpret_cast<Ui* (*)()>(dialogModuleSymbol(modulePath_, factorySymbol_));
      if (factory) windows_.reset(factory());
      // No application yet: asked again next time.
      if (!windows_ && factory) triedModule_ = false;
    }
    if (windows_) return *windows_;
    return headless_;
  }

  // The module's UI when it was made; nullptr before.
  Ui* windows() const { return windows_.get(); }

 private:
  std::string modulePath_;
  const char* factorySymbol_;
  std::unique_ptr<Ui> windows_;
  bool triedModule_ = false;
  Headless headless_;
};

}  // namespace fb::sourcekit
