#pragma once
// The bridge on the scripted device, driven through its entry() as the program drives the
// plugin: a private contents folder (zvscan.plist and the shipped language tables), a virtual
// clock, a UI that records what it is asked to show, and an entry point that records the
// notifications.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FakeSane.h"
#include "platform/foundation/PropertyList.h"
#include "sources/sane/SaneBridge.h"
#include "support/TempDir.h"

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

// One page as the program receives it.
struct Received {
  TW_UINT16 infoCode = 0;
  TW_IMAGEINFO info{};
  std::vector<TW_IMAGEMEMXFER> strips;
  std::vector<TW_UINT16> codes;
  std::vector<std::uint8_t> bytes;  // the rows, bytes per line each
  bool wroteOutsideTheStrip = false;
  TW_UINT16 lastCode() const { return codes.empty() ? 0xFFFF : codes.back(); }
};

class Bridge {
 public:
  explicit Bridge(const fb::plist::Dictionary& defaults = {});
  ~Bridge();

  FakeSane& sane() { return *sane_; }
  FakeWaiter& waiter() { return waiter_; }
  RecordingUi::Script& dialog() { return script_; }
  fb::sanebridge::SaneBridge& bridge() { return *bridge_; }
  const TempDir& dir() const { return dir_; }
  std::string settingsPath() const { return contents_ + "/zvscan.plist"; }
  void setDefaults(const fb::plist::Dictionary& defaults);

  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  TW_UINT16 condition();
  TW_UINT16 open();  // MSG_OPENDS, then the recording entry point
  TW_UINT16 enable();
  TW_UINT16 enableUiOnly();
  TW_UINT16 disable();
  TW_UINT16 close();
  TW_UINT16 endXfer(TW_UINT16* count = nullptr);
  TW_UINT16 reset();
  TW_UINT16 pendingCount();
  // Image information and strips until the bridge stops sending, into a buffer of
  // `bufferLength` bytes (0: the whole page, as the program allocates).
  Received receivePage(std::uint32_t bufferLength = 0);

  // Notifications the bridge sent, in order.
  static std::vector<TW_UINT16> notified;
  TW_IDENTITY app{};
  TW_IDENTITY self{};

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
