// Menu and toolbar texts and the Options menu; built once per edition object it is linked
// with (editions 2 and 3 leave the save texts alone).

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "l10n/LanguageCatalogue.h"
#include "product/BuildEdition.h"
#include "product/EditionTable.h"
#include "support/AppFixture.h"

namespace {

using fb::ui::kOffState;
using fb::ui::kOnState;

// Checks which table key feeds each menu title, toolbar label and tool tip, and how the Options
// menu with its language and option submenus is built. Most tests install the language folders,
// construct the application, set the profile's language and then call
// initialApplicationUserInterface(), the step that fills in the texts; a change to the profile or
// to a table has to come before that call. The remaining tests cover a missing folder, a language
// number outside the catalogue and check marks at positions that don't exist. Expected values
// depend on the edition code in three places: the save texts, the About, Hide and Quit keys, and
// the position of a language in the menu.
bool editionKeepsSaveTexts() {
  return buildEditionCode() == 2 || buildEditionCode() == 3;
}

// The menu keys of the edition linked in, written out here rather than read from the table.
struct MenuKeys {
  const char* about;
  const char* hide;
  const char* quit;
};
// A new edition needs its own case here and its three keys in kGerman, since the title test looks
// the expected texts up there.
MenuKeys menuKeysOfThisEdition() {
  switch (buildEditionCode()) {
    case 1:
      return {"AboutZFB", "HideZFB", "QuitZFB"};
    case 2:
      return {"AboutTessaline", "HideTessaline", "QuitTessaline"};
    case 3:
      return {"AboutNuvreth", "HideNuvreth", "QuitNuvreth"};
    default:
      ADD_FAILURE() << "no keys written for edition " << buildEditionCode();
      return {};
  }
}

// Holds the About, Hide and Quit keys of all three editions, so one table serves every build.
// FitPage and LabelFitPage have different values, which lets a test tell a tool tip from a label.
// Deutsch maps to itself, so its menu title equals its display name.
const std::map<std::string, std::string> kGerman = {
    {"Setup", "Einrichten"},
    {"Scan", "Scannen"},
    {"FileFormat", "Dateiformat"},
    {"LabelFitPage", "Einpassen"},
    {"LabelFolder", "Ordner"},
    {"FormatMPDF", "Mehrseitiges PDF"},
    {"File", "Ablage"},
    {"Save", "Sichern"},
    {"Quit", "Beenden"},
    {"Window", "Fenster"},
    {"Minimize", "Im Dock ablegen"},
    {"Options", "Optionen"},
    {"HideOthers", "Andere ausblenden"},
    {"ShowAll", "Alle einblenden"},
    {"FitPage", "Seite einpassen"},
    {"ActualPage", "Originalgröße"},
    {"Language", "Sprache"},
    {"Others", "Weitere Optionen"},
    {"ShowInFinder", "Ordner nach dem Scannen zeigen"},
    {"SearchablePDF", "Durchsuchbares PDF"},
    {"AboutZFB", "Über ZFB"},
    {"HideZFB", "ZFB ausblenden"},
    {"QuitZFB", "ZFB beenden"},
    {"AboutTessaline", "Über Tessaline"},
    {"HideTessaline", "Tessaline ausblenden"},
    {"QuitTessaline", "Tessaline beenden"},
    {"AboutNuvreth", "Über Nuvreth"},
    {"HideNuvreth", "Nuvreth ausblenden"},
    {"QuitNuvreth", "Nuvreth beenden"},
    {"Deutsch", "Deutsch"}};

class MenuTexts : public fbtest::AppFixture {
 protected:
  MenuTexts() : AppFixture(Tables::none) {}
  // Every folder of the catalogue is installed (the edition's languages must all be), German
  // with a real table, the rest empty.
  void installAll() {
    for (const auto& row : l10n::languageCatalogue())
      installLanguage(std::string(row.folder),
                      row.index == 5 ? kGerman : std::map<std::string, std::string>{});
  }
  // The position of a language in the menu: its index, or its place in edition 2's list.
  static int positionOf(int language) {
    // German, index 5, is at position 5 in most editions. In edition 2 the list begins 00, 01, 02,
    // 04, 05, so it is at position 4.
    if (buildEditionCode() != 2) return language;
    return l10n::positionInList("00,01,02,04,05,06,07,08,11,12,25", language, -1);
  }
  // Gtest's ASSERT macros work only in functions that return void, so the checks here are EXPECTs,
  // which report and go on.
  fb::ui::Menu& languageMenu() {
    fb::ui::MenuItem* item = app_->outlets.fileMenuLanguage->itemAtIndex(0);
    EXPECT_NE(item, nullptr);
    EXPECT_NE(item->submenu(), nullptr);
    return *item->submenu();
  }
  // Collects every checked position rather than the first, so that a second mark left behind by
  // mistake fails the comparison.
  std::vector<int> checkedPositions() {
    std::vector<int> on;
    fb::ui::Menu& menu = languageMenu();
    for (int i = 0; i < menu.numberOfItems(); ++i)
      if (menu.itemAtIndex(i)->state() == kOnState) on.push_back(i);
    return on;
  }
  // Sets the catalogue index and the menu position together, as both must name the same language.
  // Needs app_, so construct() comes first.
  void useGerman() {
    app_->profile.profileLanguage = 5;
    app_->profile.supportLanguageProfileLanguage = positionOf(5);
  }
};

TEST_F(MenuTexts, TitlesLabelsAndTipsComeFromTheLanguageTable) {
  installAll();
  construct();
  useGerman();
  // Marker texts set before the interface is filled in: they survive in the editions that leave
  // the save texts alone and are overwritten in the others.
  app_->outlets.feederBenchToolbar_FileFormat->setToolTip("resource tip");
  app_->outlets.fileSave->setTitle("resource title");
  app_->initialApplicationUserInterface();

  EXPECT_EQ(app_->outlets.feederBenchToolbar_Setup->label(), "Einrichten");
  EXPECT_EQ(app_->outlets.feederBenchToolbar_Scan->label(), "Scannen");
  // The item of the format list is labelled from "FileFormat".
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FolderSelect->label(), "Dateiformat");
  // The resource's own labels and the format names follow the language as well.
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FitPage->label(), "Einpassen");
  EXPECT_EQ(app_->outlets.feederBenchToolbar_OpenDlg->label(), "Ordner");
  // Entry 4 of the format list is the one named by the key FormatMPDF.
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FileFormatsCombox->itemObjectValueAtIndex(4),
            "Mehrseitiges PDF");
  // The title of this menu comes from the key File; the key Save belongs to the fileSave item
  // inside the branch below.
  EXPECT_EQ(app_->outlets.fileMenuSave->title(), "Ablage");
  EXPECT_EQ(app_->outlets.fileSetup->title(), "Einrichten");
  EXPECT_EQ(app_->outlets.fileScan->title(), "Scannen");
  EXPECT_EQ(app_->outlets.fileQuit->title(), "Beenden");
  EXPECT_EQ(app_->outlets.fileNumeWindow->title(), "Fenster");
  EXPECT_EQ(app_->outlets.windowMini->title(), "Im Dock ablegen");
  EXPECT_EQ(app_->outlets.fileMenuLanguage->title(), "Optionen");
  EXPECT_EQ(app_->outlets.systemHideOthers->title(), "Andere ausblenden");
  EXPECT_EQ(app_->outlets.systemShowAll->title(), "Alle einblenden");
  MenuKeys keys = menuKeysOfThisEdition();
  EXPECT_EQ(app_->outlets.systemAbout->title(), kGerman.at(keys.about));
  EXPECT_EQ(app_->outlets.systemHideZFB->title(), kGerman.at(keys.hide));
  EXPECT_EQ(app_->outlets.systemQuitZFB->title(), kGerman.at(keys.quit));
  // The tip uses the key FitPage, while the label of the same item, checked above, uses
  // LabelFitPage.
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FitPage->toolTip(), "Seite einpassen");
  EXPECT_EQ(app_->outlets.feederBenchToolbar_ActualPage->toolTip(), "Originalgröße");

  if (editionKeepsSaveTexts()) {
    EXPECT_EQ(app_->outlets.fileSave->title(), "resource title");
    EXPECT_EQ(app_->outlets.feederBenchToolbar_FileFormat->toolTip(), "resource tip");
  } else {
    EXPECT_EQ(app_->outlets.fileSave->title(), "Sichern");
    EXPECT_EQ(app_->outlets.feederBenchToolbar_FileFormat->toolTip(), "Sichern");
  }
  // Alerts take their texts from the same folder.
  ASSERT_TRUE(gAlertLangBundle);
  // Compared as the same bundle, not just by one text, so alerts and menus cannot end up reading
  // different folders.
  EXPECT_EQ(gAlertLangBundle, app_->languages.mlangBundle);
  EXPECT_EQ(AppDelegate::localizedText(gAlertLangBundle, "Quit"), "Beenden");
}

