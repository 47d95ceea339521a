// A Scan batch inside the process: after each page the presenter's progress hook is called
// while every command stays disabled; the free-memory checks of large pages.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/MainWindowClasses.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/sysinfo/SysInfo.h"
#include "platform/twain/DataSourceManager.h"
#include "platform/ui/HeadlessPresenter.h"
#include "product/Paths.h"
#include "support/BundleTree.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"
#include "twain/TWAINHandler.h"
#include "twain/TwainInit.h"

namespace {

// The headless presenter, plus a snapshot of the controls at each progress report.
class ProgressPresenter final : public fb::ui::Presenter {
 public:
  struct Snapshot {
    int pages;
    std::int32_t mScanSetup;
    std::vector<bool> enabled;  // the controls enableToolbatItems governs, in its order
  };

  explicit ProgressPresenter(fb::ui::HeadlessPresenter& inner) : inner_(inner) {}
  void watch(AppDelegate* app) { app_ = app; }

  void batchProgress(int pagesReceived) override {
    Snapshot s{pagesReceived, app_->output.mScanSetup, {}};
    s.enabled = {app_->outlets.feederBenchToolbar_Setup->isEnabled(),
                 app_->outlets.feederBenchToolbar_Scan->isEnabled(),
                 app_->outlets.feederBenchToolbar_FileFormat->isEnabled(),
                 app_->outlets.feederBenchToolbar_FolderSelect->isEnabled(),
                 app_->outlets.feederBenchToolbar_FileFormatsCombox->isEnabled(),
                 app_->outlets.feederBenchToolbar_CurrentForder->isEnabled(),
                 app_->outlets.feederBenchToolbar_OpenDlg->isEnabled(),
                 app_->outlets.feederBenchToolbar_FitPage->isEnabled(),
                 app_->outlets.feederBenchToolbar_ActualPage->isEnabled(),
                 app_->outlets.fileMenuItem->isEnabled(),
                 app_->outlets.subMenuItemLanguage->isEnabled(),
                 app_->outlets.subMenuItemFileOption->isEnabled()};
    snapshots.push_back(s);
    if (duringBatch) duringBatch();
  }

  int runAlert(const fb::ui::Alert& a) override { return inner_.runAlert(a); }
  void runMessageBox(const std::string& m, const std::string& i) override {
    inner_.runMessageBox(m, i);
  }
  void orderFrontStandardAboutPanel(const fb::ui::AboutPanelOptions& o) override {
    inner_.orderFrontStandardAboutPanel(o);
  }
  int runModalForWindow(fb::ui::Window& w) override { return inner_.runModalForWindow(w); }
  std::optional<std::vector<std::string>> runOpenPanel(const fb::ui::OpenPanelRequest& r) override {
    return inner_.runOpenPanel(r);
  }
  bool revealInFileBrowser(const std::string& p, const std::string& r) override {
    return inner_.revealInFileBrowser(p, r);
  }
  void setCursor(const fb::ui::Cursor& c) override { inner_.setCursor(c); }
  void setApplicationIconImage(const std::string& n) override { inner_.setApplicationIconImage(n); }
  void activateIgnoringOtherApps() override { inner_.activateIgnoringOtherApps(); }
  void performApplicationCommand(const std::string& c) override {
    inner_.performApplicationCommand(c);
  }

  std::vector<Snapshot> snapshots;
  std::function<void()> duringBatch;

 private:
  fb::ui::HeadlessPresenter& inner_;
  AppDelegate* app_ = nullptr;
};

// The application on a temporary root with one virtual feeder of small pages.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fbtest::resetProcessState();
    installMainWindowClasses();
    const std::string bundle = fbtest::layOutPrivateAppBundle(root_.str());
    paths_ = Paths::under(root_.str(), bundle);
    fs::create_directories(paths_.tempFolder);
    fbtest::mergeSourceDefaults(fbtest::copyFeederInto(paths_.sourcesFolder, "Feeder.ds"),
                                {{"ImageWidth", std::int64_t(200)},
                                 {"ImageLength", std::int64_t(300)},
                                 {"XResolution", 100.0},
                                 {"YResolution", 100.0},
                                 {"RowsPerStrip", std::int64_t(50)}});

    fb::setMainRunLoop(&loop_);
    presenter_.setAlertHandler([this](const fb::ui::Alert& a) { alertKeys_.push_back(a.key); });
    app_ = std::make_unique<AppDelegate>(paths_, loop_, progress_);
    progress_.watch(app_.get());
    app_->applicationWillFinishLaunching();
    app_->applicationDidFinishLaunching();
    ASSERT_FALSE(app_->isTerminated());
    app_->outlets.currentSaveFolder->userType(root_.str() + "/out/Scan");
  }

  void TearDown() override {
    app_.reset();
    fbtest::resetProcessState();
  }

  fbtest::TempDir root_;
  Paths paths_;
  fb::HeadlessRunLoop loop_;
  fb::ui::HeadlessPresenter presenter_{loop_};
  ProgressPresenter progress_{presenter_};
  std::unique_ptr<AppDelegate> app_;
  std::vector<std::string> alertKeys_;
};

