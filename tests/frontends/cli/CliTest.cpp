// The program itself: its command line, the start-up outcomes it reports, the select-source
// window answered from the command line, the bundle found from its own path, and the ways it
// ends.
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using CliTest = CliFixture;

TEST_F(CliTest, HelpListsEveryWordAndMarksTheTestOptions) {
  CliRun r = run("feederbench-cli", {"--help"}, {}, false);
  EXPECT_RAN(r);
  for (const char* word : {"scan",
                           "setup",
                           "format N",
                           "folder TEXT",
                           "choose-folder DIR",
                           "save",
                           "fit",
                           "actual",
                           "select ROW",
                           "language NAME",
                           "show-in-finder",
                           "ocr on|off",
                           "about",
                           "state",
                           "close",
                           "quit",
                           "--choose ROW",
                           "--cancel",
                           "--root DIR",
                           "--bundle DIR",
                           "FEEDERBENCH_TEST_FREE_MEMORY",
                           "FEEDERBENCH_TEST_FREE_DISK",
                           "FEEDERBENCH_TEST_PAGE_FAULTS",
                           "Test-only"}) {
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
}

struct UsageCase {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageTest : public CliFixture, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, AUsageErrorExitsWithTwoAndStartsNothing) {
  const UsageCase& c = GetParam();
  CliRun r = run("feederbench-cli", c.args, c.env);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("feederbench-cli: "), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UsageTest,
    ::testing::Values(
        UsageCase{"UnknownWord", {"scann"}, {}}, UsageCase{"FormatWithoutNumber", {"format"}, {}},
        UsageCase{"FormatNotANumber", {"format", "x"}, {}},
        UsageCase{"SelectNotANumber", {"select", "1a"}, {}},
        UsageCase{"UnknownOption", {"--colour"}, {}},
        UsageCase{"ChooseAndCancel", {"--choose", "1", "--cancel"}, {}},
        UsageCase{"ChooseNegative", {"--choose", "-1"}, {}},
        UsageCase{"BadFreeMemory", {"state"}, {{"FEEDERBENCH_TEST_FREE_MEMORY", "lots"}}},
        UsageCase{"BadFreeDisk", {"state"}, {{"FEEDERBENCH_TEST_FREE_DISK", "12"}}},
        UsageCase{"BadPageFault", {"state"}, {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:1"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliTest, NoScannerShowsTheStartupAlertAndEndsWithThree) {
  std::filesystem::remove_all(sources_ + "/" + kFeederBundle);
  CliRun r = run("feederbench-cli-e2", {"scan", "state"});
  EXPECT_STATUS(r, 3);
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NOInstallDS"}));
  // The program ended during start-up: no action ran and nothing was saved.
  EXPECT_TRUE(r.states().empty());
  EXPECT_FALSE(std::filesystem::exists(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist"));
}

class ChooserTest : public CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    // A second copy of the feeder under another model name.
    const std::string second =
        fbtest::copyBundleInto(sources_, sources_ + "/" + kFeederBundle, "Second.ds");
    fbtest::renameSource(second, "Second Feeder");
  }
};

TEST_F(ChooserTest, OkTakesThePreselectedRow) {
  CliRun r = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(r);
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["SelectSourceCount"], 2);
  EXPECT_EQ(state["fields"]["mSourceDSSelect"], 0);
}

TEST_F(ChooserTest, ChooseTakesTheGivenRow) {
  CliRun zero = run("feederbench-cli-e2", {"--choose", "0", "state"});
  CliRun one = run("feederbench-cli-e2", {"--choose", "1", "state"});
  EXPECT_RAN(zero);
  EXPECT_RAN(one);
  EXPECT_EQ(zero.lastState()["fields"]["mSourceDSSelect"], 0);
  EXPECT_EQ(one.lastState()["fields"]["mSourceDSSelect"], 1);
  EXPECT_NE(zero.lastState()["fields"]["scannerName"], one.lastState()["fields"]["scannerName"]);
}

TEST_F(ChooserTest, CancelEndsTheProgramWithThree) {
  CliRun r = run("feederbench-cli-e2", {"--cancel", "scan", "state"});
  EXPECT_STATUS(r, 3);
  EXPECT_TRUE(r.states().empty());
  EXPECT_TRUE(names(out_).empty());
}

// Cancel at start-up chooses and changes nothing: the preselected model's remembered save
// folder, and every other stored value, survive it.
TEST_F(ChooserTest, CancelKeepsEveryStoredSetting) {
  const std::string profilePath = bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist";
  CliRun first = run("feederbench-cli-e2", {"format", "5", "folder", out_ + "/Kept", "quit"});
  EXPECT_RAN(first);
  const std::string before = fbtest::readFile(profilePath);
  ASSERT_NE(before.find(out_ + "/Kept"), std::string::npos);
  CliRun r = run("feederbench-cli-e2", {"--cancel"});
  EXPECT_STATUS(r, 3);  // the chooser cancelled
  EXPECT_EQ(fbtest::readFile(profilePath), before);
  // The next start finds the folder again.
  CliRun again = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(again);
  EXPECT_EQ(again.lastState()["outlets"]["currentSaveFolder"]["text"], out_ + "/Kept");
}

TEST_F(CliTest, TheProgramFindsItsBundleFromItsOwnPath) {
  // A copy of the program inside the test bundle, started without --bundle, writes its
  // profile into that bundle.
  const std::string copy = bundle_ + "/Contents/MACOS/feederbench-cli-e2";
  std::filesystem::copy_file(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/feederbench-cli-e2",
                             copy);
  std::string program = copy;
  std::vector<std::string> args = {"--root", root_, "folder", out_ + "/Mine", "quit"};
  CliRun r = runPath(program, args);
  EXPECT_RAN(r);
  auto profile = fb::plist::readDictionaryFile(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist");
  ASSERT_TRUE(profile);
  EXPECT_NE(
      fbtest::readFile(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist").find(out_ + "/Mine"),
      std::string::npos);
}

TEST_F(CliTest, AProgramOutsideABundleSaysSo) {
  const std::string copy = root_ + "/feederbench-cli-e2";
  std::filesystem::copy_file(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/feederbench-cli-e2",
                             copy);
  CliRun r = runPath(copy, {"--root", root_, "state"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("does not run from its bundle"), std::string::npos) << r.err;
}

TEST_F(CliTest, QuitKeepsTheScratchFolderAndClosingTheWindowDeletesIt) {
  CliRun quit = run("feederbench-cli-e2", {"quit", "state"});
  EXPECT_RAN(quit);
  // Nothing runs after the program has ended.
  EXPECT_TRUE(quit.states().empty());
  EXPECT_TRUE(std::filesystem::is_directory(scratch()));
  CliRun close = run("feederbench-cli-e2", {"close"});
  EXPECT_RAN(close);
  EXPECT_FALSE(std::filesystem::exists(scratch()));
}

TEST_F(CliTest, TheProgramQuitsAfterTheLastActionAndSavesTheProfile) {
  CliRun r = run("feederbench-cli-e2", {"format", "5", "show-in-finder"});
  EXPECT_RAN(r);
  CliRun again = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(again);
  auto fields = again.lastState()["fields"];
  EXPECT_EQ(fields["profileFileformatSelect"], 5);
  EXPECT_EQ(fields["profileShowInFinder"], 1);
}

// Settings files that are not files: a FIFO must not stall the start-up, a link to /dev/zero
// must not be read without end. Both count as missing.
TEST_F(CliTest, SettingsThatAreNotRegularFilesCountAsMissing) {
  const std::string profile = bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist";
  ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
  std::filesystem::remove(feederSettingsPath());
  std::filesystem::create_symlink("/dev/zero", feederSettingsPath());
  CliRun r = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(r);
  ASSERT_FALSE(r.states().empty());
  EXPECT_EQ(r.lastState()["fields"]["profileFileformatSelect"], 0) << "the default";
  // The profile written at the end replaces the FIFO; /dev/zero is never written through.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(profile)));
}

TEST_F(CliTest, ShowInFolderRevealsTheFolderThePagesWentTo) {
  smallPages();
  CliRun r =
      run("feederbench-cli-e2", {"show-in-finder", "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_EQ(r.lastState()["presenter"]["revealedFolders"], nlohmann::json::array({out_}));
}

}  // namespace
}  // namespace e2e
