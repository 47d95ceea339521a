// The setup dialog seam: a dialog that stays open and finishes later, as a real one does.

#include <gtest/gtest.h>

#include "sources/virtual/VirtualSource.h"
#include "support/TempDir.h"
#include "support/TwainDriver.h"

using namespace fb::virtualfeeder;

namespace {

// Keeps the host it is shown with and returns at once, so the test decides when the dialog ends by
// calling finish on that host. It counts dismissals, and with canShow off it refuses to open.
class LaterDialog final : public SetupUi {
 public:
  SetupHost* host = nullptr;
  bool canShow = true;
  int dismissed = 0;
  bool show(SetupHost& h) override {
    if (!canShow) return false;
    host = &h;
    return true;
  }
  void dismiss() override { ++dismissed; }
};

// Runs the source in this process without loading a bundle. The folder is declared before the
// source, so it outlives it.
struct Fixture final : fbtest::TwainDriver {
  fbtest::TempDir dir;
  LaterDialog* dialog = nullptr;
  std::unique_ptr<VirtualSource> source;

  Fixture() {
    auto ui = std::make_unique<LaterDialog>();
    // Ownership moves into the source below; this plain pointer stays usable as long as the source
    // lives.
    dialog = ui.get();
    std::string runtime = dir.str();
    source = std::make_unique<VirtualSource>(SourceEnvironment{
        dir.str(), [runtime](std::string* error) { return privateFolderIn(runtime, error); },
        nullptr, std::move(ui)});
    self.Id = 2;
    // Each fixture starts with an open source, that is in state 4, where disabling must bring it
    // back to.
    EXPECT_EQ(open(), TWRC_SUCCESS);
  }
  static std::optional<std::string> privateFolderIn(const std::string& dir, std::string*) {
    return dir;
  }
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override {
    return source->entry(&app, dg, dat, msg, data);
  }
};

}  // namespace

TEST(SetupSeam, ADialogThatFinishesLaterNotifiesThen) {
  struct Case {
    SetupOutcome outcome;
    TW_UINT16 message;
    int state;
  } cases[] = {{SetupOutcome::Ok, MSG_CLOSEDSOK, 5},
               {SetupOutcome::CloseRequest, MSG_CLOSEDSREQ, 5},
               {SetupOutcome::Transfer, MSG_XFERREADY, 6}};
  // Closing leaves the source enabled in state 5 until the program disables it; a transfer moves
  // it on to state 6.
  for (const auto& c : cases) {
    Fixture f;
    ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
    EXPECT_EQ(f.source->state(), 5);
    // A show that succeeds means the dialog is open, not that it is done, so nothing may be
    // announced yet.
    EXPECT_TRUE(fbtest::notifications().empty());
    ASSERT_NE(f.dialog->host, nullptr);
    f.dialog->host->finish(c.outcome);
    EXPECT_EQ(fbtest::notifiedMessages(), std::vector<TW_UINT16>{c.message});
    EXPECT_EQ(f.source->state(), c.state);
    f.dialog->host->finish(c.outcome);  // a second finish is ignored
    EXPECT_EQ(fbtest::notifications().size(), 1u);
    EXPECT_EQ(fbtest::notifications()[0].origin.Id, 2u);
    EXPECT_EQ(fbtest::notifications()[0].dest.Id, 1u);
  }
}

TEST(SetupSeam, DisablingClosesAnOpenDialogWithoutANotification) {
  Fixture f;
  ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  TW_USERINTERFACE ui{};
  EXPECT_EQ(f.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(f.dialog->dismissed, 1);
  // The test still holds the host after the dismissal, as a dialog that reports late would. The
  // finish must neither notify nor change the state.
  f.dialog->host->finish(SetupOutcome::Ok);
  EXPECT_TRUE(fbtest::notifications().empty());
  EXPECT_EQ(f.source->state(), 4);
}

TEST(SetupSeam, ADialogThatCannotShowRefusesTheEnable) {
  Fixture f;
  f.dialog->canShow = false;
  EXPECT_EQ(f.enableUiOnly(), TWRC_FAILURE);
  // The enable call returns just TWRC_FAILURE; the reason has to be fetched with a separate status
  // call.
  TW_STATUS status{};
  f.call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  EXPECT_EQ(status.ConditionCode, TWCC_OPERATIONERROR);
  EXPECT_EQ(f.source->state(), 4);
}

TEST(SetupSeam, TheDialogSeesTheSettingsAndWritesIntoTheFile) {
  Fixture f;
  // The fixture has opened the source before this file exists, so the page count of 4 seen below
  // proves that the settings are read after opening.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      f.source->settingsPath(),
      {{"Default", fb::plist::Dictionary{{"PageCount", 4}, {"Language", 1}}}, {"Keep", 1}}));
  ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  EXPECT_EQ(f.dialog->host->settings().pageCount, 4);
  EXPECT_EQ(f.dialog->host->resourcesFolder(), f.dir.str() + "/Resources");
  EXPECT_TRUE(f.dialog->host->updateSettings({{"PageCount", 2}, {"Language", 6}}));
  auto file = fb::plist::readDictionaryFile(f.source->settingsPath());
  // The two changes are merged into "Default", while "Keep" beside it survives.
  EXPECT_EQ(file, (fb::plist::Dictionary{
                      {"Default", fb::plist::Dictionary{{"PageCount", 2}, {"Language", 6}}},
                      {"Keep", 1}}));
  // A transfer from the dialog uses what the dialog wrote.
  f.dialog->host->finish(SetupOutcome::Transfer);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(f.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  // Two pages, not the four the dialog was opened with: the transfer follows the settings written
  // while it was showing.
  EXPECT_EQ(pending.Count, 2);
}
