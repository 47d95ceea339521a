/*
 * Sets up a private, configured copy of the plugin bundle inside the SANE configuration's own
 * folder, loads it, and forwards each TWAIN call to it with this driver's application identity.
 */
#include "LoadedBridge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/BundleTree.h"

namespace fs = std::filesystem;

namespace fbtest {

LoadedBridge::LoadedBridge(const fb::plist::Dictionary& defaults, const std::string& extraTestConf,
                           const std::string& backends)
    : config_(extraTestConf, backends) {
  bundle_ = copyBundleInto(config_.dir().file("sources"), FB_TEST_SANE_BUNDLE, kSaneBundleName);
  // The defaults are on disk before the plugin loads, so it cannot start without them.
  setDefaults(defaults);
  plugin_.emplace(bundle_);
}

void LoadedBridge::setDefaults(const fb::plist::Dictionary& defaults) {
  writeSourceDefaults(bundle_, defaults);
}

TW_UINT16 LoadedBridge::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return plugin_->call(&app, dg, dat, msg, data);
}

std::string LoadedBridge::scratch(const std::string& name) const {
  std::string folder = config_.dir().file(name);
  fs::create_directories(folder);
  return folder;
}

}  // namespace fbtest
