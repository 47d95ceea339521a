#pragma once
// A data source's plugin loaded from a bundle as the manager loads it: the file Info.plist's
// CFBundleExecutable names, opened on its own (RTLD_LOCAL), and its DS_Entry. Closed again when
// the object goes.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/twain/TwainTypes.h"

namespace fbtest {

class LoadedPlugin {
 public:
  explicit LoadedPlugin(const std::string& bundle) {
    auto info = fb::plist::readDictionaryFile(bundle + "/Versions/A/Resources/Info.plist");
    auto binary = info ? fb::plist::stringFor(*info, "CFBundleExecutable") : std::nullopt;
    EXPECT_TRUE(binary) << bundle;
    const std::string path = bundle + "/Versions/A/" + binary.value_or("missing");
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << ::dlerror();
    if (handle_) entry_ = reinterpret_cast<DSENTRYPROC>(::dlsym(handle_, "DS_Entry"));
    EXPECT_NE(entry_, nullptr);
  }
  ~LoadedPlugin() {
    if (handle_) ::dlclose(handle_);
  }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  // The triplet through DS_Entry; 0xFFFF when the plugin did not load.
  TW_UINT16 call(TW_IDENTITY* app, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) const {
    if (!entry_) return 0xFFFF;
    return entry_(app, dg, dat, msg, data);
  }

 private:
  void* handle_ = nullptr;
  DSENTRYPROC entry_ = nullptr;
};

}  // namespace fbtest
