#include "sources/common/DialogModule.h"

#include <dlfcn.h>

#include "platform/foundation/Console.h"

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
  // RTLD_NODELETE: windows the module opened may outlive every handle to it.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    const char* why = ::dlerror();
    fb::consolef("Dialog module not loaded: %s", why ? why : path.c_str());
    return nullptr;
  }
  void* address = ::dlsym(module, symbol);
  if (!address) fb::consolef("Dialog module %s lacks %s", path.c_str(), symbol);
  return address;
}

}  // namespace fb::sourcekit
