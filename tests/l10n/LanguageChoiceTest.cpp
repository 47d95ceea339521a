// The interface language at start-up and the user's choice from the language menu; built once
// per edition object it is linked with (edition 2 offers 11 languages and keeps positions).

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/PropertyList.h"
#include "product/BuildEdition.h"
#include "support/AppFixture.h"

namespace {

using fb::plist::Dictionary;
using fb::ui::kOnState;

// Drives an application object through its language menu, start-up detection and loading mode, and
// checks the numbers, widget texts and data-source settings that come out. The fixture writes a
// small string table for each catalogue row, with the display name inside every value, so a text
// such as "Scan in Deutsch" tells which folder it was read from. Tests that need the built menus
// call start(); those that call setFirstUILanguage() themselves, or only read the log, stop at
// construct(). Where editions differ, the expected values branch on isEdition2().
bool isEdition2() {
  return buildEditionCode() == 2;
}

class LanguageChoice : public fbtest::AppFixture {
 protected:
  LanguageChoice() : AppFixture(Tables::none) {}
  std::string dsFile;

  void SetUp() override {
    AppFixture::SetUp();
    // The tables have to be on disk before construct(), which already goes through the language
    // folders and logs them.
    for (const auto& row : l10n::languageCatalogue()) {
      std::string name(row.displayName);
      installLanguage(std::string(row.folder), {{"Scan", "Scan in " + name},
                                                {"Language", "Language of " + name},
                                                {"FitPage", "Fit in " + name},
                                                {"SelectScannerModel", "Select in " + name},
                                                {"ScannerModel", "Model in " + name},
                                                {"OK", "OK in " + name},
                                                {"Cancel", "Cancel in " + name}});
    }
  }
  // construct() comes first because addDataSource() writes into the catalogue of the application
  // object. A failed ASSERT in here leaves start() only; the calling test goes on.
  void start() {
    construct();
    dsFile = addDataSource();
    // Resolution is there as a bystander: a language change has to rewrite Language and leave the
    // 300 alone.
    ASSERT_TRUE(fb::plist::writeDictionaryFile(
        dsFile, {{"Default", Dictionary{{"Language", 0}, {"Resolution", 300}}}}));
    app_->initialApplicationUserInterface();
  }
  // Looked up afresh on every call, because choosing a language replaces this submenu. Don't keep
  // the reference across activate().
  fb::ui::Menu& languageMenu() {
    return *app_->outlets.fileMenuLanguage->itemAtIndex(0)->submenu();
  }
  // Finding an item by display name works because the tables installed here have no entries for
  // display names, so the titles stay untranslated.
  fb::ui::MenuItem* languageItem(const std::string& name) {
    return languageMenu().itemWithTitle(name);
  }
  // Returns -1 when the file, its Default dictionary or the Language entry is missing, so that
  // none of these can pass for language 0, English.
  std::int64_t dsLanguage() {
    auto root = fb::plist::readDictionaryFile(dsFile);
    const Dictionary* d = root ? fb::plist::dictionaryFor(*root, "Default") : nullptr;
    return d ? fb::plist::integerFor(*d, "Language").value_or(-1) : -1;
  }
  std::vector<std::string> checkedNames() {
    std::vector<std::string> on;
    for (const auto& item : languageMenu().items())
      if (item->state() == kOnState) on.push_back(item->title());
    return on;
  }
};

TEST_F(LanguageChoice, AvailableListFollowsTheEdition) {
  start();
  std::vector<std::string> names;
  for (const auto& r : app_->languages.availableLanguage) names.push_back(r.displayName);
  if (isEdition2()) {
    EXPECT_EQ(names, (std::vector<std::string>{"English", "繁體中文", "简体中文", "한국어",
                                               "Deutsch", "Français", "Español", "Italiano",
                                               "Русский", "Portuguese", "Turkish"}));
  } else {
    // For the other editions the length and one sample position stand for the whole list.
    ASSERT_EQ(names.size(), 27u);
    EXPECT_EQ(names[21], "Norsk");
  }
  EXPECT_EQ(app_->languages.availableCount, static_cast<std::int32_t>(names.size()));
}

TEST_F(LanguageChoice, ChoosingItalianoAppliesItEverywhere) {
  start();
  // Both positions start from 0, so in edition 2 the expected 7 can only have been written by the
  // choice itself.
  app_->profile.supportLanguageProfileLanguage = 0;
  app_->languages.supportLanguageCurrentLanguage = 0;
  fb::ui::MenuItem* italiano = languageItem("Italiano");
  ASSERT_NE(italiano, nullptr);
  italiano->activate();

  EXPECT_EQ(app_->profile.profileLanguage, 8);
  EXPECT_EQ(app_->languages.currentLanguage, 8);
  // Italiano has catalogue index 8. Edition 2 skips index 3, so its list runs 0, 1, 2, 4, 5, 6, 7,
  // 8 and Italiano stands at place 7, counted from 0.
  std::int32_t expectedPosition = isEdition2() ? 7 : 0;  // positions only with a list
  EXPECT_EQ(app_->profile.supportLanguageProfileLanguage, expectedPosition);
  EXPECT_EQ(app_->languages.supportLanguageCurrentLanguage, expectedPosition);
  EXPECT_EQ(app_->outlets.feederBenchToolbar_Scan->label(), "Scan in Italiano");
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FitPage->toolTip(), "Fit in Italiano");
  EXPECT_EQ(app_->outlets.fileMenuLanguage->numberOfItems(), 2);
  EXPECT_EQ(app_->outlets.fileMenuLanguage->itemAtIndex(0)->title(), "Language of Italiano");
  EXPECT_EQ(checkedNames(), std::vector<std::string>{"Italiano"});
  EXPECT_EQ(AppDelegate::localizedText(gAlertLangBundle, "Scan"), "Scan in Italiano");
  // The data source speaks it too, and keeps its other settings.
  EXPECT_EQ(dsLanguage(), 8);
  auto root = fb::plist::readDictionaryFile(dsFile);
  EXPECT_EQ(fb::plist::integerFor(*fb::plist::dictionaryFor(*root, "Default"), "Resolution"), 300);
}

TEST_F(LanguageChoice, ChoosingTheCheckedLanguageAgainRebuildsAndRewrites) {
  start();
  languageItem("Deutsch")->activate();
  ASSERT_EQ(dsLanguage(), 5);
  // The driver was switched meanwhile; the menu's items are about to be replaced.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(dsFile, {{"Default", Dictionary{{"Language", 2}}}}));
  // Held, so that the rebuilt menu cannot take the old one's address.
  std::shared_ptr<fb::ui::Menu> oldMenu =
      app_->outlets.fileMenuLanguage->itemAtIndex(0)->submenuPtr();
  // Choosing the same language would give the same label anyway; this foreign text shows whether
  // the toolbar is really written again.
  app_->outlets.feederBenchToolbar_Scan->setLabel("changed by hand");

  languageItem("Deutsch")->activate();
  EXPECT_NE(&languageMenu(), oldMenu.get());
  EXPECT_EQ(checkedNames(), std::vector<std::string>{"Deutsch"});
  EXPECT_EQ(app_->outlets.feederBenchToolbar_Scan->label(), "Scan in Deutsch");
  EXPECT_EQ(dsLanguage(), 5);
}

TEST_F(LanguageChoice, MissingFolderChangesTheNumbersButNotTheLabels) {
  start();
  languageItem("Deutsch")->activate();
  // The folder goes away after the menu was built, so Français can still be chosen although its
  // table is gone. Deutsch was chosen before to leave a recognisable label on the toolbar.
  std::filesystem::remove_all(resources() + "/fr.lproj");
  languageItem("Français")->activate();
  EXPECT_EQ(app_->profile.profileLanguage, 6);
  EXPECT_EQ(app_->outlets.feederBenchToolbar_Scan->label(), "Scan in Deutsch");
  // The Options menu and the tips are rebuilt without a folder: their keys show.
  EXPECT_EQ(app_->outlets.fileMenuLanguage->itemAtIndex(0)->title(), "Language");
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FitPage->toolTip(), "FitPage");
  EXPECT_EQ(checkedNames(), std::vector<std::string>{"Français"});
  EXPECT_EQ(dsLanguage(), 6);
}

