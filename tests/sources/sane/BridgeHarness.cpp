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
std::vector<TW_UINT16> Bridge::notified;

namespace {
TW_UINT16 recordNotification(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                             TW_MEMREF data) {
  EXPECT_EQ(dg, DG_CONTROL);
  EXPECT_EQ(dat, DAT_NULL);
  EXPECT_EQ(data, nullptr);
  Bridge::notified.push_back(msg);
  return TWRC_SUCCESS;
}
}  // namespace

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
  notified.clear();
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
  bridge_ = std::make_unique<SaneBridge>(std::move(env));

  app.Id = 1;
  self.Id = 7;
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

TW_UINT16 Bridge::condition() {
  TW_STATUS status{0xEEEE, 0xEEEE};
  EXPECT_EQ(call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  return status.ConditionCode;
}

TW_UINT16 Bridge::open() {
  TW_UINT16 rc = call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &self);
  if (rc != TWRC_SUCCESS) return rc;
  TW_ENTRYPOINT ep{};
  ep.Size = sizeof ep;
  ep.DSM_Entry = &recordNotification;
  return call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
}

TW_UINT16 Bridge::enable() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 Bridge::enableUiOnly() {
  TW_USERINTERFACE ui{1, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
}

TW_UINT16 Bridge::disable() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 Bridge::close() {
  return call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self);
}

TW_UINT16 Bridge::endXfer(TW_UINT16* count) {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  TW_UINT16 rc = call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  if (count) *count = pending.Count;
  return rc;
}

TW_UINT16 Bridge::reset() {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  return call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

TW_UINT16 Bridge::pendingCount() {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  return pending.Count;
}

Received Bridge::receivePage(std::uint32_t bufferLength) {
  constexpr std::uint8_t kUnwritten = 0x5A;
  constexpr std::size_t kGuard = 64;
  Received page;
  page.infoCode = call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &page.info);
  const std::int64_t line = page.info.BitsPerPixel == 1
                                ? (page.info.ImageWidth + 7) / 8
                                : std::int64_t{page.info.ImageWidth} * page.info.SamplesPerPixel;
  if (bufferLength == 0)
    bufferLength = static_cast<std::uint32_t>(line * std::max<TW_INT32>(page.info.ImageLength, 1));
  std::vector<std::uint8_t> buffer(bufferLength + kGuard);
  for (int guard = 0; guard < 100000; ++guard) {
    std::memset(buffer.data(), kUnwritten, buffer.size());
    TW_IMAGEMEMXFER x;
    x.Compression = TWON_DONTCARE16;
    x.BytesPerRow = x.Columns = x.Rows = x.XOffset = x.YOffset = x.BytesWritten = TWON_DONTCARE32;
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = bufferLength;
    x.Memory.TheMem = buffer.data();
    TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    page.codes.push_back(rc);
    page.strips.push_back(x);
    std::size_t written =
        x.BytesWritten == TWON_DONTCARE32 ? 0 : std::min<std::size_t>(x.BytesWritten, bufferLength);
    for (std::size_t i = written; i < buffer.size(); ++i)
      if (buffer[i] != kUnwritten) page.wroteOutsideTheStrip = true;
    if (x.Rows != TWON_DONTCARE32 && rc != TWRC_CANCEL)
      for (TW_UINT32 r = 0; r < x.Rows; ++r)
        page.bytes.insert(page.bytes.end(), buffer.begin() + r * x.BytesPerRow,
                          buffer.begin() + r * x.BytesPerRow + line);
    if (rc != TWRC_SUCCESS) return page;
  }
  ADD_FAILURE() << "the page never ended";
  return page;
}

}  // namespace fbtest