TEST_F(MenuTexts, OptionsMenuHasExactlyTheTwoSubmenus) {
  installAll();
  construct();
  useGerman();
  app_->profile.profileShowInFinder = 1;
  // The second round would find four items instead of two if the rebuild added to the old menu
  // without emptying it.
  for (int round = 0; round < 2; ++round) {  // rebuilt from scratch each time
    app_->initialApplicationUserInterface();
    ASSERT_EQ(app_->outlets.fileMenuLanguage->numberOfItems(), 2);
    fb::ui::MenuItem* language = app_->outlets.fileMenuLanguage->itemAtIndex(0);
    fb::ui::MenuItem* others = app_->outlets.fileMenuLanguage->itemAtIndex(1);
    // The outlets have to point at the items of the current round; pointers kept from the first
    // round would differ.
    EXPECT_EQ(language, app_->outlets.subMenuItemLanguage);
    EXPECT_EQ(others, app_->outlets.subMenuItemFileOption);
    EXPECT_EQ(language->title(), "Sprache");
    EXPECT_EQ(others->title(), "Weitere Optionen");

    fb::ui::Menu& languages = languageMenu();
    ASSERT_EQ(languages.numberOfItems(), app_->languages.availableCount);
    for (int i = 0; i < languages.numberOfItems(); ++i) {
      fb::ui::MenuItem* item = languages.itemAtIndex(i);
      const std::string& name = app_->languages.availableLanguage[i].displayName;
      EXPECT_EQ(item->title(), name);  // the tables map display names to themselves or lack them
      // Checked before the cast, because std::any_cast throws when the object is empty or holds
      // another type.
      ASSERT_TRUE(item->representedObject().has_value());
      EXPECT_EQ(std::any_cast<std::string>(item->representedObject()), name);
      EXPECT_TRUE(item->hasAction());
      EXPECT_EQ(item->keyEquivalent(), "");
    }
    // Exactly one mark, at the chosen language: position 4 in edition 2 and 5 elsewhere.
    EXPECT_EQ(checkedPositions(), std::vector<int>{positionOf(5)});

    ASSERT_NE(others->submenu(), nullptr);
    ASSERT_EQ(others->submenu()->numberOfItems(), 2);
    fb::ui::MenuItem* show = others->submenu()->itemAtIndex(0);
    EXPECT_EQ(show->title(), "Ordner nach dem Scannen zeigen");
    EXPECT_EQ(std::any_cast<std::string>(show->representedObject()), "ShowInFinder");
    EXPECT_EQ(show->state(), kOnState);
    EXPECT_TRUE(show->hasAction());
    fb::ui::MenuItem* searchable = others->submenu()->itemAtIndex(1);
    EXPECT_EQ(searchable->title(), "Durchsuchbares PDF");
    EXPECT_EQ(std::any_cast<std::string>(searchable->representedObject()), "SearchablePDF");
    EXPECT_EQ(searchable->state(), kOffState);  // off unless chosen
    EXPECT_TRUE(searchable->hasAction());
  }
  // Both options are flipped at once, so each mark must follow its own profile field; marks wired
  // to the wrong field would come out reversed.
  app_->profile.profileShowInFinder = 0;
  app_->profile.profileSearchablePDF = 1;
  app_->initialApplicationUserInterface();
  // Fetched after the rebuild, as earlier item pointers belong to the previous menu. The steps
  // below keep using it across activate(), because an option is switched on the existing item,
  // whereas choosing a language rebuilds the menu.
  fb::ui::Menu* others = app_->outlets.fileMenuLanguage->itemAtIndex(1)->submenu();
  EXPECT_EQ(others->itemAtIndex(0)->state(), kOffState);
  EXPECT_EQ(others->itemAtIndex(1)->state(), kOnState);
  // Choosing it switches the option and its check mark back and forth.
  others->itemAtIndex(1)->activate();
  EXPECT_EQ(app_->profile.profileSearchablePDF, 0);
  EXPECT_EQ(others->itemAtIndex(1)->state(), kOffState);
  others->itemAtIndex(1)->activate();
  EXPECT_EQ(app_->profile.profileSearchablePDF, 1);
  EXPECT_EQ(others->itemAtIndex(1)->state(), kOnState);
}

