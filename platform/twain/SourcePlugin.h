#pragma once
// One loaded data-source plugin: an ELF shared object opened with dlopen (RTLD_NOW |
// RTLD_LOCAL) that exports DS_Entry (DSENTRYPROC). Unloaded when the object goes.

#include <memory>
#include <string>

#include "platform/twain/TwainTypes.h"

namespace fb::dsm {

class SourcePlugin {
 public:
  // The plugin at `path`, or nullptr with `error` saying why (not loadable, no DS_Entry).
  static std::unique_ptr<SourcePlugin> load(const std::string& path, std::string& error);

  ~SourcePlugin();
  SourcePlugin(const SourcePlugin&) = delete;
  SourcePlugin& operator=(const SourcePlugin&) = delete;

  DSENTRYPROC entry() const { return entry_; }

 private:
  SourcePlugin(void* handle, DSENTRYPROC entry) : handle_(handle), entry_(entry) {}
  void* handle_;
  DSENTRYPROC entry_;
};

}  // namespace fb::dsm
