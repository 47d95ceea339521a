#pragma once
// The program's own modules: the code that needs a large library (PDF, text recognition) lives
// in a shared object of its own, "<program's folder>/../PlugIns/NAME.so" (the bundle's
// Contents/PlugIns for a program in Contents/MACOS, in the build tree and once installed), so
// that starting a program maps none of those libraries. A module is loaded the first time it is
// asked for, by the program or by a data source running in it, and stays for the life of the
// process: the objects it made may outlive every caller, and its frames keep their names in
// stack traces and leak reports.
//
// Each module exports one C entry per engine, returning the engine's interface. Tests,
// benchmarks and fuzzers link the engines in instead (programEngine's `linked`).

#include <string>
#include <string_view>

namespace fb {

// The file of module `name` for the executable at `executablePath`.
std::string programModulePath(std::string_view executablePath, std::string_view name);

// The address of `symbol` in the module file at `path`, loading it on the first call; nullptr,
// with a console line that names the module as `kind`, when it cannot be loaded or lacks the
// symbol. Also how the data sources load their window modules.
void* moduleSymbol(const std::string& path, const char* symbol,
                   std::string_view kind = "Program module");

// The same for module `name` beside the running executable.
void* programModuleSymbol(std::string_view name, const char* symbol);

// The engine a module's entry `symbol` returns: `linked`'s when the engine is linked into this
// executable (a weak declaration of the entry that the linker filled in), else the module's;
// nullptr when the module cannot be loaded.
template <class Engine>
const Engine* programEngine(const Engine* (*linked)(), std::string_view module,
                            const char* symbol) {
  if (linked) return linked();
  auto entry = reinterpret_cast<const Engine* (*)()>(programModuleSymbol(module, symbol));
  return entry ? entry() : nullptr;
}

}  // namespace fb
