// Pages that cannot be saved: a writer that produces nothing (-1) or finds the disk full (-2)
// on the second page, a disk that fills up after the first page, and the multi-page batch
// whose last page failed. Pages saved before stay; a failed page leaves no file and no entry.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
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
  // The failed page's alert ends the batch: no lack of memory is claimed for the next page.
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.jpg"}));
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["imageFilePath"], nlohmann::json::array({out_ + "/Scan_00001.jpg"}));
  // The page saved before is kept and listed.
  ASSERT_EQ(state["pages"].size(), 1u);
  EXPECT_EQ(state["pages"][0]["path"], out_ + "/Scan_00001.jpg");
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

struct MultiPageFailureCase {
  std::string name;
  int format;
  std::string file;
  friend void PrintTo(const MultiPageFailureCase& c, std::ostream* os) { *os << c.name; }
};

class MultiPageFailureTest : public CliFixture,
                             public ::testing::WithParamInterface<MultiPageFailureCase> {};

// A batch that ends with a page that cannot be saved still writes the pages it saved into its
// file, and the page list names that file, not one that does not exist.
TEST_P(MultiPageFailureTest, TheLastPageFailingKeepsThePagesSaved) {
  const MultiPageFailureCase& c = GetParam();
  smallPages();
  CliRun r = run("feederbench-cli-e2",
                 {"format", std::to_string(c.format), "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "3:-1"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  ASSERT_EQ(names(out_), (std::vector<std::string>{c.file}));
  auto merged = fb::image::ImageSource::open(out_ + "/" + c.file);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->count(), 2u);
  EXPECT_FALSE(std::filesystem::exists(scratch() + "/TmpImage.pdf"));
  EXPECT_FALSE(std::filesystem::exists(scratch() + "/TmpImage.tif"));
  auto state = r.lastState();
  const auto& listed = state["fields"]["imageFilePath"];
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& path : listed) EXPECT_TRUE(std::filesystem::exists(path.get<std::string>()));
  EXPECT_EQ(state["pages"].size(), 2u);
  // The batch used its number.
  EXPECT_EQ(state["fields"]["currentPage"], 2);
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MultiPageFailureTest,
    ::testing::Values(MultiPageFailureCase{"MultiPagePDF", 4, "Scan_00001.pdf"},
                      MultiPageFailureCase{"MultiPageTIFF", 6, "Scan_00001.tif"}),
    [](const auto& info) { return info.param.name; });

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
