/*
 * Opens a plugin library, finds its DS_Entry and ties both to one object whose destructor unloads
 * the library, so the entry pointer may be called only while that object lives.
 */
#include "platform/twain/SourcePlugin.h"

#include <dlfcn.h>

namespace fb::dsm {

namespace {
std::string lastDlError(const char* fallback) {
  const char* message = dlerror();
  return message ? message : fallback;
}
}  // namespace

std::unique_ptr<SourcePlugin> SourcePlugin::load(const std::string& path, std::string& error) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = "cannot load the plugin: " + lastDlError("unknown error");
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(handle, "DS_Entry");
  if (!symbol) {
    error = "the plugin exports no DS_Entry";
    // No SourcePlugin owns the handle yet, so it has to be closed by hand.
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<SourcePlugin>(
      new SourcePlugin(handle, reinterpret_cast<DSENTRYPROC>(symbol)));
}

SourcePlugin::~SourcePlugin() {
  dlclose(handle_);
}

}  // namespace fb::dsm
