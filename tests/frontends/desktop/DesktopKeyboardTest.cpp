// The window from the keyboard alone: every command has its shortcut and every menu and item
// its mnemonic in every language, a shortcut of a disabled command does nothing, and Tab
// reaches every control of the toolbar. Right to left in Arabic.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "DesktopFixture.h"
#include "l10n/LanguageCatalogue.h"
#include "ui/ImageView.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

using DesktopKeyboardTest = DesktopFixture;

QDialog* visibleTopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Every shown action of a menu and of its submenus, with its menu.
void collect(QMenu* menu, std::vector<std::pair<QMenu*, QList<QAction*>>>& out) {
  QList<QAction*> items;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    items.push_back(a);
    if (a->menu()) collect(a->menu(), out);
  }
  out.emplace_back(menu, items);
}

class KeyboardFixture : public DesktopFixture {
 protected:
  void start() {
    tree_->addFeeder();
    launchShown();
    main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    auto* field = main()->findChild<QLineEdit*>("currentSaveFolder");
    field->setText(QString::fromStdString(tree_->root + "/Scans/Page"));
    app().outlets.currentSaveFolder->setStringValue(tree_->root + "/Scans/Page");
  }
  void press(QKeySequence key) {
    ASSERT_EQ(key.count(), 1);
    QTest::keyClick(main(), key[0].key(), key[0].keyboardModifiers());
  }
  bool idleWith(std::size_t pages) {
    return fbtest::waitUntil([&] {
      return app().pageList.cellInfos.size() == pages && app().output.mScanSetup == 0 &&
             app().outlets.feederBenchToolbar_Scan->isEnabled();
    });
  }
};

TEST_F(KeyboardFixture, EveryCommandHasItsShortcutShownInItsMenu) {
  start();
  // The save toggle is File > Save, or View's twin of the button where File has no Save.
  const bool fileHasSave = app().outlets.fileSave->menu() != nullptr;
  struct Case {
    std::vector<std::string> item;
    const char* name;
    QKeySequence key;
  } shown[] = {
      {{"File", "Scan"}, "fileScan", QKeySequence(Qt::CTRL | Qt::Key_Return)},
      {{"File", "Choose Folder…"}, "fileChooseFolder", QKeySequence(QKeySequence::Open)},
      {{"File", "Quit"}, "fileQuit", QKeySequence(QKeySequence::Quit)},
      {{"View", "Fit Page"}, "viewFitPage", QKeySequence(Qt::CTRL | Qt::Key_9)},
      {{"View", "Actual Size"}, "viewActualPage", QKeySequence(Qt::CTRL | Qt::Key_0)},
      {{fileHasSave ? "File" : "View", "Save"},
       fileHasSave ? "fileSave" : "viewSaveToggle",
       QKeySequence(QKeySequence::Save)},
  };
  for (const Case& c : shown) {
    QAction* a = menuAction(c.item);
    ASSERT_NE(a, nullptr) << c.item[1];
    EXPECT_EQ(a->objectName().toStdString(), c.name);
    EXPECT_TRUE(a->isVisible()) << c.name;
    EXPECT_EQ(a->shortcut(), c.key) << c.name;
  }
  QAction* setup = menuAction({"File", "Setup"});
  ASSERT_NE(setup, nullptr);
  EXPECT_FALSE(setup->shortcut().isEmpty());

  // One key, one command: no two actions of the window share a shortcut.
  std::vector<std::pair<QMenu*, QList<QAction*>>> menus;
  for (QAction* top : main()->menuBar()->actions()) collect(top->menu(), menus);
  std::map<QString, std::string> owners;
  for (const auto& [menu, items] : menus)
    for (QAction* a : items)
      for (const QKeySequence& k : a->shortcuts())
        EXPECT_TRUE(owners.emplace(k.toString(), plainTitle(a)).second)
            << k.toString().toStdString() << " on " << plainTitle(a) << " and "
            << owners[k.toString()];

  // Scan: the three pages; Ctrl+S: preview only; Ctrl+0 and Ctrl+9: the two display modes.
  press(QKeySequence(Qt::CTRL | Qt::Key_Return));
  ASSERT_TRUE(idleWith(3));
  EXPECT_TRUE(fs::exists(tree_->root + "/Scans/Page_00003.bmp"));
  clickRow(0);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().outlets.mImageView->image() != nullptr; }));
  press(QKeySequence(Qt::CTRL | Qt::Key_0));
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().pageList._fitOrAcutalImage == 2; }));
  press(QKeySequence(Qt::CTRL | Qt::Key_9));
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().pageList._fitOrAcutalImage == 1; }));
  press(QKeySequence::Save);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().output.mMenuFileSave == 0; }));
  press(QKeySequence::Save);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().output.mMenuFileSave == 1; }));

  // The folder chooser opens where the save-folder text points.
  std::string chooserAt;
  desktop_->presenter().setDialogObserver([&](QDialog& d) {
    if (auto* chooser = qobject_cast<QFileDialog*>(&d))
      chooserAt = chooser->directory().absolutePath().toStdString();
    QTimer::singleShot(0, &d, [&d] { d.reject(); });
  });
  press(QKeySequence::Open);
  ASSERT_TRUE(fbtest::waitUntil([&] { return !chooserAt.empty(); }));
  EXPECT_EQ(chooserAt, tree_->root + "/Scans");

  // Setup: the feeder's dialog, with its buttons in the platform's order.
  press(setup->shortcut());
  QDialog* dialog = nullptr;
  ASSERT_TRUE(fbtest::waitUntil([&] { return (dialog = visibleTopLevel("virtualFeederSetup")); }));
  EXPECT_NE(dialog->findChild<QDialogButtonBox*>(), nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().output.mScanSetup == 0; }));
  main()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main()));

  // Quit.
  press(QKeySequence::Quit);
  ASSERT_TRUE(fbtest::waitUntil([&] { return desktop_->terminated(); }));
}

