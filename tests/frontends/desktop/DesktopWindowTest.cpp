// The whole desktop program under a real X server (Xvfb), driven as a user drives it: the scan
// through the toolbar's button, the page list and the preview, the two display modes, the save
// toggle, the language menu and quitting; the state it ends in is the state feederbench-cli
// reaches with the same actions. Screenshots of the window are written into the build folder.

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include "DesktopFixture.h"
#include "frontends/desktop/SelectSourceDialog.h"
#include "ui/ImageView.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

using DesktopWindowTest = DesktopFixture;

TEST_F(DesktopWindowTest, ScanBrowseToggleAndChooseALanguageAsAUserDoes) {
  tree_->addFeeder();
  // Pages larger than the preview, so that actual size scrolls.
  tree_->setFeeder(kFeederBundle, {{"ImageWidth", std::int64_t(1000)},
                                   {"ImageLength", std::int64_t(1400)},
                                   {"XResolution", 120.0},
                                   {"YResolution", 120.0}});
  launchShown();
  EXPECT_EQ(main()->windowTitle().toStdString(), app().outlets.feederBenchWindow->title());
  EXPECT_EQ(main()->centralWidget()->size(), QSize(1024, 678));

  // The save folder typed into the real field.
  const std::string folder = tree_->root + "/Scans/Page";
  auto* field = main()->findChild<QLineEdit*>("currentSaveFolder");
  ASSERT_NE(field, nullptr);
  field->clear();
  QTest::keyClicks(field, QString::fromStdString(folder));
  EXPECT_EQ(app().outlets.currentSaveFolder->stringValue(), folder);

  // Scan: three pages, each reported while the batch runs, then three thumbnails. The progress
  // shows while the batch runs; a timer of the window sees it, as the window repaints.
  std::vector<std::string> progress;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    std::string now = main()->progressText().toStdString();
    if (!now.empty() && (progress.empty() || progress.back() != now)) progress.push_back(now);
  });
  watch.start(0);
  click(toolbar_id::kScan);
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return app().pageList.cellInfos.size() == 3 && app().output.mScanSetup == 0 &&
           app().outlets.feederBenchToolbar_Scan->isEnabled();
  })) << "pages: "
      << app().pageList.cellInfos.size();
  EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), 3);
  EXPECT_TRUE(fs::exists(tree_->root + "/Scans/Page_00003.bmp"));
  EXPECT_EQ(main()->pageList()->minimumHeight(), 3 * 170);
  ASSERT_TRUE(fbtest::waitUntil([&] { return main()->progressText().isEmpty(); }));
  watch.stop();
  std::vector<std::string> expected;
  for (int n = 1; n <= 3; ++n) {
    std::string line = text("en.lproj", "PagesReceived");
    line.replace(line.find("%d"), 2, std::to_string(n));
    expected.push_back(line);
  }
  EXPECT_EQ(progress, expected);

  // Every thumbnail is drawn: mostly paper inside its box, not the grey of an empty one.
  QImage list = main()->pageList()->grab().toImage();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    QRect box(main()->pageList()->width() / 2 - 20, row * 170 + 60, 40, 60);
    EXPECT_GT(whiteShare(list, box), 0.3);
  }

  // The first page in the preview, fitted, after a click on its thumbnail.
  clickRow(0);
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return app().outlets.mImageView->loadedPath() == tree_->root + "/Scans/Page_00001.bmp";
  }));
  EXPECT_EQ(app().pageList._selectedRaw, 0);
  ASSERT_TRUE(fbtest::waitUntil([&] { return !app().outlets.previewView->needsDisplay(); }));
  QImage preview = main()->preview()->grab().toImage();
  EXPECT_EQ(preview.size(), QSize(808, 678));
  // Fitted: the page is 658 points high (678 less two margins of 10) and 470 wide, its
  // top-left corner 5 points in; around it the preview's grey.
  EXPECT_GT(whiteShare(preview, QRect(60, 80, 360, 500)), 0.5);
  EXPECT_EQ(preview.pixelColor(700, 300), QColor(191, 191, 191));
  save(main(), "desktop-screenshot.png");

  // Actual size: one pixel per point, the view as large as the page, both scroll bars.
  click(toolbar_id::kActualPage);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().pageList._fitOrAcutalImage == 2; }));
  ASSERT_TRUE(fbtest::waitUntil([&] { return main()->preview()->size() == QSize(1015, 1410); }));
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return main()->previewArea()->verticalScrollBar()->isVisible() &&
           main()->previewArea()->horizontalScrollBar()->isVisible();
  }));
  EXPECT_EQ(main()->previewArea()->verticalScrollBar()->value(), 0) << "scrolled to the top";
  save(main(), "desktop-screenshot-actual.png");

  click(toolbar_id::kFitPage);
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return app().pageList._fitOrAcutalImage == 1 && main()->preview()->size() == QSize(808, 678);
  }));
  EXPECT_FALSE(main()->previewArea()->verticalScrollBar()->isVisible());

  // The save toggle collapses the page list and gives the preview the whole width, and back.
  click(toolbar_id::kSaveToggle);
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return app().output.mMenuFileSave == 0 && !main()->pageListArea()->isVisible() &&
           main()->previewArea()->width() == 1024;
  }));
  EXPECT_FALSE(main()->findChild<QLineEdit*>("currentSaveFolder")->isEnabled());
  EXPECT_FALSE(main()->findChild<QComboBox*>("feederBenchToolbar_FileFormatsCombox")->isEnabled());
  EXPECT_TRUE(toolbarButton(toolbar_id::kSaveToggle)->icon().cacheKey() != 0);
  click(toolbar_id::kSaveToggle);
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return app().output.mMenuFileSave == 1 && main()->pageListArea()->isVisible() &&
           main()->pageListArea()->width() == 215;
  }));

  // A language from the Options menu: the menus and the toolbar speak it at once.
  QAction* deutsch = menuAction({"Options", "Language", "Deutsch"});
  ASSERT_NE(deutsch, nullptr);
  deutsch->trigger();
  const std::vector<std::string> german = {app().outlets.feederBenchWindow->title(),
                                           text("de.lproj", "File"), text("de.lproj", "View"),
                                           text("de.lproj", "Window"), text("de.lproj", "Options")};
  ASSERT_TRUE(fbtest::waitUntil([&] { return menuBarTitles() == german; }));
  EXPECT_EQ(toolbarButton(toolbar_id::kScan)->text().toStdString(), text("de.lproj", "Scan"));
  EXPECT_EQ(tree_->feederLanguage(), 5) << "the data source speaks it too";
  save(main(), "desktop-screenshot-de-after-scan.png");

  // The same actions through feederbench-cli end in the same state.
  nlohmann::json desktop = comparableState(uiState(app()), tree_->root);
  Tree cli(tmp_.str() + "/cli");
  cli.addFeeder();
  cli.setFeeder(kFeederBundle, {{"ImageWidth", std::int64_t(1000)},
                                {"ImageLength", std::int64_t(1400)},
                                {"XResolution", 120.0},
                                {"YResolution", 120.0}});
  nlohmann::json headless = comparableState(
      cliState(cli, {"folder", cli.root + "/Scans/Page", "scan", "select", "0", "actual", "fit",
                     "save", "save", "language", "Deutsch", "state"}),
      cli.root);
  EXPECT_EQ(desktop, headless) << nlohmann::json::diff(headless, desktop).dump(1);

  // Quit from the application menu: the program ends and keeps the language for next time.
  QAction* quit =
      menuAction({app().outlets.feederBenchWindow->title(), app().outlets.systemQuitZFB->title()});
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  ASSERT_TRUE(fbtest::waitUntil([&] { return desktop_->terminated(); }));
  desktop_->run();  // returns at once: the program has ended
  EXPECT_FALSE(main()->isVisible());
  auto profile = fb::plist::readDictionaryFile(tree_->profile());
  ASSERT_TRUE(profile);
  EXPECT_EQ(fb::plist::integerFor(*profile, "Language"), 5);
}

