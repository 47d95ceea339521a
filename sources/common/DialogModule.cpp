#include "sources/common/DialogModule.h"

#include <dlfcn.h>

#include "platform/foundation/ProgramModule.h"

namespace fb::sourcekit {

bool processHasQtWidgets() {
  // RTLD_NOLOAD only finds a library that is mapped already; it never loads one.
  void* widgets = ::dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!widgets) return false;
  ::dlclose(widgets);  // drops the reference RTLD_NOLOAD took
  return true;
}

std::string dialogModulePath(const std::string& contentsFolder, const std::string& name) {
  return contentsFolder + "/PlugIns/" + name + ".so";
}

void* dialogModuleSymbol(const std::string& path, const char* symbol) {
  return fb::moduleSymbol(path, symbol, "Dialog module");
}

}  // namespace fb::sourcekit
