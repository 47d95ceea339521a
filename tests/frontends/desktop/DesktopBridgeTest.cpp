// The real window under Xvfb with the SANE bridge as its only scanner, on SANE's own test
// device in a private configuration, made slow with its read delay: the window keeps its beat
// while the device sends, and Stop or Escape ends the batch after the page being received for
// one file per page and both multi-page formats, keeping every page received. And with the
// device's sane_start held (HeldSaneStart.h), as a feeder waiting for paper holds it: the
// window keeps its beat while the scanner starts, and Stop or Escape then ends the wait with
// the program idle.

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>

#include "DesktopFixture.h"
#include "HeldSaneStart.h"
#include "platform/image/ImageSource.h"
#include "sources/sane/SaneTestDevice.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

constexpr const char* kSaneBundle = "Zelvora SANE Bridge.ds";
constexpr int kPageLimit = 8;

struct StopCase {
  const char* name;
  const char* formatKey;
  const char* extension;
  bool multiPage;
  bool byEscape;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class BridgeWindow : public DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    fs::copy(FB_TEST_SANE_BUNDLE, tree_->sources + "/" + kSaneBundle, fs::copy_options::recursive);
    // A4 grey pages at 100 dpi (1 MB) whose every 64 KiB comes 40 ms late: more than half a
    // second a page, in 16 KiB reads.
    const fb::plist::Dictionary device{{"read-delay", true},
                                       {"read-delay-duration", 40000},
                                       {"read-limit", true},
                                       {"read-limit-size", 16384}};
    const fb::plist::Dictionary defaults{{"Source", "Automatic Document Feeder"},
                                         {"Mode", "Gray"},
                                         {"Resolution", 100},
                                         {"PaperSize", "A4"},
                                         {"PageLimit", kPageLimit},
                                         {"DeviceOptions", device}};
    settings(defaults);
  }
  void TearDown() override {
    releaseSaneStart();
    DesktopFixture::TearDown();
  }

  void settings(const fb::plist::Dictionary& defaults) {
    ASSERT_TRUE(fb::plist::writeDictionaryFile(
        tree_->sources + "/" + kSaneBundle + "/Versions/A/zvscan.plist", {{"Default", defaults}}));
  }

  void start() {
    launchShown();
    main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    auto* field = main()->findChild<QLineEdit*>("currentSaveFolder");
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, QString::fromStdString(tree_->root + "/Scans/Page"));
  }
  void chooseFormat(const char* key) {
    auto* formats = main()->findChild<QComboBox*>("feederBenchToolbar_FileFormatsCombox");
    ASSERT_NE(formats, nullptr);
    const int index = formats->findText(QString::fromStdString(text("en.lproj", key)));
    ASSERT_GE(index, 0) << key;
    formats->setCurrentIndex(index);
    emit formats->activated(index);
  }
  bool idle() {
    return app().output.mScanSetup == 0 && !app().memoryBatchRunning() &&
           app().outlets.feederBenchToolbar_Scan->isEnabled();
  }
  int pagesReported() {
    std::string line = text("en.lproj", "PagesReceived");
    const std::size_t at = line.find("%d");
    for (int n = kPageLimit; n > 0; --n) {
      std::string l = line;
      l.replace(at, 2, std::to_string(n));
      if (main()->progressText().toStdString() == l) return n;
    }
    return 0;
  }
  // The program idle again after the scanner's start is let go, with `pages` pages saved and
  // listed.
  void releaseAndExpectIdleWith(std::size_t pages) {
    releaseSaneStart();
    ASSERT_TRUE(fbtest::waitUntil([&] { return idle(); }, std::chrono::seconds(60)));
    EXPECT_EQ(outputFiles().size(), pages);
    EXPECT_EQ(app().pageList.cellInfos.size(), pages);
    EXPECT_TRUE(main()->progressText().isEmpty());
  }
  std::vector<std::string> outputFiles() const {
    std::vector<std::string> names;
    const std::string folder = tree_->root + "/Scans";
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fbtest::SaneTestConfig config_;
};