TEST_F(DesktopWindowTest, TheChooserAndTheFeedersOwnSetupDialog) {
  tree_->addFeeder("A.ds", "Zelvora Virtual Feeder A");
  tree_->addFeeder("B.ds", "Zelvora Virtual Feeder B");
  // The chooser runs inside start-up: answer it from the event loop, as a user would.
  bool answered = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    fbdesk::SelectSourceDialog* chooser = desktop_ ? desktop_->selectSourceDialog() : nullptr;
    if (answered || !chooser || !chooser->isVisible()) return;
    answered = true;
    EXPECT_EQ(chooser->windowTitle().toStdString(), text("en.lproj", "SelectScannerModel"));
    fbdesk::TableWidget* table = chooser->sourcesTable();
    QTest::mouseClick(table, Qt::LeftButton, {}, table->rowRect(1).center());
    EXPECT_EQ(app().outlets._tableViewSelectSource->selectedRow(), 1);
    auto* ok = chooser->findChild<QPushButton*>("twainSelectSourceOK");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  answer.start(20);
  launchShown();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(desktop_->selectSourceDialog()->isVisible());
  EXPECT_EQ(app().profile.scannerName, "Zelvora Virtual Feeder B");

  // Setup shows the feeder's own dialog; the window takes no command meanwhile.
  click(toolbar_id::kSetup);
  QDialog* setup = nullptr;
  ASSERT_TRUE(fbtest::waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "virtualFeederSetup" && w->isVisible())
        setup = qobject_cast<QDialog*>(w);
    return setup != nullptr;
  }));
  EXPECT_FALSE(toolbarButton(toolbar_id::kScan)->isEnabled());
  save(setup, "desktop-screenshot-feeder-setup.png");

  // Its language set to Russian and OK: the program adopts the data source's new language.
  auto* language = setup->findChild<QComboBox*>("language");
  ASSERT_NE(language, nullptr);
  language->setCurrentIndex(11);
  emit language->activated(11);
  QTest::mouseClick(setup->findChild<QPushButton*>("ok"), Qt::LeftButton);
  const std::vector<std::string> russian = {
      app().outlets.feederBenchWindow->title(), text("ru.lproj", "File"), text("ru.lproj", "View"),
      text("ru.lproj", "Window"), text("ru.lproj", "Options")};
  ASSERT_TRUE(fbtest::waitUntil([&] { return menuBarTitles() == russian; }));
  EXPECT_EQ(app().profile.profileLanguage, 11);
  EXPECT_EQ(tree_->feederLanguage("B.ds"), 11);
  ASSERT_TRUE(fbtest::waitUntil([&] { return toolbarButton(toolbar_id::kScan)->isEnabled(); }));
  save(main(), "desktop-screenshot-ru.png");
}