TEST_F(BatchRun, EveryPageReportsProgressWhileNoCommandCanStart) {
  app_->outlets.feederBenchToolbar_Scan->press();
  loop_.runUntilIdle();
  ASSERT_EQ(progress_.snapshots.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& s = progress_.snapshots[i];
    EXPECT_EQ(s.pages, static_cast<int>(i) + 1);
    EXPECT_EQ(s.mScanSetup, 1);
    EXPECT_EQ(s.enabled, std::vector<bool>(12, false)) << "page " << s.pages;
  }
  // The batch over, everything is enabled again.
  EXPECT_EQ(app_->output.mScanSetup, 0);
  EXPECT_TRUE(app_->outlets.feederBenchToolbar_Scan->isEnabled());
  EXPECT_TRUE(app_->outlets.feederBenchToolbar_FileFormatsCombox->isEnabled());
  EXPECT_EQ(app_->pageList.imageFilePath.size(), 3u);
}

TEST_F(BatchRun, ASourceThatStallsMidPageCannotHoldTheBatch) {
  // Page 2 stops delivering rows halfway down but keeps answering TWRC_SUCCESS.
  const std::string settings = paths_.sourcesFolder + "/Feeder.ds/Versions/A/zvscan.plist";
  auto file = fb::plist::readDictionaryFile(settings);
  ASSERT_TRUE(file);
  fb::plist::Dictionary d = *fb::plist::dictionaryFor(*file, "Default");
  d["StallPage"] = std::int64_t(2);
  (*file)["Default"] = d;
  ASSERT_TRUE(fb::plist::writeDictionaryFile(settings, *file));

  fb::ConsoleCapture console;
  app_->outlets.feederBenchToolbar_Scan->press();
  loop_.runUntilIdle();
  EXPECT_TRUE(console.contains("strips in a row without a row for page 2"));
  // The stalled page is saved with the rows it had, as a failed page is, and the batch goes on.
  EXPECT_EQ(app_->pageList.imageFilePath.size(), 3u);
  EXPECT_EQ(app_->output.mScanSetup, 0);
  EXPECT_TRUE(app_->outlets.feederBenchToolbar_Scan->isEnabled());
}

TEST_F(BatchRun, ClicksDuringTheBatchStartNothing) {
  // The user clicks Scan, Setup and the folder button while the window repaints between pages.
  progress_.duringBatch = [this] {
    app_->outlets.feederBenchToolbar_Scan->press();
    app_->outlets.feederBenchToolbar_Setup->press();
    app_->outlets.feederBenchToolbar_OpenDlg->press();
  };
  app_->outlets.feederBenchToolbar_Scan->press();
  loop_.runUntilIdle();
  EXPECT_EQ(progress_.snapshots.size(), 3u);
  EXPECT_EQ(presenter_.countCalls("openPanel"), 0);
  EXPECT_EQ(app_->pageList.imageFilePath.size(), 3u);
  EXPECT_TRUE(alertKeys_.empty());
  EXPECT_EQ(app_->output.mScanSetup, 0);
}

TEST_F(BatchRun, StopEndsTheBatchAfterThePageReceivedAndTheSourceTakesTheNextOne) {
  fb::ConsoleCapture console;
  // Stop comes while the first page is reported: the pending pages go back to the source.
  progress_.duringBatch = [this] {
    if (progress_.snapshots.size() == 1) app_->stopBatch();
  };
  app_->outlets.feederBenchToolbar_Scan->press();
  loop_.runUntilIdle();
  EXPECT_EQ(progress_.snapshots.size(), 1u);
  EXPECT_EQ(app_->pageList.imageFilePath.size(), 1u);
  EXPECT_TRUE(console.contains("Stop; the batch ends after the page being received"));
  EXPECT_TRUE(alertKeys_.empty());
  EXPECT_FALSE(app_->memoryBatchRunning());
  EXPECT_EQ(app_->output.mScanSetup, 0);
  EXPECT_TRUE(app_->outlets.feederBenchToolbar_Scan->isEnabled());

  // The source was reset and closed properly: the next batch brings all of its pages.
  progress_.duringBatch = nullptr;
  app_->stopBatch();  // nothing runs: nothing to stop
  app_->outlets.feederBenchToolbar_Scan->press();
  loop_.runUntilIdle();
  EXPECT_EQ(app_->pageList.imageFilePath.size(), 4u);
  EXPECT_NE(app_->pageList.imageFilePath.back().find("Scan_00004."), std::string::npos);
}