class DesktopBridgeTest : public BridgeWindow, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DesktopBridgeTest, StopEndsASlowDevicesBatchAfterThePageAndTheWindowKeepsItsBeat) {
  const StopCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start());
  chooseFormat(c.formatKey);
  int beats = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
  beat.start(40);

  click(toolbar_id::kScan);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      fbtest::waitUntil([&] { return pagesReported() >= 2 || idle(); }, std::chrono::seconds(60)));
  ASSERT_FALSE(idle()) << "the batch ended by itself";
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(beats / seconds, 4.0) << beats << " beats in " << seconds << " s";
  if (c.byEscape) {
    QTest::keyClick(main(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(main()->stopButton(), Qt::LeftButton);
    save(main(), std::string("desktop-screenshot-bridge-stop-") + c.name + ".png");
  }
  ASSERT_TRUE(fbtest::waitUntil([&] { return idle(); }, std::chrono::seconds(60)));
  beat.stop();

  // The pages received: files of their own, or pages of the batch's one file.
  std::vector<std::string> files = outputFiles();
  for (const std::string& f : files) EXPECT_NE(f.find(c.extension), std::string::npos) << f;
  int received = static_cast<int>(files.size());
  if (c.multiPage) {
    ASSERT_EQ(files.size(), 1u);
    auto source = fb::image::ImageSource::open(tree_->root + "/Scans/" + files[0]);
    ASSERT_TRUE(source);
    received = static_cast<int>(source->count());
  }
  // Stopped after the page under way when Stop came: at least the two seen, fewer than all.
  EXPECT_GE(received, 2);
  EXPECT_LT(received, kPageLimit);
  EXPECT_EQ(static_cast<int>(app().pageList.cellInfos.size()), received);
  EXPECT_TRUE(main()->progressText().isEmpty());
  EXPECT_TRUE(toolbarButton(toolbar_id::kScan)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Formats, DesktopBridgeTest,
                         ::testing::Values(StopCase{"jpeg", "FormatJPEG", "jpg", false, false},
                                           StopCase{"mpdf", "FormatMPDF", "pdf", true, true},
                                           StopCase{"mtiff", "FormatMTIFF", "tif", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two quick pages once the scanner has started.
const fb::plist::Dictionary kQuickPages{{"Source", "Automatic Document Feeder"},
                                        {"Mode", "Gray"},
                                        {"Resolution", 50},
                                        {"PaperSize", "A4"},
                                        {"PageLimit", 2}};

class DesktopBridgeStartTest : public BridgeWindow {
 protected:
  // Scan, with the scanner's start held on the bridge's thread.
  void scanUntilTheStartIsHeld() {
    settings(kQuickPages);
    holdSaneStart();
    ASSERT_NO_FATAL_FAILURE(start());
    click(toolbar_id::kScan);
    ASSERT_TRUE(fbtest::waitUntil([] { return saneStartWaiting(); }, std::chrono::seconds(60)));
  }
};

TEST_F(DesktopBridgeStartTest, TheWindowKeepsItsBeatWhileTheScannerStartsThenThePagesCome) {
  int beats = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
  beat.start(40);
  ASSERT_NO_FATAL_FAILURE(scanUntilTheStartIsHeld());
  const int before = beats;
  ASSERT_TRUE(fbtest::waitUntil([&] { return beats >= before + 5; }, std::chrono::seconds(60)))
      << "the main loop is held";
  EXPECT_TRUE(saneStartWaiting()) << "the scanner is still starting";
  EXPECT_FALSE(idle());
  std::string receiving = text("en.lproj", "ReceivingPage");
  receiving.replace(receiving.find("%d"), 2, "1");
  EXPECT_EQ(main()->progressText().toStdString(), receiving);
  EXPECT_TRUE(main()->stopButton()->isEnabled());

  releaseAndExpectIdleWith(2);
  beat.stop();
}

class DesktopBridgeStopStartTest : public DesktopBridgeStartTest,
                                   public ::testing::WithParamInterface<bool> {};

TEST_P(DesktopBridgeStopStartTest, StopWhileTheScannerStartsLeavesTheProgramIdle) {
  const bool byEscape = GetParam();
  ASSERT_NO_FATAL_FAILURE(scanUntilTheStartIsHeld());
  ASSERT_TRUE(fbtest::waitUntil([&] { return main()->stopButton()->isEnabled(); }));
  if (byEscape) {
    QTest::keyClick(main(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(main()->stopButton(), Qt::LeftButton);
  }
  ASSERT_TRUE(fbtest::waitUntil([&] { return idle(); }, std::chrono::seconds(60)));
  EXPECT_FALSE(saneStartWaiting()) << "the bridge cancelled the scanner's start";
  EXPECT_FALSE(gTWAINHandler->mSourceOpen);
  EXPECT_TRUE(main()->progressText().isEmpty());
  EXPECT_TRUE(outputFiles().empty());
  EXPECT_TRUE(toolbarButton(toolbar_id::kScan)->isEnabled());

  // Nothing of the stopped Scan is left behind: the next one brings its pages.
  releaseSaneStart();
  click(toolbar_id::kScan);
  ASSERT_TRUE(fbtest::waitUntil([&] { return outputFiles().size() == 2u && idle(); },
                                std::chrono::seconds(60)));
  EXPECT_EQ(app().pageList.cellInfos.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Commands, DesktopBridgeStopStartTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Escape" : "StopButton"; });

// The feeder taking its next sheet (its start held) while the program asks whether another
// page follows: the first page is saved by then, and the question waits off the main loop.
class DesktopBridgeNextSheetTest : public BridgeWindow {
 protected:
  // Scan until the next sheet's start is held and the main loop has beaten meanwhile.
  void scanUntilTheNextSheetIsHeld(fb::plist::Dictionary defaults = kQuickPages) {
    settings(defaults);
    holdSaneStart(1);
    QObject::connect(&beat_, &QTimer::timeout, [this] { ++beats_; });
    beat_.start(40);
    ASSERT_NO_FATAL_FAILURE(start());
    click(toolbar_id::kScan);
    ASSERT_TRUE(fbtest::waitUntil([] { return saneStartWaiting(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(fbtest::waitUntil([&] { return outputFiles().size() == 1u; }))
        << "the first page is saved before the program asks for the next";
    const int before = beats_;
    ASSERT_TRUE(fbtest::waitUntil([&] { return beats_ >= before + 5; }, std::chrono::seconds(60)))
        << "the main loop is held";
    ASSERT_TRUE(saneStartWaiting()) << "the main loop was held until the next sheet gave up";
    EXPECT_EQ(pagesReported(), 1);
    EXPECT_FALSE(idle());
    EXPECT_TRUE(main()->stopButton()->isEnabled());
  }

  QTimer beat_;
  int beats_ = 0;
};

TEST_F(DesktopBridgeNextSheetTest, TheWindowKeepsItsBeatWhileTheFeederTakesTheNextSheet) {
  ASSERT_NO_FATAL_FAILURE(scanUntilTheNextSheetIsHeld());
  save(main(), "desktop-screenshot-bridge-next-sheet.png");
  // The greyed Scan takes no click meanwhile.
  QTest::mouseClick(toolbarButton(toolbar_id::kScan), Qt::LeftButton);
  releaseAndExpectIdleWith(2);
}

class DesktopBridgeNextSheetStopTest : public DesktopBridgeNextSheetTest,
                                       public ::testing::WithParamInterface<bool> {};

// Stop takes effect once the feeder has the sheet: it is given back (cancelled), the page saved
// stays saved and listed.
TEST_P(DesktopBridgeNextSheetStopTest, StopWhileTheFeederTakesTheNextSheetKeepsThePageSaved) {
  ASSERT_NO_FATAL_FAILURE(scanUntilTheNextSheetIsHeld());
  if (GetParam()) {
    QTest::keyClick(main(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(main()->stopButton(), Qt::LeftButton);
  }
  releaseAndExpectIdleWith(1);
  EXPECT_FALSE(gTWAINHandler->mSourceOpen);
  EXPECT_TRUE(toolbarButton(toolbar_id::kScan)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Commands, DesktopBridgeNextSheetStopTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Escape" : "StopButton"; });

// A next sheet the device never starts ends the batch as a device fault after "ReadTimeout",
// told in a window of the bridge (made on the window's thread), with the first page kept.
TEST_F(DesktopBridgeNextSheetTest, ANextSheetThatNeverStartsEndsTheBatchWithTheDevicesMessage) {
  fb::plist::Dictionary defaults = kQuickPages;
  defaults["ReadTimeout"] = 2;
  ASSERT_NO_FATAL_FAILURE(scanUntilTheNextSheetIsHeld(defaults));
  ASSERT_TRUE(fbtest::waitUntil([&] { return idle(); }, std::chrono::seconds(60)));
  EXPECT_EQ(outputFiles().size(), 1u);
  EXPECT_EQ(app().pageList.cellInfos.size(), 1u);
  const QString gone = QString::fromStdString(
      fb::lookupText(fb::LanguageFolder::load(tree_->sources + "/" + kSaneBundle +
                                              "/Versions/A/Resources/en.lproj"),
                     "SBDeviceGone"));
  QMessageBox* told = nullptr;
  ASSERT_TRUE(fbtest::waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == gone)
        told = box;
    return told != nullptr;
  }));
  EXPECT_EQ(told->thread(), QApplication::instance()->thread());
  told->close();
}

}  // namespace
}  // namespace desktoptest
