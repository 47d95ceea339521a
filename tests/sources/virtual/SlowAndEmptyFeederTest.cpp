// A slow feeder ("StripDelayMs": every strip waits before it arrives) and an empty one (no
// pages, or an image folder without images): the scan is refused with TWCC_NOMEDIA and the
// user is told so in the feeder's own language.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/PropertyList.h"
#include "sources/virtual/FolderFeed.h"
#include "sources/virtual/VirtualSource.h"
#include "support/TempDir.h"
#include "support/TwainDriver.h"

using namespace fb::virtualfeeder;
namespace fs = std::filesystem;

namespace {

// Refuses to show a setup dialog and records the title and message of whatever the source tells
// the user.
class TellingUi final : public SetupUi {
 public:
  std::vector<std::pair<std::string, std::string>> told;
  bool show(SetupHost&) override { return false; }
  void dismiss() override {}
  void tell(const std::string& title, const std::string& message) override {
    told.emplace_back(title, message);
  }
};

// The feeder in this process, with its settings file and the shipped language tables.
struct Feeder final : fbtest::TwainDriver {
  fbtest::TempDir dir;
  TellingUi* ui = nullptr;
  std::unique_ptr<VirtualSource> source;
  std::vector<std::chrono::milliseconds> pauses;

  explicit Feeder(const fb::plist::Dictionary& defaults) {
    // The real language tables are copied in, since the messages checked below come from them.
    // This and the settings file must be in place before the source is opened.
    fs::copy(fs::path(FB_TEST_SOURCE_TREE) / "sources/virtual/Resources", dir.file("Resources"),
             fs::copy_options::recursive);
    fb::plist::Dictionary file{{"Default", defaults}};
    EXPECT_TRUE(fb::plist::writeDictionaryFile(dir.file("zvscan.plist"), file));
    // The source takes ownership of the dialog object; the plain pointer kept in ui lets the test
    // read what was told.
    auto made = std::make_unique<TellingUi>();
    ui = made.get();
    std::string runtime = dir.str();
    source = std::make_unique<VirtualSource>(SourceEnvironment{
        dir.str(), [runtime](std::string*) { return std::optional<std::string>(runtime); },
        std::shared_ptr<const ImageDecoder>(makeImageDecoder()), std::move(made)});
    // Records the requested delay and returns at once, so a slow feeder is tested without waiting.
    // The callback holds this object's address, so a Feeder must stay where it was built.
    source->setPause([this](std::chrono::milliseconds d) { pauses.push_back(d); });
    self.Id = 2;
    EXPECT_EQ(open(), TWRC_SUCCESS);
  }
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override {
    return source->entry(&app, dg, dat, msg, data);
  }
  // The strips of the current page, as the program asks for them.
  int receiveStrips() {
    TW_IMAGEINFO info{};
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    // At one mebibyte the buffer is far larger than a strip of 20 rows of 100 gray pixels, so
    // RowsPerStrip sets the strip size and not the buffer.
    std::vector<std::uint8_t> buffer(1 << 20);
    int strips = 0;
    for (;;) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      xfer.Memory.TheMem = buffer.data();
      TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      // A failed call ends the loop without being counted.
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
      // The last strip arrives with TWRC_XFERDONE and carries rows too, so it is counted before
      // the loop ends.
      ++strips;
      if (rc == TWRC_XFERDONE) break;
    }
    return strips;
  }
};

// Small gray pages of 100 by 90 pixels; with 20 rows to a strip, a page takes four full strips and
// one of 10 rows.
fb::plist::Dictionary smallPages(std::int64_t pages) {
  return {{"PageCount", pages},
          {"ImageWidth", std::int64_t(100)},
          {"ImageLength", std::int64_t(90)},
          {"RowsPerStrip", std::int64_t(20)},
          {"PixelType", std::int64_t(1)}};
}

}  // namespace

TEST(SlowFeeder, EveryStripWaitsItsDelayAndArrivesWhole) {
  struct Case {
    std::int64_t delay;
    std::size_t pauses;
  } cases[] = {{0, 0}, {40, 5}};  // 90 rows in strips of 20: five strips
  // With a delay of 0 the pause is not even called; with 40 it is called five times, once for each
  // strip, the short last one included.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    fb::plist::Dictionary d = smallPages(1);
    d["StripDelayMs"] = c.delay;
    Feeder f(d);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    EXPECT_EQ(f.receiveStrips(), 5);
    ASSERT_EQ(f.pauses.size(), c.pauses);
    for (auto p : f.pauses) EXPECT_EQ(p, std::chrono::milliseconds(c.delay));
  }
}

TEST(EmptyFeeder, RefusesTheScanAndTellsTheUserInItsLanguage) {
  fbtest::TempDir images;  // a folder without a single image file
  // A subfolder makes the folder non-empty on disk, yet it holds no image, so the feeder must
  // still count as empty.
  fs::create_directories(images.file("nothing here"));
  struct Case {
    const char* what;
    fb::plist::Dictionary defaults;
    const char* message;
    const char* title;
  } cases[] = {
      {"no pages", smallPages(0), "The document feeder is empty.", "Zelvora Virtual Feeder"},
      {"an empty image folder",
       {{"ImageFolder", images.str()}, {"Language", std::int64_t(5)}},
       "Der Dokumenteneinzug ist leer.",
       nullptr},
  };
  // The first case has no Language key and gets the English text; the second sets Language 5 and
  // gets the German one. Its title is null, which leaves the title unchecked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Feeder f(c.defaults);
    // Starts after the feeder is built and opened, so the lines compared below come from the
    // refused enable alone.
    fb::ConsoleCapture console;
    EXPECT_EQ(f.enable(), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_NOMEDIA);
    EXPECT_TRUE(fbtest::notifications().empty()) << "no transfer is announced";
    // The message is told once, and the size is asserted before the first entry is read.
    ASSERT_EQ(f.ui->told.size(), 1u);
    EXPECT_EQ(f.ui->told[0].second, c.message);
    if (c.title) {
      EXPECT_EQ(f.ui->told[0].first, c.title);
    }
    // The console line has the same message in the feeder's language, but its prefix is the same
    // in both cases.
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{std::string("Zelvora Virtual Feeder: ") + c.message});
  }
}
