// The save-folder text through the real program: a text that is not an absolute path is taken
// under the home folder (a leading "~/" is the home folder), never under the folder the
// program was started from; Scan's own creation of a missing folder is quiet, while a text
// ending in "/" still reports its creation; a folder chosen into an empty field names that
// folder itself.
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

struct RelativeCase {
  std::string name;
  std::string text;
  std::string file;  // under the home folder
  friend void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.name; }
};

class RelativeTextTest : public CliFixture, public ::testing::WithParamInterface<RelativeCase> {};

TEST_P(RelativeTextTest, IsTakenUnderTheHomeFolder) {
  const RelativeCase& c = GetParam();
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  const std::string home = tmp_.str() + "/home";
  fs::create_directories(home);
  cwd_ = tmp_.str() + "/started-here";
  fs::create_directories(cwd_);
  CliRun r = run("feederbench-cli-e2", {"folder", c.text, "scan", "state"}, {{"HOME", home}});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  EXPECT_TRUE(fs::is_regular_file(home + "/" + c.file)) << c.file;
  EXPECT_TRUE(names(cwd_).empty());
  auto state = r.lastState();
  // The field and the stored text keep what the user typed.
  EXPECT_EQ(state["fields"]["profileFolderName"], c.text);
  EXPECT_EQ(
      state["fields"]["createFolerprofileFolderName"],
      fs::path(home + "/" + c.file).parent_path().string() + (c.text.back() == '/' ? "/" : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RelativeTextTest,
    ::testing::Values(RelativeCase{"BaseNameOnly", "Batch", "Batch_00001.bmp"},
                      RelativeCase{"RelativeFolder", "Scans/Batch", "Scans/Batch_00001.bmp"},
                      RelativeCase{"Tilde", "~/Scans/Batch", "Scans/Batch_00001.bmp"},
                      RelativeCase{"TildeFolder", "~/Scans/", "Scans/Image_00001.bmp"}),
    [](const auto& info) { return info.param.name; });

struct CreationCase {
  std::string name;
  std::string text;  // under the test's folder
  bool reported;     // "Success!" or "Error! …" on the console
  friend void PrintTo(const CreationCase& c, std::ostream* os) { *os << c.name; }
};

class FolderCreationTest : public CliFixture, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(FolderCreationTest, OnlyATextEndingInASlashReportsTheCreation) {
  const CreationCase& c = GetParam();
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  fbtest::writeFile(out_ + "/file", "a file, not a folder");
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + c.text, "scan"});
  // A folder that cannot be made saves no page: the run says so in its status.
  EXPECT_STATUS(r, c.text.rfind("/file/", 0) == 0 ? 4 : 0);
  const bool said =
      r.err.find("Success!") != std::string::npos || r.err.find("Error! ") != std::string::npos;
  EXPECT_EQ(said, c.reported) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderCreationTest,
    ::testing::Values(CreationCase{"MissingFolderIsMadeQuietly", "/new/deeper/Scan", false},
                      CreationCase{"AFailedCreationIsQuietToo", "/file/sub/Scan", false},
                      CreationCase{"TrailingSlashReports", "/named/", true}),
    [](const auto& info) { return info.param.name; });

using FolderChoiceTest = CliFixture;

TEST_F(FolderChoiceTest, AFolderChosenIntoAnEmptyFieldNamesThatFolder) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  const std::string chosen = out_ + "/Chosen";
  CliRun r = run("feederbench-cli-e2", {"folder", "", "choose-folder", chosen, "state", "scan"});
  EXPECT_RAN(r);
  EXPECT_EQ(r.lastState()["outlets"]["currentSaveFolder"]["text"], chosen + "/");
  EXPECT_EQ(names(chosen), (std::vector<std::string>{"Image_00001.bmp"}));
}

}  // namespace
}  // namespace e2e
