// The window's words of feederbench-cli run as a child process on a temporary root: select,
// fit, actual, save, choose-folder and show-in-finder act through the ui model, and "state"
// reports the page list and the preview.
#include <gtest/gtest.h>

#include "frontends/cli/CliFixture.h"

namespace {

using nlohmann::json;

// Each test makes a single run of the program: it passes a list of words, and every "state" among
// them yields one JSON snapshot. The snapshots come back in the order of those words, so states[n]
// shows the window after all the words up to the n-th "state", counted from 0. The tests check how
// many arrived before indexing into them.
class WindowWords : public e2e::CliFixture {
 protected:
  // Puts the folder and scan words in front of `words`, so the caller's words act on a page list
  // that is already filled. The checks here don't stop the test, so a failed run can still return
  // too few states; callers assert the size first.
  std::vector<json> scanThenRun(const std::vector<std::string>& words) {
    smallPages();
    std::vector<std::string> all = {"folder", out_ + "/Scan", "scan"};
    all.insert(all.end(), words.begin(), words.end());
    e2e::CliRun r = run("feederbench-cli", all);
    EXPECT_RAN(r);
    EXPECT_TRUE(r.alerts().empty()) << r.out;
    return r.states();
  }
  // JSON numbers compare by value, so these doubles match a frame reported in integers.
  static json frame(double x, double y, double w, double h) { return json::array({x, y, w, h}); }
};

TEST_F(WindowWords, SelectFitAndActualShowTheChosenPage) {
  auto states = scanThenRun({"select", "1", "state", "actual", "state", "fit", "state"});
  ASSERT_EQ(states.size(), 3u);
  // "select" counts from 0 while the file names count from 1: select 1 is the page in Scan_00002.
  const std::string second = out_ + "/Scan_00002.bmp";

  const json& pages = states[0]["pages"];
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i]["caption"], "Scan_0000" + std::to_string(i + 1));
    EXPECT_EQ(pages[i]["imageIndex"], 0);
    EXPECT_EQ(pages[i]["shown"], true);
  }
  EXPECT_EQ(states[0]["outlets"]["_tableViewMain"]["rows"], 3);
  EXPECT_EQ(states[0]["fields"]["_selectedRaw"], 1);

  // Fitted into the laid-out preview frame.
  EXPECT_EQ(states[0]["preview"]["mode"], 1);
  EXPECT_EQ(states[0]["preview"]["path"], second);
  EXPECT_EQ(states[0]["preview"]["loaded"], true);
  EXPECT_EQ(states[0]["preview"]["pixels"], json::array({400, 500}));
  EXPECT_EQ(states[0]["preview"]["frame"], frame(0, 0, 808, 678));

  // Actual size: a 400 × 500 page fits, so the preview takes the scroll view's frame.
  EXPECT_EQ(states[1]["preview"]["mode"], 2);
  EXPECT_EQ(states[1]["fields"]["_fitOrAcutalImage"], 2);
  EXPECT_EQ(states[1]["preview"]["frame"], states[1]["outlets"]["showImageScrollView"]["frame"]);
  EXPECT_EQ(states[1]["preview"]["path"], second);

  // Going back to fit must restore the very frame seen before "actual".
  EXPECT_EQ(states[2]["preview"]["mode"], 1);
  EXPECT_EQ(states[2]["preview"]["frame"], frame(0, 0, 808, 678));
}

TEST_F(WindowWords, SaveTogglesIntoPreviewOnlyAndBack) {
  // The scan put in front runs with saving on; the first "save" then turns it off, so only the
  // second scan runs without saving.
  auto states = scanThenRun({"save", "state", "scan", "state", "save", "state"});
  ASSERT_EQ(states.size(), 3u);
  const json& off = states[0];
  EXPECT_EQ(off["fields"]["mMenuFileSave"], 0);
  EXPECT_EQ(off["outlets"]["fileSave"]["checked"], false);
  EXPECT_EQ(off["outlets"]["currentSaveFolder"]["enabled"], false);
  EXPECT_EQ(off["outlets"]["feederBenchToolbar_FileFormatsCombox"]["enabled"], false);
  // Only the image's file name is pinned; the path before it may vary.
  EXPECT_NE(off["outlets"]["feederBenchToolbar_FileFormat"]["image"].get<std::string>().find(
                "CollapsePagesPanel_PushDown.png"),
            std::string::npos);
  // With saving off the preview is 1024 wide instead of 808, at the same height.
  EXPECT_EQ(off["preview"]["frame"], frame(0, 0, 1024, 678));
  EXPECT_EQ(off["outlets"]["_tableViewMain"]["rows"], 2);

  // A scan with saving off shows its pages through the hidden preview page.
  const json& previewed = states[1];
  EXPECT_EQ(previewed["fields"]["nonFileSaveImageInTempFolder"], true);
  EXPECT_EQ(previewed["pages"].back()["path"], scratch() + "/ZFB_image.bmp");
  EXPECT_EQ(previewed["pages"].back()["shown"], false);
  EXPECT_EQ(previewed["preview"]["path"], scratch() + "/ZFB_image.bmp");
  EXPECT_EQ(previewed["preview"]["loaded"], true);
  // Still the three files of the first scan: the second added none to the save folder.
  EXPECT_EQ(names(out_).size(), 3u);

  const json& on = states[2];
  EXPECT_EQ(on["fields"]["mMenuFileSave"], 1);
  EXPECT_EQ(on["outlets"]["fileSave"]["checked"], true);
  EXPECT_EQ(on["outlets"]["currentSaveFolder"]["enabled"], true);
  EXPECT_EQ(on["preview"]["frame"], frame(0, 0, 808, 678));
}

TEST_F(WindowWords, ChooseFolderAndShowInFinder) {
  const std::string chosen = tmp_.str() + "/Chosen";
  e2e::CliRun r =
      run("feederbench-cli", {"folder", out_ + "/Invoice", "choose-folder", chosen, "state",
                              "show-in-finder", "state", "show-in-finder", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 3u);
  // The chosen folder replaces the parent, and the last part, "Invoice", is kept.
  EXPECT_EQ(states[0]["outlets"]["currentSaveFolder"]["text"], chosen + "/Invoice");
  EXPECT_EQ(states[0]["fields"]["profileFolderName"], chosen + "/Invoice");
  EXPECT_EQ(states[0]["presenter"]["openPanels"], 1);
  // The starting value is read from the run, not assumed. If it is 0, the next two states must
  // give 1 and 0; if it is 1, they must give 0 and 1.
  const int first = states[0]["fields"]["profileShowInFinder"];
  EXPECT_EQ(states[1]["fields"]["profileShowInFinder"], 1 - first);
  EXPECT_EQ(states[1]["outlets"]["otherOptionItems"][0]["checked"], first == 0);
  EXPECT_EQ(states[2]["fields"]["profileShowInFinder"], first);
  EXPECT_EQ(states[2]["outlets"]["otherOptionItems"][0]["checked"], first == 1);
}

}  // namespace