TEST_F(KeyboardFixture, ShortcutsOfDisabledCommandsDoNothing) {
  start();
  // While a scan or setup runs, the program disables these very controls.
  app().enableToolbatItems(false);
  settle();
  for (const char* name : {"fileScan", "viewFitPage", "viewActualPage", "fileChooseFolder"}) {
    QAction* a = main()->menuBar()->findChild<QAction*>(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_FALSE(a->isEnabled()) << name << " is inside a disabled menu or follows its button";
  }
  desktop_->presenter().setDialogObserver([](QDialog& d) {
    ADD_FAILURE() << "a disabled command opened " << d.objectName().toStdString();
    QTimer::singleShot(0, &d, [&d] { d.reject(); });
  });
  for (QKeySequence key :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(QKeySequence::Open),
        QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(QKeySequence::Quit)})
    press(key);
  QTest::qWait(300);
  EXPECT_FALSE(desktop_->terminated());
  EXPECT_EQ(app().pageList.cellInfos.size(), 0u);
  EXPECT_EQ(app().pageList._fitOrAcutalImage, 1);
  EXPECT_FALSE(fs::exists(tree_->root + "/Scans"));

  app().enableToolbatItems(true);
  settle();
  press(QKeySequence(Qt::CTRL | Qt::Key_Return));
  EXPECT_TRUE(idleWith(3)) << "enabled again, the same key scans";
}

// Alt with the menu's letter opens it; the item's letter chooses the item.
TEST_F(KeyboardFixture, MnemonicsOpenMenusAndChooseItems) {
  start();
  QAction* file = menuAction({"File"});
  ASSERT_NE(file, nullptr);
  const QKeySequence alt = QKeySequence::mnemonic(file->text());
  ASSERT_FALSE(alt.isEmpty()) << file->text().toStdString();
  QTest::keyClick(main(), alt[0].key(), Qt::AltModifier);
  ASSERT_TRUE(fbtest::waitUntil([&] { return QApplication::activePopupWidget() == file->menu(); }));
  QAction* scan = menuAction({"File", "Scan"});
  const QKeySequence letter = QKeySequence::mnemonic(scan->text());
  ASSERT_FALSE(letter.isEmpty());
  QTest::keyClick(file->menu(), letter[0].key());
  EXPECT_TRUE(idleWith(3)) << "the mnemonic of Scan scans";
}

// In every language each menu and item shows a mnemonic, and no two items of a menu share one
// (the 27 languages of the language list share their 26 letters, and cycle as Qt does); in
// every script but Chinese, Japanese and Korean the letter is one of the title's own.
TEST_F(KeyboardFixture, EveryMenuAndItemHasAMnemonicInEveryLanguage) {
  start();
  for (const auto& row : l10n::languageCatalogue()) {
    const std::string name(row.displayName);
    SCOPED_TRACE(name);
    QMenu* options = main()->menuBar()->actions()[4]->menu();
    QAction* choice = nullptr;
    for (QAction* a : options->actions()[0]->menu()->actions())
      if (plainTitle(a) == name) choice = a;
    if (!choice) continue;  // not offered by this edition
    choice->trigger();
    const std::string folder = std::string(row.folder);
    ASSERT_TRUE(fbtest::waitUntil([&] { return menuBarTitles()[1] == text(folder, "File"); }));
    settle();
    std::vector<std::pair<QMenu*, QList<QAction*>>> menus;
    QList<QAction*> bar;
    for (QAction* top : main()->menuBar()->actions()) {
      bar.push_back(top);
      collect(top->menu(), menus);
    }
    menus.emplace_back(nullptr, bar);
    QMenu* languageMenu = main()->menuBar()->actions()[4]->menu()->actions()[0]->menu();
    for (const auto& [menu, items] : menus) {
      std::set<int> letters;
      const bool languages = menu == languageMenu;
      for (QAction* a : items) {
        QKeySequence m = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(m.isEmpty()) << a->text().toStdString();
        if (!languages && folder != "ja.lproj" && folder != "ko.lproj" &&
            folder.rfind("zh-", 0) != 0) {
          EXPECT_FALSE(a->text().contains(" (&")) << a->text().toStdString();
        }
        if (!m.isEmpty() && !languages) {
          EXPECT_TRUE(letters.insert(m[0].toCombined()).second)
              << a->text().toStdString() << " shares its mnemonic in "
              << (menu ? plainTitle(menu->menuAction()) : std::string("the menu bar"));
        }
      }
    }
  }
}

