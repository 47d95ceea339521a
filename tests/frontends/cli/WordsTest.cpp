// The words that drive the main window's other commands reach them through the ui model:
// the folder panel, the language menu, About, the page list, Fit and Actual, the save toggle
// and the show-in-folder option.
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using WordsTest = CliFixture;

TEST_F(WordsTest, ChooseFolderKeepsTheBaseNameAndTheScanUsesIt) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  const std::string chosen = out_ + "/Chosen";
  std::filesystem::create_directories(chosen);
  CliRun r = run("feederbench-cli-e2",
                 {"folder", out_ + "/x/Invoice", "choose-folder", chosen, "state", "scan"});
  EXPECT_RAN(r);
  auto state = r.lastState();
  EXPECT_EQ(state["outlets"]["currentSaveFolder"]["text"], chosen + "/Invoice");
  EXPECT_EQ(state["fields"]["profileFolderName"], chosen + "/Invoice");
  EXPECT_EQ(state["presenter"]["openPanels"], 1);
  EXPECT_EQ(names(chosen), (std::vector<std::string>{"Invoice_00001.bmp"}));
}

TEST_F(WordsTest, LanguageChangesTheMenus) {
  CliRun r = run("feederbench-cli-e2", {"language", "Deutsch", "state"});
  EXPECT_RAN(r);
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["profileLanguage"], 5);
  EXPECT_EQ(state["outlets"]["fileScan"]["title"], "Scannen");
  // A name the menu does not list is refused before the program starts...
  CliRun unknown = run("feederbench-cli-e2", {"language", "Klingon", "state"});
  EXPECT_STATUS(unknown, 2);
  EXPECT_NE(unknown.err.find("the languages are English"), std::string::npos) << unknown.err;
  // ...so the first run's choice was saved and stays.
  CliRun again = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(again);
  EXPECT_EQ(again.lastState()["fields"]["profileLanguage"], 5);
}

TEST_F(WordsTest, AboutShowsOnePanel) {
  CliRun r = run("feederbench-cli-e2", {"about", "state"});
  EXPECT_RAN(r);
  auto presenter = r.lastState()["presenter"];
  EXPECT_EQ(presenter["aboutPanels"].get<int>() + presenter["messageBoxes"].get<int>(), 1);
}

TEST_F(WordsTest, SelectShowsTheRowAtTheChosenSize) {
  smallPages();
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan", "select", "1", "actual",
                                        "state", "fit", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["fields"]["_selectedRaw"], 1);
  EXPECT_EQ(states[0]["fields"]["_fitOrAcutalImage"], 2);
  EXPECT_EQ(states[0]["preview"]["path"], out_ + "/Scan_00002.bmp");
  EXPECT_EQ(states[0]["pages"].size(), 3u);
  EXPECT_EQ(states[1]["fields"]["_fitOrAcutalImage"], 1);
  EXPECT_EQ(states[1]["preview"]["path"], out_ + "/Scan_00002.bmp");
}

TEST_F(WordsTest, SaveTogglesSavingAndTheControlsItGoverns) {
  CliRun r = run("feederbench-cli-e2", {"save", "format", "3", "state", "save", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["fields"]["mMenuFileSave"], 0);
  EXPECT_EQ(states[0]["outlets"]["feederBenchToolbar_FileFormatsCombox"]["enabled"], false);
  EXPECT_EQ(states[0]["outlets"]["currentSaveFolder"]["enabled"], false);
  // A disabled format list takes no choice.
  EXPECT_EQ(states[0]["fields"]["profileFileformatSelect"], 0);
  EXPECT_NE(r.err.find("the format list is disabled"), std::string::npos);
  EXPECT_EQ(states[1]["fields"]["mMenuFileSave"], 1);
  EXPECT_EQ(states[1]["outlets"]["feederBenchToolbar_FileFormatsCombox"]["enabled"], true);
}

TEST_F(WordsTest, ShowInFinderTwiceReturnsTheOption) {
  CliRun r = run("feederbench-cli-e2", {"show-in-finder", "state", "show-in-finder", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["fields"]["profileShowInFinder"], 1);
  EXPECT_EQ(states[0]["outlets"]["otherOptionItems"][0]["checked"], true);
  EXPECT_EQ(states[1]["fields"]["profileShowInFinder"], 0);
  EXPECT_EQ(states[1]["outlets"]["otherOptionItems"][0]["checked"], false);
}

}  // namespace
}  // namespace e2e
