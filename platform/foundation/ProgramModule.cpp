#include "platform/foundation/ProgramModule.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/foundation/Console.h"

namespace fb {

namespace fs = std::filesystem;

std::string programModulePath(std::string_view executablePath, std::string_view name) {
  fs::path folder = fs::path(executablePath).parent_path();
  return (folder.parent_path() / "PlugIns" / (std::string(name) + ".so")).string();
}

void* moduleSymbol(const std::string& path, const char* symbol, std::string_view kind) {
  // RTLD_NODELETE: what the module made (objects, windows) may outlive every handle to it.
  // RTLD_LOCAL: its copies of our own code answer only to it.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  const int kindLength = static_cast<int>(kind.size());
  if (!module) {
    const char* why = ::dlerror();
    fb::consolef("%.*s not loaded: %s", kindLength, kind.data(), why ? why : path.c_str());
    return nullptr;
  }
  void* address = ::dlsym(module, symbol);
  if (!address) fb::consolef("%.*s %s lacks %s", kindLength, kind.data(), path.c_str(), symbol);
  return address;
}

void* programModuleSymbol(std::string_view name, const char* symbol) {
  // The running executable's own file (/proc/self/exe resolves a link on the PATH to it). This
  // library sits below the foundation's Bundle, so that the image library can use it alone.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    fb::consolef("Program module %.*s not loaded: the program's own path is unknown",
                 static_cast<int>(name.size()), name.data());
    return nullptr;
  }
  return moduleSymbol(programModulePath(exe.string(), name), symbol);
}

}  // namespace fb
