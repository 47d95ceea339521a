#pragma once
// The bridge on the scripted device, driven through its entry() as the program drives the
// plugin: a private contents folder (zvscan.plist and the shipped language tables), a virtual
// clock and a UI that records what it is asked to show.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FakeSane.h"
#include "platform/foundation/PropertyList.h"
#include "sources/sane/SaneBridge.h"
#include "support/TempDir.h"
#include "support/TwainDriver.h"

namespace fbtest {

// A UI that plays a scripted dialog and keeps what it was told.
class RecordingUi final : public fb::sanebridge::BridgeUi {
 public:
  struct Script {
    // What the dialog does when shown; nullopt: it stays open.
    std::optional<fb::sanebridge::SetupOutcome> outcome = fb::sanebridge::SetupOutcome::Ok;
    fb::plist::Dictionary changes;  // written through the host first
    std::string chooseDevice;       // asked for through choicesFor() first
    bool refuse = false;            // showSetup() fails
  };
  explicit RecordingUi(Script* script) : script_(script) {}
  bool showSetup(fb::sanebridge::SetupHost& host) override;
  void dismissSetup() override { ++dismissed; }
  void tell(const std::string& title, const std::string& message) override {
    told.push_back(title + ": " + message);
  }
  static std::vector<std::string> told;
  static int dismissed;
  static std::optional<fb::sanebridge::DeviceChoices> choices;
  static std::vector<fb::sanebridge::DeviceEntry> devices;
  static fb::sanebridge::SetupHost* host;

 private:
  Script* script_;
};

class Bridge final : public TwainDriver {
 public:
  // `ui`: the bridge's windows (the recording UI when null).
  explicit Bridge(const fb::plist::Dictionary& defaults = {},
                  std::unique_ptr<fb::sanebridge::BridgeUi> ui = nullptr);
  ~Bridge();

  FakeSane& sane() { return *sane_; }
  FakeWaiter& waiter() { return waiter_; }
  RecordingUi::Script& dialog() { return script_; }
  fb::sanebridge::SaneBridge& bridge() { return *bridge_; }
  const TempDir& dir() const { return dir_; }
  std::string settingsPath() const { return contents_ + "/zvscan.plist"; }
  void setDefaults(const fb::plist::Dictionary& defaults);

  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override;

 protected:
  bool startsInBackground() const override { return true; }

 private:
  TempDir dir_;
  std::string contents_;
  FakeSane* sane_ = nullptr;
  FakeWaiter waiter_;
  RecordingUi::Script script_;
  std::unique_ptr<fb::sanebridge::SaneBridge> bridge_;
};

// A three-page feeder batch script: pages of grey 8-bit, width × lines.
void addPages(FakeSane& sane, int count, int width = 16, int lines = 12,
              SANE_Frame format = SANE_FRAME_GRAY, int depth = 8);

}  // namespace fbtest