// Tab walks through every control of the toolbar.
TEST_F(KeyboardFixture, TabReachesEveryControlOfTheToolbar) {
  start();
  main()->findChild<QLineEdit*>("currentSaveFolder")->setFocus();
  std::set<std::string> reached;
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget())
      if (!w->objectName().isEmpty()) {
        reached.insert(w->objectName().toStdString());
        break;
      }
  }
  for (const char* name :
       {"feederBenchToolbar_Setup", "feederBenchToolbar_Scan", "feederBenchToolbar_FileFormat",
        "feederBenchToolbar_OpenDlg", "feederBenchToolbar_FileFormatsCombox", "currentSaveFolder",
        "feederBenchToolbar_FitPage", "feederBenchToolbar_ActualPage"})
    EXPECT_TRUE(reached.count(name)) << name;

  // Space presses the focused button.
  QToolButton* scan = toolbarButton(toolbar_id::kScan);
  scan->setFocus();
  QTest::keyClick(scan, Qt::Key_Space);
  EXPECT_TRUE(idleWith(3));
}

// Arabic, chosen in the scanner's Setup (which offers every language, whatever the edition's
// menu lists): in an edition that offers Arabic the window, the menus and the feeder's Setup
// dialog mirror; an edition that does not offer it keeps its language, left to right, as its
// language menu says.
TEST_F(KeyboardFixture, ArabicMirrorsTheWindowAndTheSetupDialog) {
  start();
  click(toolbar_id::kSetup);
  QDialog* first = nullptr;
  ASSERT_TRUE(fbtest::waitUntil([&] { return (first = visibleTopLevel("virtualFeederSetup")); }));
  auto* language = first->findChild<QComboBox*>("language");
  ASSERT_NE(language, nullptr);
  language->setCurrentIndex(26);
  emit language->activated(26);
  QTest::mouseClick(first->findChild<QPushButton*>("ok"), Qt::LeftButton);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().output.mScanSetup == 0; }));
  settle();
  bool arabicOffered = false;
  for (const auto& offered : app().languages.availableLanguage)
    if (offered.langID == 26) arabicOffered = true;
  if (!arabicOffered) {
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_NE(menuBarTitles()[1], text("ar.lproj", "File"));
    return;
  }
  ASSERT_TRUE(fbtest::waitUntil([&] { return menuBarTitles()[1] == text("ar.lproj", "File"); }));
  settle();
  EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(main()->isRightToLeft());
  // The menu bar starts at the right, the toolbar's first button too.
  QMenuBar* bar = main()->menuBar();
  EXPECT_GT(bar->actionGeometry(bar->actions()[0]).left(), bar->width() / 2);
  QToolButton* setup = toolbarButton(toolbar_id::kSetup);
  EXPECT_GT(setup->mapTo(main(), QPoint(0, 0)).x(), main()->width() / 2);
  EXPECT_GT(main()->pageListArea()->mapTo(main(), QPoint(0, 0)).x(),
            main()->previewArea()->mapTo(main(), QPoint(0, 0)).x())
      << "the page list moves to the right of the preview";
  save(main(), "desktop-screenshot-ar.png");

  click(toolbar_id::kSetup);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(fbtest::waitUntil([&] { return (dialog = visibleTopLevel("virtualFeederSetup")); }));
  EXPECT_TRUE(dialog->isRightToLeft());
  save(dialog, "desktop-screenshot-ar-feeder-setup.png");
  QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().output.mScanSetup == 0; }));

  QAction* english =
      menuAction({text("ar.lproj", "Options"), text("ar.lproj", "Language"), "English"});
  ASSERT_NE(english, nullptr);
  english->trigger();
  ASSERT_TRUE(
      fbtest::waitUntil([&] { return QApplication::layoutDirection() == Qt::LeftToRight; }));
}

}  // namespace
}  // namespace desktoptest
