/*
 * Puts a SaneBridge on a scripted device and plays the part of its setup dialog. The constructor
 * clears records of the test before, lays out a contents folder with resources and settings in a
 * temporary directory, and only then builds the bridge from them. Requests go through call() into
 * the bridge's entry(), and a dialog it opens runs the script in showSetup(). The records are
 * static and shared, so tests use one Bridge at a time.
 */
#include "BridgeHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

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
  // The dialog's questions, waited for as a dialog's loop would poll them (a generous bound
  // keeps a broken bridge from hanging the test).
  auto await = [](auto poll) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (auto answer = poll()) return answer;
      // Gives an empty optional, so a late answer looks like none. The poll comes first in each
      // round and is therefore asked at least once.
      if (std::chrono::steady_clock::now() > until) return decltype(poll())();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  h.startDevices();
  devices = await([&] { return h.pollDevices(); }).value_or(std::vector<DeviceEntry>{});
  h.startChoices(script_->chooseDevice.empty() ? h.currentDevice() : script_->chooseDevice);
  auto answer = await([&] { return h.pollChoices(); });
  choices = answer ? answer->choices : std::nullopt;
  // The changes go in before finish(), because a Transfer outcome starts a scan that depends on
  // the settings.
  if (!script_->changes.empty()) h.updateSettings(script_->changes);
  if (script_->outcome) h.finish(*script_->outcome);
  return true;
}

void addPages(FakeSane& sane, int count, int width, int lines, SANE_Frame format, int depth) {
  for (int i = 0; i < count; ++i) {
    FakeFrame f = makeFrame(format, depth, width, lines, true);
    // The seeds are 5, 36, 67 and so on, wrapping at 256, so that mixed-up pages show. A second
    // call starts at 5 again.
    f.data = pattern(f.data.size(), static_cast<std::uint8_t>(31 * i + 5));
    sane.pages.push_back({SANE_STATUS_GOOD, {f}});
  }
}

Bridge::Bridge(const fb::plist::Dictionary& defaults, std::unique_ptr<BridgeUi> ui) {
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
  // Kept before the move gives the device away; it is valid only while the bridge lives.
  sane_ = sane.get();
  env.sane = std::move(sane);
  env.waiter = &waiter_;
  env.ui = ui ? std::move(ui) : std::make_unique<RecordingUi>(&script_);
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
