// Pages that cannot be saved: a writer that produces nothing (-1) or finds the disk full (-2)
// on the second page, a disk that fills up after the first page, and the multi-page batch
// whose last page failed. Pages saved before stay; a failed page leaves no file and no entry.
#include <ostream>
#include <string>
#include <vector>

#include "e2e/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

using WriteFailureTest = CliFixture;

// The debug log's UTF-16 records, as ASCII text (enough to find the log's own words).
std::string asciiOfLog(const std::string& bytes) {
  std::string text;
  for (char c : bytes)
    if (c != '\0') text += c;
  return text;
}

TEST_F(WriteFailureTest, NothingWrittenOnTheSecondPageStopsTheBatch) {
  smallPages();
  fbtest::writeFile(root_ + "/tmp/DrvLog/Debug.conf", "DebugLevel 1\n");
  CliRun r = run("feederbench-cli-e2", {"format", "1", "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  // The failed page's alert, then the next page finds the batch stopped.
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage", "ShowNoMem"}));
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.jpg"}));
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["imageFilePath"], nlohmann::json::array({out_ + "/Scan_00001.jpg"}));
  EXPECT_EQ(state["fields"]["currentPage"], 2);
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
  const std::string log =
      asciiOfLog(fbtest::readFile(root_ + "/tmp/DrvLog/ZelvoraFeederBenchLog.txt"));
  EXPECT_NE(log.find("saveXferDatatoMedia Failed(NoImageSave)!!"), std::string::npos);
}

TEST_F(WriteFailureTest, TheSourceIsResetSoTheNextScanWorks) {
  smallPages();
  CliRun r =
      run("feederbench-cli-e2", {"format", "1", "folder", out_ + "/Scan", "scan", "scan", "state"},
          {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  // Page 1 of the first batch, then the three pages of the second.
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.jpg", "Scan_00002.jpg",
                                                   "Scan_00003.jpg", "Scan_00004.jpg"}));
  EXPECT_EQ(r.lastState()["fields"]["imageFilePath"].size(), 4u);
}

TEST_F(WriteFailureTest, ADiskFullPageIsSkippedAndTheBatchGoesOn) {
  smallPages();
  CliRun r = run("feederbench-cli-e2", {"format", "1", "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-2"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoEnoughDiskSpace"}));
  // The third page takes the number the second could not use.
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.jpg", "Scan_00002.jpg"}));
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["imageFilePath"].size(), 2u);
  EXPECT_EQ(state["fields"]["currentPage"], 3);
}

struct FullDiskCase {
  std::string name;
  int format;
  std::string first;  // the one file kept
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }
};

class FullDiskTest : public CliFixture, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, PagesSavedBeforeAreKept) {
  const FullDiskCase& c = GetParam();
  smallPages();
  // Plenty of room for the first page's check, none afterwards.
  CliRun r = run("feederbench-cli-e2",
                 {"format", std::to_string(c.format), "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_FREE_DISK", out_ + "=1000000000000,0"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoEnoughDiskSpace", "NoEnoughDiskSpace"}));
  ASSERT_EQ(names(out_), (std::vector<std::string>{c.first}));
  auto kept = fb::image::ImageSource::open(out_ + "/" + c.first);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->bitmapAt(0));
  EXPECT_EQ(r.lastState()["fields"]["imageFilePath"],
            nlohmann::json::array({out_ + "/" + c.first}));
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDiskTest,
                         ::testing::Values(FullDiskCase{"BMP", 0, "Scan_00001.bmp"},
                                           FullDiskCase{"JPEG", 1, "Scan_00001.jpg"},
                                           FullDiskCase{"TIFF", 5, "Scan_00001.tif"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WriteFailureTest, AMultiPageBatchWhoseLastPageFailedIsNotMerged) {
  smallPages();
  CliRun r = run("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "3:-1"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  EXPECT_TRUE(names(out_).empty());
  EXPECT_FALSE(std::filesystem::exists(scratch() + "/TmpImage.pdf"));
  auto state = r.lastState();
  // The batch still used its number.
  EXPECT_EQ(state["fields"]["currentPage"], 2);
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
}

TEST_F(WriteFailureTest, AMultiPageBatchWithADiskFullPageMergesTheOthers) {
  smallPages();
  CliRun r = run("feederbench-cli-e2", {"format", "6", "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-2"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoEnoughDiskSpace"}));
  ASSERT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.tif"}));
  auto merged = fb::image::ImageSource::open(out_ + "/Scan_00001.tif");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->count(), 2u);
  EXPECT_EQ(r.lastState()["fields"]["imageFilePath"].size(), 2u);
}

}  // namespace
}  // namespace e2e
