// A batch in the real window under Xvfb, with a slow feeder ("StripDelayMs"): the window goes on
// answering while the pages come (a timer of the main loop keeps its beat, a click on the
// greyed Scan button and Ctrl+Q are dropped, not kept for later), and the progress window's
// Stop button and Escape end the batch after the page being received, for one file per page
// and for both multi-page formats, with every page received kept and listed.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>

#include "DesktopFixture.h"
#include "platform/image/ImageSource.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

class DesktopBatchTest : public DesktopFixture {
 protected:
  // A feeder of `pages` small colour pages whose strips take `stripDelayMs` each.
  void startWithSlowFeeder(int pages, int stripDelayMs) {
    tree_->addFeeder();
    tree_->setFeeder(kFeederBundle, {{"PageCount", std::int64_t(pages)},
                                     {"RowsPerStrip", std::int64_t(70)},
                                     {"StripDelayMs", std::int64_t(stripDelayMs)}});
    launchShown();
    main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    auto* field = main()->findChild<QLineEdit*>("currentSaveFolder");
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, QString::fromStdString(folder()));
  }
  std::string folder() const { return tree_->root + "/Scans/Page"; }
  std::string outputFolder() const { return tree_->root + "/Scans"; }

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
           app().outlets.feederBenchToolbar_Scan->isEnabled() && toolbarButton(toolbar_id::kScan) &&
           toolbarButton(toolbar_id::kScan)->isEnabled();
  }
  std::vector<std::string> outputFiles() const {
    std::vector<std::string> names;
    if (!fs::exists(outputFolder())) return names;
    for (const auto& entry : fs::directory_iterator(outputFolder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string receivedLine(int pages) {
    std::string line = text("en.lproj", "PagesReceived");
    line.replace(line.find("%d"), 2, std::to_string(pages));
    return line;
  }
  // The pages the progress window last reported (0 before the first).
  int pagesReported() {
    for (int n = 20; n > 0; --n)
      if (main()->progressText().toStdString() == receivedLine(n)) return n;
    return 0;
  }
};

TEST_F(DesktopBatchTest, TheWindowAnswersDuringASlowBatchAndDropsInputOnDisabledItems) {
  // Three pages of eight strips of 60 ms: about 1.5 seconds of batch.
  startWithSlowFeeder(3, 60);
  int beats = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
  beat.start(40);

  click(toolbar_id::kScan);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().memoryBatchRunning(); }));
  EXPECT_FALSE(main()->progressText().isEmpty());
  QPushButton* stop = main()->stopButton();
  ASSERT_NE(stop, nullptr);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(stop->text().toStdString(), text("en.lproj", "StopBatch"));

  // The greyed Scan button clicked and Quit's key pressed while the first page arrives.
  QToolButton* scan = toolbarButton(toolbar_id::kScan);
  ASSERT_FALSE(scan->isEnabled());
  QTest::mouseClick(scan, Qt::LeftButton);
  QTest::keyClick(main(), Qt::Key_Q, Qt::ControlModifier);
  save(main(), "desktop-screenshot-batch-running.png");

  ASSERT_TRUE(fbtest::waitUntil([&] { return idle() && app().pageList.cellInfos.size() == 3; }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  beat.stop();
  // A generous bound: a window that froze for the batch would see one or two beats.
  EXPECT_GE(beats / seconds, 4.0) << beats << " beats in " << seconds << " s";

  // Nothing was replayed: no second batch, and the program runs on.
  QTest::qWait(800);
  EXPECT_FALSE(desktop_->terminated());
  EXPECT_EQ(outputFiles(),
            (std::vector<std::string>{"Page_00001.bmp", "Page_00002.bmp", "Page_00003.bmp"}));
  EXPECT_EQ(app().pageList.cellInfos.size(), 3u);
  EXPECT_TRUE(main()->progressText().isEmpty());
}

struct StopCase {
  const char* name;
  const char* formatKey;
  const char* extension;
  bool multiPage;
  bool byEscape;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopStopTest : public DesktopBatchTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DesktopStopTest, StopEndsTheBatchAfterThePageBeingReceivedAndKeepsThePages) {
  const StopCase& c = GetParam();
  constexpr int kPages = 8;
  startWithSlowFeeder(kPages, 25);
  chooseFormat(c.formatKey);

  click(toolbar_id::kScan);
  ASSERT_TRUE(fbtest::waitUntil([&] { return pagesReported() >= 2; }));
  if (c.byEscape) {
    QTest::keyClick(main(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(main()->stopButton(), Qt::LeftButton);
  }
  if (!c.byEscape) save(main(), std::string("desktop-screenshot-stop-") + c.name + ".png");
  ASSERT_TRUE(fbtest::waitUntil([&] { return idle(); }));

  // The pages received: files of their own, or pages of the batch's one file.
  std::vector<std::string> files = outputFiles();
  for (const std::string& f : files) EXPECT_NE(f.find(c.extension), std::string::npos) << f;
  int received = static_cast<int>(files.size());
  if (c.multiPage) {
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], std::string("Page_00001.") + c.extension);
    auto source = fb::image::ImageSource::open(outputFolder() + "/" + files[0]);
    ASSERT_TRUE(source);
    received = static_cast<int>(source->count());
  }
  // Stopped after the page under way when Stop came: at least the two seen, fewer than all.
  EXPECT_GE(received, 2);
  EXPECT_LT(received, kPages);
  EXPECT_EQ(static_cast<int>(app().pageList.cellInfos.size()), received);
  // Idle again: the toolbar takes the next batch, which runs to the end.
  EXPECT_TRUE(main()->progressText().isEmpty());
  EXPECT_FALSE(main()->stopButton()->isVisible());
  click(toolbar_id::kScan);
  ASSERT_TRUE(fbtest::waitUntil(
      [&] {
        return idle() && static_cast<int>(app().pageList.cellInfos.size()) == received + kPages;
      },
      std::chrono::seconds(40)));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DesktopStopTest,
    ::testing::Values(StopCase{"jpeg", "FormatJPEG", "jpg", false, false},
                      StopCase{"jpeg_escape", "FormatJPEG", "jpg", false, true},
                      StopCase{"mpdf", "FormatMPDF", "pdf", true, false},
                      StopCase{"mpdf_escape", "FormatMPDF", "pdf", true, true},
                      StopCase{"mtiff", "FormatMTIFF", "tif", true, false},
                      StopCase{"mtiff_escape", "FormatMTIFF", "tif", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktoptest
