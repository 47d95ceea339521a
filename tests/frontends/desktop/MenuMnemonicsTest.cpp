// The mnemonics of the language tables as the menus show them: in each of the 27 languages
// every menu and item of a menu has one letter no sibling shares, underlined inside its title
// wherever the script has such letters (Chinese, Japanese and Korean titles take the Latin
// letter after the title, as is the custom there).

#include <gtest/gtest.h>

#include <QKeySequence>
#include <set>
#include <string>
#include <vector>

#include "QtTestApplication.h"
#include "frontends/desktop/MenuKeys.h"
#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/LanguageFolder.h"

namespace {

const bool kQtApplication = fbtest::useQtApplication(true);

struct Entry {
  const char* title;     // key of the title
  const char* mnemonic;  // key of its letter
};

// The menus, each a list of siblings; the application menu's items are checked for the brands
// of every edition.
std::vector<std::vector<Entry>> menus(const std::string& brand) {
  return {
      {{"File", "MnemonicFile"},
       {"View", "MnemonicView"},
       {"Window", "MnemonicWindow"},
       {"Options", "MnemonicOptions"}},
      {{"Save", "MnemonicSave"},
       {"Setup", "MnemonicSetup"},
       {"Scan", "MnemonicScan"},
       {"ChooseFolder", "MnemonicChooseFolder"},
       {"Quit", "MnemonicQuit"}},
      {{"LabelFitPage", "MnemonicFitPage"},
       {"LabelActualPage", "MnemonicActualPage"},
       {"LabelSave", "MnemonicSaveToggle"}},
      {{"Minimize", "MnemonicMinimize"}},
      {{"Language", "MnemonicLanguage"}, {"Others", "MnemonicOthers"}},
      {{"ShowInFinder", "MnemonicShowInFinder"}, {"SearchablePDF", "MnemonicSearchablePDF"}},
      {{nullptr, "MnemonicAbout"},
       {nullptr, "MnemonicHide"},
       {"HideOthers", "MnemonicHideOthers"},
       {"ShowAll", "MnemonicShowAll"},
       {nullptr, "MnemonicQuitApp"}},
  };
}

TEST(MenuMnemonics, EveryLanguageGivesEachMenuItemItsOwnLetter) {
  const std::set<std::string> latinAfterTitle = {"ja.lproj", "ko.lproj", "zh-Hans.lproj",
                                                 "zh-Hant.lproj"};
  for (const auto& row : l10n::languageCatalogue()) {
    const std::string folder(row.folder);
    SCOPED_TRACE(folder);
    auto table =
        fb::LanguageFolder::load(std::string(FB_TEST_SOURCE_TREE) + "/resources/" + folder);
    ASSERT_TRUE(table);
    for (const char* brand : {"Tessaline", "FB", "Qimo", "TovanexRKHarvest"}) {
      const char* appKeys[] = {"About", "Hide", nullptr, nullptr, "Quit"};
      for (const std::vector<Entry>& menu : menus(brand)) {
        std::set<int> letters;
        for (std::size_t i = 0; i < menu.size(); ++i) {
          const Entry& e = menu[i];
          std::string titleKey = e.title ? std::string(e.title) : std::string(appKeys[i]) + brand;
          QString title = QString::fromStdString(fb::lookupText(table, titleKey));
          QString letter = QString::fromStdString(fb::lookupText(table, e.mnemonic));
          ASSERT_EQ(letter.size(), 1) << e.mnemonic << " = " << letter.toStdString();
          QString shown = fbdesk::titleWithMnemonic(title, letter);
          QKeySequence key = QKeySequence::mnemonic(shown);
          ASSERT_FALSE(key.isEmpty()) << shown.toStdString();
          EXPECT_TRUE(letters.insert(key[0].toCombined()).second)
              << shown.toStdString() << " shares its letter";
          if (!latinAfterTitle.count(folder)) {
            EXPECT_FALSE(shown.contains(" (&")) << shown.toStdString() << ": not in the title";
          }
        }
      }
    }
  }
}

TEST(MenuMnemonics, TheLetterIsMarkedWhereItFirstOccurs) {
  struct Case {
    const char* title;
    const char* mnemonic;
    const char* shown;
  } cases[] = {
      {"File", "F", "&File"},
      {"Setup", "E", "S&etup"},
      {"Datei", "d", "&Datei"},
      {"Файл", "Ф", "&Файл"},
      {"ファイル", "F", "ファイル (&F)"},
      {"Save & Quit", "Q", "Save && &Quit"},
      {"Scan", "", "Scan"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fbdesk::titleWithMnemonic(QString::fromUtf8(c.title), QString::fromUtf8(c.mnemonic))
                  .toStdString(),
              c.shown);
}

}  // namespace
