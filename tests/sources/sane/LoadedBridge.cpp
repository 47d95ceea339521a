/*
 * Copies the built bundle into the test's own SANE configuration folder, writes its settings, then
 * loads the executable named in the copy's Info.plist. Every later call goes through the entry
 * pointer found there, and the destructor unloads the library.
 */
#include "LoadedBridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace fbtest {

LoadedBridge::LoadedBridge(const fb::plist::Dictionary& defaults, const std::string& extraTestConf,
                           const std::string& backends)
    : config_(extraTestConf, backends) {
  fs::create_directories(config_.dir().path() / "sources");
  bundle_ = (config_.dir().path() / "sources" / kSaneBundleName).string();
  fs::copy(FB_TEST_SANE_BUNDLE, bundle_, fs::copy_options::recursive);
  setDefaults(defaults);
  auto info = fb::plist::readDictionaryFile(bundle_ + "/Versions/A/Resources/Info.plist");
  auto binary = info ? fb::plist::stringFor(*info, "CFBundleExecutable") : std::nullopt;
  // Non-fatal checks, as a constructor can't use gtest's ASSERT macros; after a failure the path
  // ends in "missing" and loading fails with a message.
  EXPECT_TRUE(binary);
  const std::string path = bundle_ + "/Versions/A/" + binary.value_or("missing");
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle_, nullptr) << ::dlerror();
  if (handle_) entry_ = reinterpret_cast<DSENTRYPROC>(::dlsym(handle_, "DS_Entry"));
  EXPECT_NE(entry_, nullptr);
}

LoadedBridge::~LoadedBridge() {
  if (handle_) ::dlclose(handle_);
}

void LoadedBridge::setDefaults(const fb::plist::Dictionary& defaults) {
  EXPECT_TRUE(fb::plist::writeDictionaryFile(settingsPath(), {{"Default", defaults}}));
}

TW_UINT16 LoadedBridge::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  // Without an entry point the caller gets a code other than TWRC_SUCCESS instead of a jump
  // through null.
  if (!entry_) return 0xFFFF;
  return entry_(&app, dg, dat, msg, data);
}

std::string LoadedBridge::scratch(const std::string& name) const {
  std::string folder = config_.dir().file(name);
  fs::create_directories(folder);
  return folder;
}

}  // namespace fbtest
