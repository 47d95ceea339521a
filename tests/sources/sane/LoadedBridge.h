#pragma once
// The built bridge plugin, loaded from a private copy of its bundle (so that each test writes
// its own zvscan.plist) and driven through DS_Entry as the program does, against SANE's test
// device in a private SANE configuration.

#include <optional>
#include <string>

#include "SaneTestDevice.h"
#include "platform/foundation/PropertyList.h"
#include "support/LoadedPlugin.h"
#include "support/TwainDriver.h"

namespace fbtest {

inline constexpr const char* kSaneBundleName = "Zelvora SANE Bridge.ds";

class LoadedBridge final : public TwainDriver {
 public:
  // `defaults` becomes the "Default" dictionary of the copy's zvscan.plist.
  explicit LoadedBridge(const fb::plist::Dictionary& defaults,
                        const std::string& extraTestConf = "",
                        const std::string& backends = "test\n");

  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override;

  const SaneTestConfig& sane() const { return config_; }
  std::string bundle() const { return bundle_; }
  std::string settingsPath() const { return bundle_ + "/Versions/A/zvscan.plist"; }
  void setDefaults(const fb::plist::Dictionary& defaults);
  // A fresh folder for scanimage's pages.
  std::string scratch(const std::string& name) const;

 protected:
  bool startsInBackground() const override { return true; }

 private:
  SaneTestConfig config_;
  std::string bundle_;
  std::optional<LoadedPlugin> plugin_;
};

}  // namespace fbtest