// The feeder's dialog scans by itself: the program takes the page by file transfer and is idle
// again afterwards.
TEST_F(DesktopWindowTest, TheFeedersDialogScansByFileTransfer) {
  tree_->addFeeder();
  launchShown();
  click(toolbar_id::kSetup);
  QDialog* setup = nullptr;
  ASSERT_TRUE(fbtest::waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "virtualFeederSetup" && w->isVisible())
        setup = qobject_cast<QDialog*>(w);
    return setup != nullptr;
  }));
  auto* count = setup->findChild<QSpinBox*>("pageCount");
  ASSERT_NE(count, nullptr);
  count->setValue(1);
  QPointer<QDialog> dialog(setup);
  QTest::mouseClick(setup->findChild<QPushButton*>("scan"), Qt::LeftButton);
  const std::string page = tree_->runtime + "/feederbench-virtual/VirtualFeederPage.bmp";
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return fs::exists(page) && app().output.mScanSetup == 0 &&
           toolbarButton(toolbar_id::kScan)->isEnabled();
  }));
  EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog closed";
  auto settings = fb::plist::readDictionaryFile(tree_->feederSettings());
  ASSERT_TRUE(settings);
  EXPECT_EQ(fb::plist::integerFor(*fb::plist::dictionaryFor(*settings, "Default"), "PageCount"), 1);
}

