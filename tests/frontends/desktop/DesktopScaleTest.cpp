// The window on a scaled screen (QT_SCALE_FACTOR 1, 1.5 and 2 on a 1600 x 1000 screen, set by
// run-under-xvfb.sh from CTest): the first window fits the available screen with its menu bar,
// and the toolbar's pictures come from drawings of enough pixels. A screenshot of each scale is
// written into the build folder.

#include <QScreen>

#include "DesktopFixture.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

using DesktopScaleTest = DesktopFixture;

TEST_F(DesktopScaleTest, TheFirstWindowFitsTheScreenWithSharpPictures) {
  tree_->addFeeder();
  launchShown();
  settle();
  QScreen* screen = main()->screen();
  ASSERT_NE(screen, nullptr);
  const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                           ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                           : 1.0;
  EXPECT_DOUBLE_EQ(main()->devicePixelRatioF(), scale);
  // The screen's pixels, within the rounding of a logical size.
  EXPECT_NEAR(screen->size().width() * scale, 1600, 2);
  EXPECT_NEAR(screen->size().height() * scale, 1000, 2);
  const QRect available = screen->availableGeometry();
  ASSERT_TRUE(fbtest::waitUntil([&] { return available.contains(main()->frameGeometry()); }))
      << "window " << main()->frameGeometry().width() << "x" << main()->frameGeometry().height()
      << " on a screen of " << available.width() << "x" << available.height();
  // The menu bar is on the screen, whole.
  QMenuBar* bar = main()->menuBar();
  ASSERT_TRUE(bar->isVisible());
  const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  EXPECT_TRUE(available.contains(barOnScreen));
  for (QAction* menu : bar->actions())
    EXPECT_FALSE(bar->actionGeometry(menu).isEmpty()) << plainTitle(menu);
  // The model's content follows what the window could give it.
  EXPECT_EQ(app().outlets.feederBenchWindow->contentSize().height,
            main()->centralWidget()->height());

  // Each toolbar picture has a drawing of at least its size in device pixels.
  for (const char* id :
       {toolbar_id::kSetup, toolbar_id::kScan, toolbar_id::kSaveToggle, toolbar_id::kFolderButton,
        toolbar_id::kFitPage, toolbar_id::kActualPage}) {
    QToolButton* b = toolbarButton(id);
    ASSERT_NE(b, nullptr);
    int largest = 0;
    for (const QSize& s : b->icon().availableSizes()) largest = std::max(largest, s.width());
    EXPECT_GE(largest, static_cast<int>(std::ceil(b->iconSize().width() * scale))) << id;
  }
  const std::string name =
      "desktop-screenshot-scale-" + QString::number(scale).replace('.', '_').toStdString() + ".png";
  EXPECT_TRUE(save(main(), name));
}

}  // namespace
}  // namespace desktoptest
