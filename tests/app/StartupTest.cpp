// Start-up with no, one and several data sources: the alert, the chooser and its
// preselection, OK, Cancel, a source that refuses to open, and the language hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/foundation/LanguageFolder.h"
#include "platform/foundation/UserInfo.h"
#include "product/EditionTable.h"
#include "support/AppFixture.h"

namespace apptest {

namespace fs = std::filesystem;
using fbtest::AppFixture;
using fbtest::kFeederBundle;
namespace {

// The program's language in these tests (Italiano, offered by edition 2) and the drivers'.
constexpr std::int64_t kProgramLanguage = 8;
// addSources gives source i the value 5 + i, so A, B and C have 5, 6 and 7, all distinct and none
// equal to the program's 8. A fourth source would get 8 and hide whether the hand-over took place.
constexpr std::int64_t kDriverLanguage = 5;

// Reads the expected text from the source tree's English resources, so rewording an alert there
// needs no change in the tests.
std::string english(const std::string& key) {
  auto folder = fb::LanguageFolder::load(FB_TEST_SOURCE_TREE "/resources/en.lproj");
  return fb::lookupText(folder, key);
}

// A test sets up sources and profile, queues the chooser's answer if there is more than one
// source, and then calls launch(). The answer has to be queued first, because the chooser runs
// inside launch().
class Startup : public AppFixture {
 protected:
  void addSources(int count) {
    for (int i = 0; i < count; ++i) {
      // The names run in step: i = 1 gives B.ds, "Feeder B" and language 6. Tests build their
      // expected names and languages from the same index.
      std::string letter(1, static_cast<char>('A' + i));
      addSource(letter + ".ds", "Feeder " + letter, "Zelvora",
                {{"Language", static_cast<std::int64_t>(kDriverLanguage + i)}});
    }
  }
  // The language is stored along with the name, so even remember("") sets the program to 8, which
  // the hand-over tests rely on.
  void remember(const std::string& scannerName) {
    writeProfile({{"ScannerName", scannerName}, {"Language", kProgramLanguage}});
  }
  // Queues what the user does in the chooser: optionally picks a row, then presses a button.
  void answerChooser(bool ok, int pickRow = -1) {
    // Runs later, inside launch(), so ok and pickRow are captured by value, and app_ is read only
    // then, when the application exists. The chooser's state is recorded before any row is picked,
    // which preserves the preselection.
    presenter().queueModalAction([this, ok, pickRow](fb::ui::Window&) {
      AppDelegate& app = *app_;
      chooserRowAtOpen_ = app.outlets._tableViewSelectSource->selectedRow();
      chooserGrid_ = app.outlets._tableViewSelectSource->gridColor();
      chooserFocus_ = app.outlets._tableViewSelectSource->focusedColumn();
      chooserRows_ = app.outlets._tableViewSelectSource->numberOfRows();
      // The default of -1 leaves the preselected row alone.
      if (pickRow >= 0) app.outlets._tableViewSelectSource->userSelectRow(pickRow);
      (ok ? app.outlets.twainSelectSourceOK : app.outlets.twainSelectSourceCancel)->press();
    });
  }

