// The window's layout as a person meets it: every language a person is likely to try fits the
// toolbar and the menu bar at the default size, and a larger window gives the preview the room.
// Screenshots of each are written into the build folder.

#include <QComboBox>
#include <QLineEdit>

#include "DesktopFixture.h"
#include "ui/ImageView.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

using DesktopLayoutTest = DesktopFixture;

// The window in every language a person is likely to try: nothing cut off or pushed out of
// the toolbar or the menu bar at the default size, and a screenshot of each.
TEST_F(DesktopLayoutTest, EveryLanguageFitsTheWindow) {
  tree_->addFeeder();
  launchShown();
  struct Case {
    const char* name;
    const char* folder;
    const char* file;
  } cases[] = {{"Deutsch", "de.lproj", "de"},
               {"Русский", "ru.lproj", "ru"},
               {"한국어", "ko.lproj", "ko"},
               {"Français", "fr.lproj", "fr"},
               {"Português", "pt.lproj", "pt"},
               {"Turkish", "tr.lproj", "tr"},
               {"简体中文", "zh-Hans.lproj", "zh-Hans"},
               {"繁體中文", "zh-Hant.lproj", "zh-Hant"},
               {"Español", "es.lproj", "es"},
               {"Italiano", "it.lproj", "it"},
               {"Portuguese", "pt.lproj", "pt-PT"},
               {"English", "en.lproj", "en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAction* item = menuAction({text("en.lproj", "Options"), "Language", c.name});
    if (!item) {
      // The menus already speak the previous language: find the menus by position.
      QList<QAction*> bar = main()->menuBar()->actions();
      ASSERT_EQ(bar.size(), 5);
      QMenu* languages = bar[4]->menu()->actions()[0]->menu();
      for (QAction* a : languages->actions())
        if (plainTitle(a) == c.name) item = a;
    }
    if (std::string(c.name) == "Português") {
      ASSERT_EQ(item, nullptr) << "the edition lists Portuguese by its catalogue name";
      continue;
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(fbtest::waitUntil([&] { return menuBarTitles()[1] == text(c.folder, "File"); }));
    settle();
    EXPECT_EQ(main()->centralWidget()->size(), QSize(1024, 678));
    // Every toolbar button as wide as its label needs, none moved into the overflow menu.
    for (const char* id :
         {toolbar_id::kSetup, toolbar_id::kScan, toolbar_id::kSaveToggle, toolbar_id::kFolderButton,
          toolbar_id::kFitPage, toolbar_id::kActualPage}) {
      QToolButton* b = toolbarButton(id);
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(b->isVisible()) << id;
      EXPECT_GE(b->width(), b->sizeHint().width()) << id << " '" << b->text().toStdString() << "'";
    }
    auto* extension = main()->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(!extension || !extension->isVisible()) << "toolbar overflows";
    for (QAction* menu : main()->menuBar()->actions())
      EXPECT_FALSE(main()->menuBar()->actionGeometry(menu).isEmpty()) << menu->text().toStdString();
    auto* menuExtension = main()->menuBar()->findChild<QToolButton*>("qt_menubar_ext_button");
    EXPECT_TRUE(!menuExtension || !menuExtension->isVisible()) << "menu bar overflows";
    save(main(), std::string("desktop-screenshot-") + c.file + ".png");
  }
}

// A larger window gives the preview the room: the fitted page grows with it, actual size
// starts from the larger scroll view, and Fit Page afterwards fits into the larger area.
TEST_F(DesktopLayoutTest, TheWindowResizesSensibly) {
  tree_->addFeeder();
  tree_->setFeeder(kFeederBundle, {{"PageCount", std::int64_t(1)}});
  launchShown();
  auto* field = main()->findChild<QLineEdit*>("currentSaveFolder");
  field->clear();
  QTest::keyClicks(field, QString::fromStdString(tree_->root + "/Scans/Page"));
  click(toolbar_id::kScan);
  ASSERT_TRUE(fbtest::waitUntil(
      [&] { return app().pageList.cellInfos.size() == 1 && app().output.mScanSetup == 0; }));
  clickRow(0);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().outlets.mImageView->image() != nullptr; }));

  main()->resize(main()->size() + QSize(200, 100));
  ASSERT_TRUE(
      fbtest::waitUntil([&] { return main()->centralWidget()->size() == QSize(1224, 778); }));
  settle();
  EXPECT_EQ(main()->pageListArea()->width(), 215) << "the page list keeps its width";
  EXPECT_EQ(main()->previewArea()->size(), QSize(1008, 778));
  EXPECT_EQ(app().outlets.previewView->frame().size, (fb::graphics::Size{1008, 778}));
  EXPECT_EQ(app().display.orgRect.size, (fb::graphics::Size{1008, 778}));
  EXPECT_EQ(app().outlets.showImageScrollView->frame(), (fb::graphics::Rect(216, 0, 1008, 778)));
  // The fitted page is as high as the view less its margins: paper from near the top to near
  // the bottom of the taller view.
  QImage preview = main()->preview()->grab().toImage();
  EXPECT_EQ(preview.size(), QSize(1008, 778));
  EXPECT_GT(whiteShare(preview, QRect(30, 700, 200, 40)), 0.5) << "the page reaches down";
  save(main(), "desktop-screenshot-larger.png");

  click(toolbar_id::kActualPage);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().pageList._fitOrAcutalImage == 2; }));
  EXPECT_EQ(app().outlets.previewView->frame(), (fb::graphics::Rect(216, 0, 1008, 778)))
      << "a page smaller than the scroll view takes the scroll view's frame";
  click(toolbar_id::kFitPage);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().pageList._fitOrAcutalImage == 1; }));
  EXPECT_EQ(app().outlets.previewView->frame().size, (fb::graphics::Size{1008, 778}));
}

}  // namespace
}  // namespace desktoptest
