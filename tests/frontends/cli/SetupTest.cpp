// Setup through the real program: the source's own dialog closes (either message), changes the
// source's language, or starts a transfer itself; sources that refuse to be enabled.
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

using SetupTest = CliFixture;

void expectIdle(const nlohmann::json& state) {
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  for (const char* item :
       {"feederBenchToolbar_Setup", "feederBenchToolbar_Scan", "feederBenchToolbar_FileFormat",
        "feederBenchToolbar_FolderSelect", "feederBenchToolbar_OpenDlg",
        "feederBenchToolbar_FitPage", "feederBenchToolbar_ActualPage",
        "feederBenchToolbar_FileFormatsCombox", "feederBenchToolbar_CurrentForder", "fileMenuItem",
        "subMenuItemLanguage", "subMenuItemFileOption"}) {
    EXPECT_EQ(state["outlets"][item]["enabled"], true) << item;
  }
}

class SetupCloseTest : public CliFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(SetupCloseTest, ClosingTheDialogEndsTheRunAndTheSourceScansAfterwards) {
  smallPages();
  feeder({{"SetupCloseMessage", std::string(GetParam())}});
  CliRun r =
      run("feederbench-cli-e2", {"folder", out_ + "/Scan", "setup", "state", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  expectIdle(states[0]);
  // Setup changes neither the transfer mode nor the page number.
  EXPECT_EQ(states[0]["fields"]["mNativeTransfer"], 0);
  EXPECT_EQ(states[0]["fields"]["currentMultiPage"], 0);
  expectIdle(states[1]);
  EXPECT_EQ(names(out_).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Messages, SetupCloseTest, ::testing::Values("ok", "req"));

TEST_F(SetupTest, TheLanguageChosenInTheSourcesDialogIsAdopted) {
  smallPages();
  // German is catalogue entry 5, which edition 2 offers.
  feeder({{"SetupLanguage", std::int64_t(5)}});
  CliRun r = run("feederbench-cli-e2", {"state", "setup", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["outlets"]["fileScan"]["title"], "Scan");
  EXPECT_EQ(states[1]["fields"]["profileLanguage"], 5);
  EXPECT_EQ(states[1]["outlets"]["fileScan"]["title"], "Scannen");
  EXPECT_EQ(states[1]["outlets"]["fileQuit"]["title"], "Beenden");
  expectIdle(states[1]);
}

TEST_F(SetupTest, ATransferBeforeAnyScanIsAFileTransferOfOnePage) {
  smallPages();
  feeder({{"SetupAnnouncesTransfer", true}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "setup", "state"});
  EXPECT_RAN(r);
  auto state = r.lastState();
  expectIdle(state);
  EXPECT_EQ(state["fields"]["mNativeTransfer"], 0);
  EXPECT_TRUE(state["fields"]["imageFilePath"].empty());
  EXPECT_TRUE(names(out_).empty());
  // The source wrote the page into the file it named, in its private folder.
  const std::string written = runtime_ + "/feederbench-virtual/VirtualFeederPage.bmp";
  auto page = fb::image::ImageSource::open(written);
  ASSERT_TRUE(page) << written;
  EXPECT_EQ(page->propertiesAt(0)->pixelWidth, 400);
}

TEST_F(SetupTest, TheRemainingPagesAreDiscardedAndTheModeStaysForTheNextTransfer) {
  smallPages();
  feeder({{"SetupAnnouncesTransfer", true}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "setup", "setup", "state"});
  EXPECT_RAN(r);
  expectIdle(r.lastState());
  EXPECT_EQ(r.lastState()["fields"]["mNativeTransfer"], 0);
  EXPECT_TRUE(names(out_).empty());
}

TEST_F(SetupTest, ATransferFromTheDialogAfterAScanIsAMemoryTransfer) {
  smallPages();
  feeder({{"SetupAnnouncesTransfer", true}, {"PageCount", std::int64_t(2)}});
  CliRun r = run("feederbench-cli-e2",
                 {"format", "4", "folder", out_ + "/Scan", "scan", "setup", "state"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  // Two multi-page files: the Scan's and the one the dialog started, whose first page was not
  // page number 1 but still names its file.
  ASSERT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.pdf", "Scan_00002.pdf"}));
  for (const char* file : {"Scan_00001.pdf", "Scan_00002.pdf"}) {
    auto pdf = fb::image::ImageSource::open(out_ + "/" + file);
    ASSERT_TRUE(pdf) << file;
    EXPECT_EQ(pdf->count(), 2u) << file;
  }
  auto state = r.lastState();
  expectIdle(state);
  EXPECT_EQ(state["fields"]["mNativeTransfer"], 2);
  EXPECT_EQ(state["fields"]["currentPage"], 3);
  // The page number goes on from where the Scan left it.
  EXPECT_EQ(state["fields"]["currentMultiPage"], 5);
}

struct RefusalCase {
  std::string name;
  const char* key;
  const char* word;
  // A Scan the source would not start tells a script "no scanner"; a refused dialog does not.
  int status;
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalTest : public CliFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ARefusedEnableLeavesTheToolbarEnabled) {
  const RefusalCase& c = GetParam();
  smallPages();
  feeder({{c.key, true}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", c.word, "state"});
  EXPECT_STATUS(r, c.status);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  expectIdle(r.lastState());
  EXPECT_TRUE(names(out_).empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, RefusalTest,
                         ::testing::Values(RefusalCase{"Scan", "RefuseEnable", "scan", 3},
                                           RefusalCase{"Setup", "RefuseEnableUIOnly", "setup", 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