TEST_F(MenuTexts, TranslatedDisplayNameLosesItsCheckMark) {
  installAll();
  // Works on a copy, as kGerman is shared by the tests. The changed table replaces the one
  // installAll() wrote for de.lproj, and does so before construct().
  auto table = kGerman;
  table["Deutsch"] = "German";
  installLanguage("de.lproj", table);
  construct();
  useGerman();
  app_->initialApplicationUserInterface();
  // The item is found by position, since its title is no longer the display name. Translating a
  // name does not move it in the list.
  fb::ui::MenuItem* item = languageMenu().itemAtIndex(positionOf(5));
  EXPECT_EQ(item->title(), "German");
  // It still chooses German: the represented object is the untranslated name.
  EXPECT_EQ(std::any_cast<std::string>(item->representedObject()), "Deutsch");
  EXPECT_TRUE(checkedPositions().empty());
}

TEST_F(MenuTexts, WithoutTheFolderEveryTextIsItsKey) {
  // Only English is installed; the profile asks for German.
  installLanguage("en.lproj", {{"Scan", "Scan now"}});
  construct();
  app_->profile.profileLanguage = 5;
  // This global outlives a single test, so a bundle left by an earlier one must be cleared. The
  // last check then shows that a missing folder sets none.
  gAlertLangBundle = nullptr;
  // The label must change from this text to the bare key Scan. "Scan now" would mean that English
  // had stepped in for the missing German folder.
  app_->outlets.feederBenchToolbar_Scan->setLabel("before");
  app_->initialApplicationUserInterface();
  EXPECT_EQ(app_->outlets.feederBenchToolbar_Scan->label(), "Scan");
  EXPECT_EQ(app_->outlets.fileMenuLanguage->itemAtIndex(0)->title(), "Language");
  EXPECT_EQ(app_->outlets.feederBenchToolbar_FitPage->toolTip(), "FitPage");
  EXPECT_FALSE(gAlertLangBundle);
}