TEST_F(DesktopWindowTest, TheFolderChooserAndTheAboutPanel) {
  tree_->addFeeder();
  std::vector<std::string> seen;
  const std::string chosen = tree_->root + "/Chosen";
  fs::create_directories(chosen);
  std::string folder = "en.lproj";
  std::string lookIn;
  launchWithObserver([&](QDialog& d) {
    seen.push_back(d.objectName().toStdString());
    auto* panel = qobject_cast<QFileDialog*>(&d);
    ASSERT_NE(panel, nullptr) << d.objectName().toStdString();
    EXPECT_EQ(panel->windowTitle().toStdString(), text(folder, "ChooseFolderTitle"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept).toStdString(),
              text(folder, "ChooseFolderButton"));
    EXPECT_EQ(panel->labelText(QFileDialog::Reject).toStdString(), text(folder, "Cancel"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->testOption(QFileDialog::ShowDirsOnly));
    lookIn = panel->labelText(QFileDialog::LookIn).toStdString();
    QTimer::singleShot(0, panel, [this, panel, chosen] {
      panel->setDirectory(QString::fromStdString(chosen));
      panel->selectFile(QString::fromStdString(chosen));
      save(panel, "desktop-screenshot-folder-chooser.png");
      QMetaObject::invokeMethod(panel, "accept");
    });
  });
  ASSERT_TRUE(fbtest::waitUntil([&] { return main()->isVisible(); }));
  auto* field = main()->findChild<QLineEdit*>("currentSaveFolder");
  field->clear();
  QTest::keyClicks(field, QString::fromStdString(tree_->root + "/x/Invoice"));
  click(toolbar_id::kFolderButton);
  ASSERT_TRUE(fbtest::waitUntil([&] { return field->text().toStdString() == chosen + "/Invoice"; }))
      << field->text().toStdString();
  EXPECT_EQ(seen, std::vector<std::string>{"openPanel"});
  const std::string englishLookIn = lookIn;

  // About: the standard panel with the edition's name, the version and the copyright line.
  QAction* about =
      menuAction({app().outlets.feederBenchWindow->title(), app().outlets.systemAbout->title()});
  ASSERT_NE(about, nullptr);
  about->trigger();
  ASSERT_TRUE(fbtest::waitUntil([&] {
    return desktop_->presenter().aboutPanel() && desktop_->presenter().aboutPanel()->isVisible();
  }));
  QDialog* panel = desktop_->presenter().aboutPanel();
  auto label = [&](const char* name) {
    auto* l = panel->findChild<QLabel*>(name);
    return l ? l->text().toStdString() : std::string("(none)");
  };
  std::string version = text("en.lproj", "VersionFormat");
  version.replace(version.find("%@"), 2, "1.0.0");
  EXPECT_EQ(label("applicationName"), "Tessaline Scan Utility");
  EXPECT_EQ(label("version"), version);
  EXPECT_NE(label("copyright").find("Tessaline"), std::string::npos);
  auto* icon = panel->findChild<QLabel*>("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->pixmap().size(), QSize(128, 128));
  save(panel, "desktop-screenshot-about.png");
  panel->close();

  // In German the chooser's own texts are German, and so are Qt's labels in it.
  menuAction({"Options", "Language", "Deutsch"})->trigger();
  ASSERT_TRUE(fbtest::waitUntil([&] { return menuBarTitles()[1] == text("de.lproj", "File"); }));
  folder = "de.lproj";
  click(toolbar_id::kFolderButton);
  ASSERT_TRUE(fbtest::waitUntil([&] { return seen.size() == 2; }));
  EXPECT_FALSE(lookIn.empty());
  EXPECT_NE(lookIn, englishLookIn) << "Qt's own label follows the interface language";
}

// Closing the window ends the program and deletes the scratch folder, but never in the middle
// of receiving a batch.
TEST_F(DesktopWindowTest, ClosingTheWindowEndsTheProgram) {
  tree_->addFeeder();
  launchShown();
  const std::string scratch = app().paths().scratchFolder;
  ASSERT_TRUE(fs::exists(scratch));
  main()->setBatchRunning(true);
  EXPECT_FALSE(main()->close());
  EXPECT_FALSE(desktop_->terminated());
  main()->setBatchRunning(false);
  main()->close();
  ASSERT_TRUE(fbtest::waitUntil([&] { return desktop_->terminated(); }));
  EXPECT_FALSE(main()->isVisible());
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(fs::exists(tree_->profile())) << "the settings were saved";
}

TEST_F(DesktopWindowTest, NoScannerShowsTheAlertAndEnds) {
  std::vector<std::pair<std::string, std::string>> shown;
  launchWithObserver([&](QDialog& d) {
    auto* box = qobject_cast<QMessageBox*>(&d);
    ASSERT_NE(box, nullptr);
    shown.emplace_back(box->windowTitle().toStdString(), box->text().toStdString());
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text().toStdString(), text("en.lproj", "Exit"));
    QTimer::singleShot(0, box, [box] { QTest::mouseClick(box->buttons()[0], Qt::LeftButton); });
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, text("en.lproj", "szWarning"));
  EXPECT_EQ(shown[0].second, text("en.lproj", "NOInstallDS"));
  EXPECT_TRUE(desktop_->terminated());
  EXPECT_FALSE(main()->isVisible());
  EXPECT_FALSE(fs::exists(tree_->profile())) << "nothing is saved";
}

}  // namespace
}  // namespace desktoptest