TEST_F(BatchRun, StopBeforeTheFirstPageClosesTheSourceAndItsLateNoticeIsDropped) {
  // Stop while a Scan waits for its first page: before the manager has delivered the page's
  // notice, or after the callback, while its handling waits on the loop.
  struct Case {
    const char* name;
    bool delivered;  // the loop ran the manager's delivery (and the callback) before Stop
  } cases[] = {{"before the delivery", false}, {"before the handling", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fb::ConsoleCapture console;
    const std::size_t pages = app_->pageList.imageFilePath.size();
    app_->outlets.feederBenchToolbar_Scan->press();
    if (c.delivered) loop_.advance(kCallbackDelay / 2);
    EXPECT_TRUE(app_->awaitingSource());
    EXPECT_FALSE(app_->outlets.feederBenchToolbar_Scan->isEnabled());
    app_->stopBatch();
    EXPECT_TRUE(console.contains("Stop before the first page; the source is closed"));
    EXPECT_FALSE(gTWAINHandler->mSourceOpen);
    EXPECT_EQ(app_->output.mScanSetup, 0);
    EXPECT_TRUE(app_->outlets.feederBenchToolbar_Scan->isEnabled());
    EXPECT_FALSE(app_->awaitingSource());
    // The source's notice, on its way when Stop came, starts no batch.
    loop_.runUntilIdle();
    EXPECT_TRUE(progress_.snapshots.empty());
    EXPECT_FALSE(app_->memoryBatchRunning());
    EXPECT_EQ(app_->pageList.imageFilePath.size(), pages);
    EXPECT_TRUE(alertKeys_.empty());
    EXPECT_EQ(app_->output.mScanSetup, 0);
  }
  // The page went back to the source: the next Scan brings all three.
  app_->outlets.feederBenchToolbar_Scan->press();
  loop_.runUntilIdle();
  EXPECT_EQ(progress_.snapshots.size(), 3u);
  EXPECT_EQ(app_->pageList.imageFilePath.size(), 3u);
  // The user's Stop is no refusal of the source.
  EXPECT_EQ(app_->output.mScansRefusedAtSource, 0);
}

TEST_F(BatchRun, ASourceThatAsksToBeClosedBeforeItsFirstPageRefusedTheScan) {
  // As a source does that finds no scanner or an empty feeder once it was enabled.
  app_->outlets.feederBenchToolbar_Scan->press();
  EXPECT_TRUE(app_->awaitingSource());
  TWAINCallback(nullptr, nullptr, DG_CONTROL, DAT_NULL, MSG_CLOSEDSREQ, nullptr);
  loop_.runUntilIdle();
  EXPECT_EQ(app_->output.mScansRefusedAtSource, 1);
  EXPECT_FALSE(gTWAINHandler->mSourceOpen);
  EXPECT_FALSE(app_->awaitingSource());
  EXPECT_EQ(app_->output.mScanSetup, 0);
  EXPECT_TRUE(app_->outlets.feederBenchToolbar_Scan->isEnabled());
  EXPECT_TRUE(app_->pageList.imageFilePath.empty());
}

struct MemoryCase {
  std::string name;
  std::optional<std::uint64_t> freeBytes;  // nullopt: the statistics cannot be read
  bool low;
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }
};

class MemoryCheck : public BatchRun, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryCheck, LowFreeMemoryFlagsThePageAndAlertsOncePerScan) {
  const MemoryCase& c = GetParam();
  fb::sysinfo::ScopedFreeMemory memory([&] { return c.freeBytes; });
  EXPECT_EQ(app_->get_free_memory(), c.freeBytes.value_or(0));
  gMemoryLow = false;
  gNoDisplayAlertState = 0;
  alertKeys_.clear();
  app_->checkmemoryEnough();
  EXPECT_EQ(gMemoryLow, c.low);
  EXPECT_EQ(alertKeys_,
            c.low ? std::vector<std::string>{"NoDisplayImage"} : std::vector<std::string>{});
  // Once per Scan: a second low page sets the flag again but shows nothing more.
  gMemoryLow = false;
  app_->checkmemoryEnough();
  EXPECT_EQ(gMemoryLow, c.low);
  EXPECT_EQ(alertKeys_.size(), c.low ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryCheck,
                         ::testing::Values(MemoryCase{"SixGiB", 6ull << 30, false},
                                           MemoryCase{"Exactly512MiB", 536870912ull, false},
                                           MemoryCase{"OneByteLess", 536870911ull, true},
                                           MemoryCase{"Unreadable", std::nullopt, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