  // These start values differ from what the tests expect (rows 0 to 2, column 2, a count of 3), so
  // a chooser that never opened fails the comparisons.
  int chooserRowAtOpen_ = -2;
  int chooserFocus_ = -2;
  int chooserRows_ = -1;
  fb::ui::Color chooserGrid_;
};

TEST_F(Startup, NoSourceShowsTheWarningAndEndsWithoutSaving) {
  addSource("Foreign.ds", "Other Scanner", "Acme");  // not one of the edition's makers
  AppDelegate& app = launch();
  // ASSERT, because the next line takes a reference to the first alert.
  ASSERT_EQ(presenter().alerts().size(), 1u);
  const fb::ui::Alert& alert = presenter().alerts()[0];
  EXPECT_EQ(alert.key, "NOInstallDS");
  EXPECT_EQ(alert.title, english("szWarning"));
  EXPECT_EQ(alert.message, english("NOInstallDS"));
  EXPECT_EQ(alert.button, english("Exit"));
  EXPECT_EQ(gStartupAborted, 1);
  EXPECT_TRUE(app.isTerminated());
  EXPECT_TRUE(loop().terminated());
  EXPECT_EQ(presenter().modalSessions(), 0);
  EXPECT_FALSE(profile());                     // nothing saved
  // The source was added without a language, so 0 shows that none was written to it.
  EXPECT_EQ(sourceLanguage("Foreign.ds"), 0);  // no data-source language touched
  EXPECT_FALSE(app.outlets.feederBenchWindow->isVisible());
}

// The hand-over in numbers: A.ds starts with 5, launch() keeps that in dsOldLanguage and writes 8
// to the source, and terminate() puts the 5 back.
TEST_F(Startup, OneSourceIsTakenWithoutAskingAndItsLanguageComesBackAtTheEnd) {
  addSources(1);
  remember("");
  AppDelegate& app = launch();
  EXPECT_EQ(presenter().modalSessions(), 0);
  EXPECT_FALSE(app.isTerminated());
  EXPECT_EQ(app.catalogue.mSourceDSSelect, 0);
  EXPECT_EQ(app.profile.scannerName, "Feeder A");
  EXPECT_EQ(app.catalogue.currentProductName, "Feeder A");
  EXPECT_EQ(app.languages.dsOldLanguage, kDriverLanguage);
  EXPECT_EQ(sourceLanguage("A.ds"), kProgramLanguage);
  EXPECT_TRUE(app.outlets.feederBenchWindow->isVisible());
  EXPECT_TRUE(app.outlets.feederBenchWindow->isKeyWindow());
  EXPECT_EQ(app.outlets.feederBenchWindow->title(), "Tessaline Scan Utility");
  EXPECT_FALSE(app.outlets.showImageScrollView->hasVerticalScroller());
  EXPECT_FALSE(app.outlets.showImageScrollView->hasHorizontalScroller());
  EXPECT_TRUE(app.outlets.currentSaveFolder->isVisible());
  EXPECT_EQ(app.outlets.currentSaveFolder->stringValue(), app.profile.profileFolderName);
  // Edition 2 offers no PNG.
  EXPECT_EQ(app.outlets.feederBenchToolbar_FileFormatsCombox->numberOfItems(), 7);
  EXPECT_EQ(app.display.orgRect, app.outlets.previewView->frame());
  EXPECT_EQ(app.display.saveRect, app.display.orgRect);

  app.terminate();
  EXPECT_EQ(sourceLanguage("A.ds"), kDriverLanguage);
  auto saved = profile();
  ASSERT_TRUE(saved);
  EXPECT_EQ(fb::plist::stringFor(*saved, "ScannerName"), "Feeder A");
}

// An empty name and one that isn't listed both fall back to row 0. The chooser is confirmed
// without picking, so the remembered row must also be the one taken.
TEST_F(Startup, ChooserPreselectsTheRememberedModel) {
  struct Case {
    const char* remembered;
    int row;
  };
  const Case cases[] = {{"", 0}, {"Feeder B", 1}, {"Feeder C", 2}, {"Not Listed", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    startOver();
    addSources(3);
    remember(c.remembered);
    answerChooser(true);
    AppDelegate& app = launch();
    EXPECT_EQ(presenter().modalSessions(), 1);
    EXPECT_EQ(chooserRows_, 3);
    EXPECT_EQ(chooserRowAtOpen_, c.row);
    EXPECT_EQ(app.catalogue.mSourceDSDefault, c.row);
    EXPECT_EQ(chooserGrid_, fb::ui::Color::systemBlue());
    EXPECT_EQ(chooserFocus_, 2);
    EXPECT_FALSE(app.isTerminated());
    // Row 1 gives 'A' + 1, so "Feeder B".
    std::string chosen = std::string("Feeder ") + static_cast<char>('A' + c.row);
    EXPECT_EQ(app.profile.scannerName, chosen);
    EXPECT_EQ(app.catalogue.currentProductName, chosen);
    EXPECT_FALSE(app.outlets.twainSelectSourceWindow->isVisible());
  }
}

TEST_F(Startup, ChooserRowsShowTheProductNamesAndTheTwainRow) {
  addSources(2);
  remember("");
  std::vector<std::string> names;
  std::string protocol;
  // Capturing the locals by reference is sound because the action runs within launch(), before
  // this test returns.
  presenter().queueModalAction([&](fb::ui::Window&) {
    for (int r = 0; r < app_->outlets._tableViewSelectSource->numberOfRows(); ++r) {
      names.push_back(app_->outlets._tableViewSelectSource->preparedCell(2, r).stringValue());
    }
    protocol = app_->outlets._tableViewTWAIN->preparedCell(0, 0).stringValue();
    app_->outlets.twainSelectSourceOK->press();
  });
  launch();
  // Sorted, so the test depends on which names are listed and not on the order of the rows.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Feeder A", "Feeder B"}));
  EXPECT_EQ(protocol, "TWAIN");
}

// B is preselected and C is picked. B must get its 6 back, C must change from 7 to 8, and
// dsOldLanguage must now hold C's 7, or ending the program would restore the wrong value. A keeps
// its 5 throughout.
TEST_F(Startup, ConfirmingAnotherRowMovesTheLanguageHandOver) {
  addSources(3);
  remember("Feeder B");
  answerChooser(true, 2);
  AppDelegate& app = launch();
  ASSERT_FALSE(app.isTerminated());
  EXPECT_EQ(app.profile.scannerName, "Feeder C");
  EXPECT_EQ(app.catalogue.currentProductName, "Feeder C");
  // The preselected source has its own language back; the chosen one speaks ours.
  EXPECT_EQ(sourceLanguage("B.ds"), kDriverLanguage + 1);
  EXPECT_EQ(sourceLanguage("C.ds"), kProgramLanguage);
  EXPECT_EQ(app.languages.dsOldLanguage, kDriverLanguage + 2);
  app.terminate();
  EXPECT_EQ(sourceLanguage("A.ds"), kDriverLanguage);
  EXPECT_EQ(sourceLanguage("B.ds"), kDriverLanguage + 1);
  EXPECT_EQ(sourceLanguage("C.ds"), kDriverLanguage + 2);
}

// Confirming the row already in use must not repeat the hand-over: a second one would read the
// program's 8 from the source as its old language, and B's 6 would be lost at the end.
TEST_F(Startup, ConfirmingThePreselectedRowKeepsTheDriversLanguage) {
  addSources(2);
  remember("Feeder B");
  answerChooser(true);
  AppDelegate& app = launch();
  ASSERT_FALSE(app.isTerminated());
  EXPECT_EQ(app.languages.dsOldLanguage, kDriverLanguage + 1);
  EXPECT_EQ(sourceLanguage("B.ds"), kProgramLanguage);
  app.terminate();
  EXPECT_EQ(sourceLanguage("B.ds"), kDriverLanguage + 1);
}

// Cancel chose and changed nothing: the stored profile stays byte for byte (saving it would
// store the never-shown field's empty save folder), and the source gets its language back.
TEST_F(Startup, CancelEndsTheProgramWithStoredSettingsKeptAndLanguageRestored) {
  addSources(2);
  remember("Feeder B");
  const std::string before = fbtest::readFile(paths_.profileFile());
  answerChooser(false);
  AppDelegate& app = launch();
  EXPECT_TRUE(app.isTerminated());
  // Cancel isn't counted as an aborted start, unlike a missing source or one that refuses to open,
  // which set this to 1.
  EXPECT_EQ(gStartupAborted, 0);
  EXPECT_FALSE(app.outlets.feederBenchWindow->isVisible());
  EXPECT_EQ(sourceLanguage("B.ds"), kDriverLanguage + 1);
  EXPECT_EQ(fbtest::readFile(paths_.profileFile()), before);
  auto saved = profile();
  ASSERT_TRUE(saved);
  EXPECT_EQ(fb::plist::stringFor(*saved, "ScannerName"), "Feeder B");
}

// Covers the refusal on both paths: with one source, taken without asking, and with two, where the
// refusing one is remembered and so preselected in the chooser.
TEST_F(Startup, SourceThatRefusesToOpenEndsTheProgramUnsaved) {
  struct Case {
    int sources;
    int refusing;  // index of the source that refuses MSG_OPENDS
  };
  for (Case c : {Case{1, 0}, Case{2, 1}}) {
    SCOPED_TRACE(c.sources);
    startOver();
    addSources(c.sources);
    std::string refusing = std::string(1, static_cast<char>('A' + c.refusing)) + ".ds";
    setSourceDefaults(refusing, {{"RefuseOpen", true}});
    remember(std::string("Feeder ") + static_cast<char>('A' + c.refusing));
    std::string before = fbtest::readFile(paths_.profileFile());
    // A single source opens no chooser, so an answer queued for it would never be used.
    if (c.sources > 1) answerChooser(true);
    AppDelegate& app = launch();
    EXPECT_TRUE(app.isTerminated());
    EXPECT_EQ(gStartupAborted, 1);
    EXPECT_EQ(fbtest::readFile(paths_.profileFile()), before);  // profile not saved
    // The refusing source ends with its own language, 5 for A and 6 for B, so a failed opening
    // must not leave the program's 8 in it.
    EXPECT_EQ(sourceLanguage(refusing), kDriverLanguage + c.refusing);
    EXPECT_FALSE(app.outlets.feederBenchWindow->isVisible());
  }
}

TEST_F(Startup, FormatCodeSevenStaysSevenWithoutThePngEntry) {
  addSources(1);
  // The settings are stored per login name and scanner, so the key has to match the source's
  // product name for them to be found.
  std::string key = fb::loginName() + "/Feeder A";
  writeProfile({{"ScannerName", "Feeder A"},
                {"Language", kProgramLanguage},
                {key, fb::plist::Dictionary{{"FileFormat", 7}, {"SavePath", "/data/x/Scan"}}}});
  AppDelegate& app = launch();
  EXPECT_EQ(app.profile.profileFileformatSelect, 7);
  EXPECT_EQ(app.outlets.feederBenchToolbar_FileFormatsCombox->numberOfItems(), 7);
  // Seven entries have the indexes 0 to 6, so code 7 has no row and nothing is selected. The
  // stored code must stay 7 and not be moved to a format that is listed.
  EXPECT_EQ(app.outlets.feederBenchToolbar_FileFormatsCombox->indexOfSelectedItem(), -1);
  EXPECT_EQ(app.profile.profileFolderName, "/data/x/Scan");
  EXPECT_EQ(app.outlets.currentSaveFolder->stringValue(), "/data/x/Scan");
}

TEST_F(Startup, CatalogueMatchPicksTheFirstBundleAndNoMatchKeepsTheIndex) {
  addSource("A.ds", "Twin");
  addSource("B.ds", "Twin");
  addSource("C.ds", "Single");
  remember("Single");
  answerChooser(true);
  AppDelegate& app = launch();
  ASSERT_FALSE(app.isTerminated());
  ASSERT_EQ(app.catalogue.dsDatas.size(), 3u);
  std::int32_t single = app.catalogue.currentDSIndex;
  EXPECT_EQ(app.catalogue.dsDatas[single].dsName, "C.ds");

  // Choose the row of "Twin": the first of the two bundles in catalogue order is taken.
  int twinRow = app.CheckIdentityWithScannerName("Twin");
  // Protects the use of twinRow as an index into dsArray further down.
  ASSERT_LT(twinRow, static_cast<int>(app.catalogue.dsArray.size()));
  app.catalogue.mSourceDSSelect = twinRow;
  app.getTwiainDSInfo();
  // The order of the bundles isn't assumed. There is only one other bundle, so if entry 0 isn't a
  // "Twin", entry 1 must be the first of them.
  int firstTwin = app.catalogue.dsDatas[0].ProductName == "Twin" ? 0 : 1;
  EXPECT_EQ(app.catalogue.currentDSIndex, firstTwin);

  // A listed source whose product name no bundle has: both fields stay.
  std::strcpy(app.catalogue.dsArray[twinRow].ProductName, "Gone");
  // Both fields go back to "Single", which differs from the match found above, so a lookup that
  // wrongly changed them would show.
  app.catalogue.currentDSIndex = single;
  app.catalogue.currentProductName = "Single";
  app.getTwiainDSInfo();
  EXPECT_EQ(app.catalogue.currentDSIndex, single);
  EXPECT_EQ(app.catalogue.currentProductName, "Single");
}

}  // namespace
}  // namespace apptest