TEST_F(MenuTexts, LanguageOutsideTheCatalogueUsesEnglish) {
  installLanguage("en.lproj", {{"Scan", "Scan now"}, {"繁體中文", "Traditional Chinese"}});
  construct();
  // No catalogue row has index 99. Unlike a known language whose folder is missing, this case does
  // read the English table.
  app_->profile.profileLanguage = 99;
  app_->initialApplicationUserInterface();
  EXPECT_EQ(app_->outlets.feederBenchToolbar_Scan->label(), "Scan now");
}

TEST_F(MenuTexts, CheckMarkIgnoresPositionsOutsideTheList) {
  installAll();
  construct();
  useGerman();
  app_->initialApplicationUserInterface();
  // -1 and availableCount are the nearest values on either side of the valid range, 0 to
  // availableCount - 1. Neither may add a mark or disturb the one on German.
  app_->checkLanguageMenuState(-1, kOnState);
  app_->checkLanguageMenuState(app_->languages.availableCount, kOnState);
  EXPECT_EQ(checkedPositions(), std::vector<int>{positionOf(5)});
  // Moving the mark takes two calls, one to clear the old position and one to set the new one.
  app_->checkLanguageMenuState(positionOf(5), kOffState);
  app_->checkLanguageMenuState(0, kOnState);
  EXPECT_EQ(checkedPositions(), std::vector<int>{0});
}

}  // namespace
