// Save folders that cannot take the pages, through the real program: a read-only file system,
// a file where the folder should be, a missing folder that cannot be created, and a file
// system too small for a page. Only the last is a call to free space; the others end the batch
// with the one no-save alert and never claim a lack of memory. A multi-page result that could
// not be moved into place never surfaces under a later batch's name.
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "frontends/cli/SmallFileSystem.h"

namespace e2e {
namespace {

enum class Folder { ReadOnly, IsAFile, MissingUnderAFile, MissingOnReadOnly };

struct UnwritableCase {
  std::string name;
  Folder folder;
  int format;
  friend void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }
};

class UnwritableFolderTest : public CliFixture,
                             public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableFolderTest, TheBatchEndsWithTheNoSaveAlertAlone) {
  const UnwritableCase& c = GetParam();
  smallPages();
  const std::string mountPoint = tmp_.str() + "/ro";
  std::unique_ptr<SmallFileSystem> readOnly;
  std::string text;
  switch (c.folder) {
    case Folder::ReadOnly:
    case Folder::MissingOnReadOnly:
      readOnly = std::make_unique<SmallFileSystem>(mountPoint, "ro,size=16m");
      if (!readOnly->mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << readOnly->why();
      text = mountPoint + (c.folder == Folder::ReadOnly ? "/Scan" : "/missing/Scan");
      break;
    case Folder::IsAFile:
    case Folder::MissingUnderAFile:
      fs::create_directories(out_);
      fbtest::writeFile(out_ + "/file", "a file, not a folder");
      text = out_ + (c.folder == Folder::IsAFile ? "/file/Scan" : "/file/missing/Scan");
      break;
  }
  CliRun r = run("feederbench-cli-e2",
                 {"format", std::to_string(c.format), "folder", text, "scan", "state"});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  if (readOnly) {
    EXPECT_TRUE(names(mountPoint).empty());
  }
  EXPECT_EQ(fbtest::readFile(out_ + "/file"),
            c.folder == Folder::IsAFile || c.folder == Folder::MissingUnderAFile
                ? "a file, not a folder"
                : "");
  auto state = r.lastState();
  EXPECT_TRUE(state["fields"]["imageFilePath"].empty());
  EXPECT_TRUE(state["pages"].empty());
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
  // Nothing of the batch is left in the scratch folder to surface later.
  EXPECT_FALSE(fs::exists(scratch() + "/TmpImage.pdf"));
  EXPECT_FALSE(fs::exists(scratch() + "/TmpImage.tif"));
}

std::vector<UnwritableCase> unwritableCases() {
  const std::pair<const char*, Folder> folders[] = {
      {"ReadOnly", Folder::ReadOnly},
      {"IsAFile", Folder::IsAFile},
      {"MissingUnderAFile", Folder::MissingUnderAFile},
      {"MissingOnReadOnly", Folder::MissingOnReadOnly}};
  const std::pair<const char*, int> formats[] = {
      {"BMP", 0}, {"JPEG", 1}, {"PDF", 3}, {"MultiPagePDF", 4}, {"MultiPageTIFF", 6}};
  std::vector<UnwritableCase> cases;
  for (const auto& [folderName, folder] : folders)
    for (const auto& [formatName, format] : formats)
      cases.push_back({std::string(folderName) + "_" + formatName, folder, format});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableFolderTest, ::testing::ValuesIn(unwritableCases()),
                         [](const auto& info) { return info.param.name; });

struct FullCase {
  std::string name;
  int format;
  std::size_t alerts;  // one per page, or one for the multi-page file that could not be moved
  friend void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }
};

class FullFileSystemTest : public CliFixture, public ::testing::WithParamInterface<FullCase> {};

// A file system that really is too small: the disk-space alert, and nothing half written.
TEST_P(FullFileSystemTest, OnlyARealShortageAsksForSpace) {
  const FullCase& c = GetParam();
  smallPages();
  const std::string mountPoint = tmp_.str() + "/small";
  SmallFileSystem small(mountPoint, "size=4k");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << small.why();
  CliRun r = run("feederbench-cli-e2", {"format", std::to_string(c.format), "folder",
                                        mountPoint + "/Scan", "scan", "state"});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), std::vector<std::string>(c.alerts, "NoEnoughDiskSpace"));
  for (const std::string& name : names(mountPoint)) ADD_FAILURE() << "left behind: " << name;
  EXPECT_TRUE(r.lastState()["fields"]["imageFilePath"].empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, FullFileSystemTest,
                         ::testing::Values(FullCase{"BMP", 0, 3}, FullCase{"TIFF", 5, 3},
                                           FullCase{"MultiPagePDF", 4, 1}),
                         [](const auto& info) { return info.param.name; });

struct StaleCase {
  std::string name;
  std::string program;
  int format;
  friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
};

class StaleAssemblyTest : public CliFixture, public ::testing::WithParamInterface<StaleCase> {};

// The first batch's file cannot be moved into place (its folder is a file); the second batch
// saves no page at all. It must not "save" the first batch's pages under its own name.
TEST_P(StaleAssemblyTest, AFailedMoveNeverSurfacesUnderALaterBatchsName) {
  const StaleCase& c = GetParam();
  smallPages();
  fs::create_directories(out_);
  fbtest::writeFile(out_ + "/file", "a file, not a folder");
  CliRun r = run(c.program,
                 {"format", std::to_string(c.format), "folder", out_ + "/file/Scan", "scan",
                  "folder", out_ + "/Later/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "4:-2,5:-2,6:-2"}});
  EXPECT_STATUS(r, 4);  // pages not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage", "NoEnoughDiskSpace",
                                                  "NoEnoughDiskSpace", "NoEnoughDiskSpace"}));
  EXPECT_TRUE(names(out_ + "/Later").empty());
  EXPECT_FALSE(fs::exists(scratch() + "/TmpImage.pdf"));
  EXPECT_FALSE(fs::exists(scratch() + "/TmpImage.tif"));
  EXPECT_TRUE(r.lastState()["fields"]["imageFilePath"].empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, StaleAssemblyTest,
                         ::testing::Values(StaleCase{"MultiPagePDF", "feederbench-cli-e2", 4},
                                           StaleCase{"MultiPageTIFF", "feederbench-cli-e0", 6}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
