#include "BridgeHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace fb::sanebridge;

namespace fbtest {

std::vector<std::string> RecordingUi::told;
int RecordingUi::dismissed = 0;
std::optional<DeviceChoices> RecordingUi::choices;
std::vector<DeviceEntry> RecordingUi::devices;
SetupHost* RecordingUi::host = nullptr;

bool RecordingUi::showSetup(SetupHost& h) {
  if (script_->refuse) return false;
  host = &h;
  devices = h.devices();
  std::string why;
  choices =
      h.choicesFor(script_->chooseDevice.empty() ? h.currentDevice() : script_->chooseDevice, &why);
  if (!script_->changes.empty()) h.updateSettings(script_->changes);
  if (script_->outcome) h.finish(*script_->outcome);
  return true;
}

void addPages(FakeSane& sane, int count, int width, int lines, SANE_Frame format, int depth) {
  for (int i = 0; i < count; ++i) {
    FakeFrame f = makeFrame(format, depth, width, lines, true);
    f.data = pattern(f.data.size(), static_cast<std::uint8_t>(31 * i + 5));
    sane.pages.push_back({SANE_STATUS_GOOD, {f}});
  }
}

Bridge::Bridge(const fb::plist::Dictionary& defaults) {
  RecordingUi::told.clear();
  RecordingUi::dismissed = 0;
  RecordingUi::choices.reset();
  RecordingUi::host = nullptr;
  contents_ = dir_.file("Zelvora SANE Bridge.ds/Versions/A");
  fs::create_directories(contents_);
  fs::copy(std::string(FB_TEST_SOURCE_TREE) + "/sources/sane/Resources", contents_ + "/Resources",
           fs::copy_options::recursive);
  setDefaults(defaults);

  BridgeEnvironment env;
  env.contentsFolder = contents_;
  const std::string privateDir = dir_.file("private");
  env.privateFolder = [privateDir](std::string*) -> std::optional<std::string> {
    fs::create_directories(privateDir);
    return privateDir;
  };
  auto sane = std::make_unique<FakeSane>();
  sane_ = sane.get();
  env.sane = std::move(sane);
  env.waiter = &waiter_;
  env.ui = std::make_unique<RecordingUi>(&script_);
  // The scripted device answers at once; a test that makes it hang waits this long.
  env.letGoAfter = std::chrono::milliseconds(1000);
  bridge_ = std::make_unique<SaneBridge>(std::move(env));
}

Bridge::~Bridge() {
  bridge_.reset();
}

void Bridge::setDefaults(const fb::plist::Dictionary& defaults) {
  EXPECT_TRUE(fb::plist::writeDictionaryFile(settingsPath(), {{"Default", defaults}}));
}

TW_UINT16 Bridge::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return bridge_->entry(&app, dg, dat, msg, data);
}

}  // namespace fbtest
