// A batch from a source that cancels, fails, sends empty or padded strips, or more rows than
// the page holds; preview mode; and a page too large for the free memory.
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

std::unique_ptr<fb::image::Bitmap> decode(const std::string& path) {
  auto source = fb::image::ImageSource::open(path);
  return source ? source->bitmapAt(0) : nullptr;
}

bool rowIsBlack(const fb::image::Bitmap& b, std::int64_t y) {
  const std::uint8_t* row = b.row(y);
  for (std::int64_t i = 0; i < b.bytesPerRow(); ++i)
    if (row[i] != 0) return false;
  return true;
}

using TransferTest = CliFixture;

TEST_F(TransferTest, ACancelledPageIsDroppedAndTheBatchGoesOn) {
  smallPages();
  feeder({{"CancelPage", std::int64_t(2)}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan", "state"});
  EXPECT_STATUS(r, 5);  // cancelled at the source
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.bmp", "Scan_00002.bmp"}));
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["imageFilePath"].size(), 2u);
  EXPECT_EQ(state["fields"]["currentPage"], 3);
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
}

TEST_F(TransferTest, AFailedPageIsSavedWithTheRowsReceived) {
  smallPages();
  feeder({{"FailPage", std::int64_t(2)}, {"FailAfterRows", std::int64_t(100)}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan"});
  EXPECT_RAN(r);
  ASSERT_EQ(names(out_),
            (std::vector<std::string>{"Scan_00001.bmp", "Scan_00002.bmp", "Scan_00003.bmp"}));
  auto failed = decode(out_ + "/Scan_00002.bmp");
  ASSERT_TRUE(failed);
  ASSERT_EQ(failed->pixelsHigh(), 500);
  bool anyInk = false;
  for (std::int64_t y = 0; y < 100; ++y) anyInk = anyInk || !rowIsBlack(*failed, y);
  EXPECT_TRUE(anyInk);
  // Rows never delivered stay black.
  for (std::int64_t y = 100; y < 500; ++y) ASSERT_TRUE(rowIsBlack(*failed, y)) << y;
  auto whole = decode(out_ + "/Scan_00003.bmp");
  ASSERT_TRUE(whole);
  EXPECT_FALSE(rowIsBlack(*whole, 400));
}

struct OddStripCase {
  std::string name;
  fb::plist::Dictionary settings;
  const char* consoleLine;  // expected on stderr, or nullptr
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const OddStripCase& c, std::ostream* os) { *os << c.name; }
};

class OddStripTest : public CliFixture, public ::testing::WithParamInterface<OddStripCase> {};

// The pages of an odd but valid delivery are byte for byte those of a plain one.
TEST_P(OddStripTest, PagesEqualThoseOfAPlainDelivery) {
  const OddStripCase& c = GetParam();
  smallPages();
  CliRun plain = run("feederbench-cli-e2", {"folder", out_ + "/plain/Scan", "scan"});
  EXPECT_RAN(plain);
  feeder(c.settings);
  CliRun odd = run("feederbench-cli-e2", {"folder", out_ + "/odd/Scan", "scan"});
  EXPECT_RAN(odd);
  EXPECT_TRUE(odd.alerts().empty()) << odd.out;
  const auto files = names(out_ + "/plain");
  ASSERT_EQ(files.size(), 3u);
  ASSERT_EQ(names(out_ + "/odd"), files);
  for (const std::string& f : files) {
    EXPECT_EQ(fbtest::readFile(out_ + "/odd/" + f), fbtest::readFile(out_ + "/plain/" + f)) << f;
  }
  if (c.consoleLine) {
    EXPECT_NE(odd.err.find(c.consoleLine), std::string::npos) << odd.err;
  } else {
    EXPECT_EQ(odd.err.find("were not copied"), std::string::npos) << odd.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, OddStripTest,
    ::testing::Values(
        OddStripCase{"ZeroRowStrips", {{"ZeroRowStrips", true}}, nullptr},
        OddStripCase{"PaddedRows", {{"RowPadding", std::int64_t(5)}}, nullptr},
        OddStripCase{"WholePageInOneStrip", {{"RowsPerStrip", std::int64_t(0)}}, nullptr},
        // A misbehaving source: 300 rows beyond the page, dropped with one line per page.
        OddStripCase{"ExtraRows",
                     {{"ExtraRows", std::int64_t(300)}},
                     "300 rows of page 1 lay beyond the page"},
        OddStripCase{"ExtraRowsInOneStrip",
                     {{"ExtraRows", std::int64_t(7)}, {"RowsPerStrip", std::int64_t(0)}},
                     "7 rows of page 3 lay beyond the page"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TransferTest, PreviewModeWritesOnlyThePreviewPage) {
  smallPages();
  CliRun r = run("feederbench-cli-e2",
                 {"folder", out_ + "/Scan", "save", "scan", "state", "save", "scan", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  const std::string previewPage = scratch() + "/ZFB_image.bmp";
  // While previewing: one entry, the preview page in the private scratch folder.
  const auto& previewing = states[0]["fields"];
  EXPECT_EQ(previewing["mMenuFileSave"], 0);
  EXPECT_EQ(previewing["imageFilePath"], nlohmann::json::array({previewPage}));
  EXPECT_EQ(previewing["nonFileSaveImageInTempFolder"], true);
  EXPECT_EQ(previewing["currentPage"], 1);
  EXPECT_EQ(previewing["_selectedRaw"], -1);
  // Saving again: the first saved page takes the preview entry's place.
  const auto& saving = states[1]["fields"];
  EXPECT_EQ(saving["imageFilePath"],
            nlohmann::json::array(
                {out_ + "/Scan_00001.bmp", out_ + "/Scan_00002.bmp", out_ + "/Scan_00003.bmp"}));
  EXPECT_EQ(saving["nonFileSaveImageInTempFolder"], false);
  EXPECT_EQ(names(out_),
            (std::vector<std::string>{"Scan_00001.bmp", "Scan_00002.bmp", "Scan_00003.bmp"}));
  // The preview page shows the last page of the previewed batch.
  auto preview = decode(previewPage);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->pixelsWide(), 400);
}

TEST_F(TransferTest, PreviewModeListsOnePageEntry) {
  smallPages();
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "save", "scan", "state"});
  EXPECT_RAN(r);
  auto state = r.lastState();
  ASSERT_EQ(state["pages"].size(), 1u) << state["pages"].dump();
  EXPECT_EQ(state["pages"][0]["path"], scratch() + "/ZFB_image.bmp");
  EXPECT_TRUE(names(out_).empty());
}

TEST_F(TransferTest, APageLargerThanTheFreeMemoryTakesTheLowMemoryPath) {
  // A4 in colour at 4800 dpi: 6.7 GB of pixels, with 2 GiB free.
  feeder({{"XResolution", 4800.0}, {"YResolution", 4800.0}, {"PixelType", std::int64_t(2)}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_FREE_MEMORY", "2147483648"}});
  EXPECT_RAN(r);
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"ShowNoMem"}));
  EXPECT_TRUE(names(out_).empty());
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  EXPECT_EQ(state["globals"]["gHighResolutionPage"], 1);
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
  EXPECT_TRUE(state["fields"]["imageFilePath"].empty());
}

TEST_F(TransferTest, AfterALowMemoryBatchTheSourceScansAgain) {
  feeder({{"XResolution", 4800.0}, {"YResolution", 4800.0}});
  CliRun first = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan"},
                     {{"FEEDERBENCH_TEST_FREE_MEMORY", "2147483648"}});
  EXPECT_RAN(first);
  smallPages();
  CliRun second = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan"});
  EXPECT_RAN(second);
  EXPECT_EQ(names(out_).size(), 3u);
}

}  // namespace
}  // namespace e2e