// The catalogue index expected for one locale, once for edition 2 and once for the editions that
// offer more languages.
struct DetectionCase {
  const char* locale;
  std::int32_t edition2;
  std::int32_t otherEditions;
};

class Detection : public LanguageChoice, public testing::WithParamInterface<DetectionCase> {};

TEST_P(Detection, FirstPreferredLanguageRestrictedByTheEdition) {
  // Replaces the fixture's en_US until the end of the test, then puts it back. It must be set
  // before the detection call below.
  fbtest::ScopedEnv env("LANGUAGE", GetParam().locale);
  construct();
  // Clears what construct() may have left, so that a result other than 0 comes from the call under
  // test.
  app_->languages.currentOSLanguage = 0;
  std::int32_t expected = isEdition2() ? GetParam().edition2 : GetParam().otherEditions;
  EXPECT_EQ(app_->setFirstUILanguage(2), expected);
  EXPECT_EQ(app_->languages.currentOSLanguage, expected);
}

// Edition 2 turns a detected language that is not on its list into 0. The regional variant counts,
// not the language family: fr_CA is 18 and becomes 0 although Français (6) is on offer, and pt_BR
// is 10 and becomes 0 although Portuguese (12) is.
INSTANTIATE_TEST_SUITE_P(Locales, Detection,
                         testing::Values(DetectionCase{"ja_JP.UTF-8", 0, 3},
                                         DetectionCase{"de_DE", 5, 5},
                                         DetectionCase{"pt_BR", 0, 10},
                                         DetectionCase{"zh_TW", 1, 1},
                                         DetectionCase{"fr_CA", 0, 18}));

TEST_F(LanguageChoice, NoMatchingPrefixKeepsTheDetectedLanguage) {
  fbtest::ScopedEnv env("LANGUAGE", "nb_NO");
  construct();
  // A value other than 0, so that falling back to English would show up as a failure.
  app_->languages.currentOSLanguage = 4;
  EXPECT_EQ(app_->setFirstUILanguage(2), 4);
}

TEST_F(LanguageChoice, LoadingModeGivesTheSelectSourceWindowItsTexts) {
  construct();
  // The two numbers differ on purpose: the window texts must follow the profile's 5 (Deutsch),
  // while the return value is the untouched 7.
  app_->profile.profileLanguage = 5;
  app_->languages.currentOSLanguage = 7;
  EXPECT_EQ(app_->setFirstUILanguage(1), 7);  // no detection
  EXPECT_EQ(app_->outlets.twainSelectSourceWindow->title(), "Select in Deutsch");
  EXPECT_EQ(app_->outlets.twainSelectSourceScannerType->stringValue(), "Model in Deutsch");
  EXPECT_EQ(app_->outlets.twainSelectSourceOK->title(), "OK in Deutsch");
  EXPECT_EQ(app_->outlets.twainSelectSourceCancel->title(), "Cancel in Deutsch");
  EXPECT_EQ(AppDelegate::localizedText(app_->languages.osLangBundle, "Scan"), "Scan in Deutsch");

  // A language whose folder is missing leaves the start-up folder as it was.
  std::filesystem::remove_all(resources() + "/it.lproj");
  app_->profile.profileLanguage = 8;
  app_->setFirstUILanguage(1);
  EXPECT_EQ(AppDelegate::localizedText(app_->languages.osLangBundle, "Scan"), "Scan in Deutsch");
}

TEST_F(LanguageChoice, AvailableListIsLogged) {
  // Both the log level and the capture have to be in place before construct(), because the lines
  // are written while the application object is being made.
  enableDebugLog();
  fb::ConsoleCapture console;
  construct();
  EXPECT_TRUE(console.contains("Language resource Path : " + resources() + "/en.lproj"));
  EXPECT_TRUE(console.contains("Language Data : 8, it.lproj, Italiano"));
}

}  // namespace
