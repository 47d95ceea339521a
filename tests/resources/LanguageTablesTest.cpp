// The 27 language tables of the application, the virtual feeder and the SANE bridge: every file
// is well formed, holds exactly the keys of its English table with the same placeholders, and
// the program's own reader sees the same entries.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "platform/foundation/StringsTable.h"
#include "resources/Catalogue.h"
#include "resources/StrictStrings.h"
#include "support/TempDir.h"

namespace fbtest {
namespace {

using Entries = std::map<std::string, std::string>;

// The map drops the order of the file, so tables compare by content alone. A repeated key keeps
// its last value, and the map's size counts distinct keys.
Entries entriesOf(const StrictTable& table) {
  Entries out;
  for (const auto& e : table.entries) out[e.key] = e.value;
  return out;
}

// Problems found by the strict reader stay in the returned table. Only
// IsWellFormedUtf8WithOneEntryPerLine reports them; the other tests work with the entries that
// could be read.
StrictTable readTable(const std::string& path) {
  return readStrictStrings(readFile(path));
}

// GoogleTest allows only letters, digits and underscores in these names, so the set Application
// with the folder zh-Hant becomes Application_zh_Hant.
std::string testName(const TableSet& set, const CatalogueLanguage& lang) {
  std::string name = std::string(set.name) + "_" + lang.folder;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// Runs once for every pair of table set and language: 3 sets with 27 languages make 81 cases for
// each test below. The English tables are among them and are then compared with themselves.
class LanguageTable : public ::testing::TestWithParam<std::tuple<TableSet, CatalogueLanguage>> {
 protected:
  const TableSet& set() const { return std::get<0>(GetParam()); }
  const CatalogueLanguage& lang() const { return std::get<1>(GetParam()); }
  std::string path() const { return tablePath(set(), lang().folder); }
  Entries english() const { return entriesOf(readTable(tablePath(set(), "en"))); }
};

TEST_P(LanguageTable, IsWellFormedUtf8WithOneEntryPerLine) {
  // Stops here if the file is missing, so that the failure names the path and not an empty table.
  ASSERT_TRUE(std::filesystem::is_regular_file(path())) << path();
  std::string bytes = readFile(path());
  // With the start position 0, rfind can match only at the very beginning, so any result other
  // than 0 means that the file does not start with the mark.
  EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
  StrictTable table = readStrictStrings(bytes);
  for (const auto& p : table.problems) ADD_FAILURE() << path() << ": " << p;
  EXPECT_FALSE(table.entries.empty());
  for (const auto& e : table.entries) {
    EXPECT_FALSE(e.value.empty()) << path() << ": \"" << e.key << "\" is empty";
  }
}

TEST_P(LanguageTable, HoldsExactlyTheKeysOfEnglish) {
  Entries english = this->english();
  Entries mine = entriesOf(readTable(path()));
  // Without this check, an empty English table and an empty translation would agree with each
  // other and pass.
  ASSERT_FALSE(english.empty());
  // The keys are compared in both directions, so each lacking or extra key gets a message of its
  // own instead of one failure for the whole table.
  for (const auto& [key, value] : english) {
    EXPECT_TRUE(mine.count(key)) << path() << " lacks \"" << key << "\"";
  }
  for (const auto& [key, value] : mine) {
    EXPECT_TRUE(english.count(key)) << path() << " has the extra key \"" << key << "\"";
  }
}

TEST_P(LanguageTable, KeepsThePlaceholdersOfEnglish) {
  Entries english = this->english();
  // Only the placeholders are compared, not the text around them. A translation that lost its %d
  // would otherwise show up only when the program fills in the number.
  for (const auto& [key, value] : entriesOf(readTable(path()))) {
    auto it = english.find(key);
    if (it == english.end()) continue;  // reported by HoldsExactlyTheKeysOfEnglish
    EXPECT_EQ(placeholders(value), placeholders(it->second))
        << path() << ": \"" << key << "\" = \"" << value << "\"";
  }
}

TEST_P(LanguageTable, ReadsTheSameThroughTheProgramsReader) {
  std::optional<fb::StringsTable> program = fb::readStringsFile(path());
  // The optional is dereferenced below, so the test has to stop if the program could not read the
  // file.
  ASSERT_TRUE(program.has_value()) << path();
  Entries strict = entriesOf(readTable(path()));
  // Copied into the same kind of map as the strict entries, so the two readers are compared by
  // keys and values and not by the order in which they hold them.
  Entries seen(program->begin(), program->end());
  EXPECT_EQ(seen, strict) << path();
}

// Combine pairs every table set with every language, so a language added to the catalogue is
// tested in all three sets without further changes here.
INSTANTIATE_TEST_SUITE_P(AllTables, LanguageTable,
                         ::testing::Combine(::testing::ValuesIn(kTableSets),
                                            ::testing::ValuesIn(kCatalogue)),
                         [](const auto& info) {
                           // Each name joins the set and the folder; both are needed, since every
                           // folder occurs once in each set.
                           return testName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// The keys the program and the data sources look up; English must define each one.
struct RequiredKeys {
  // Points into kTableSets, which lives as long as the program, so the returned lists can be
  // copied freely.
  const TableSet* set;
  std::vector<std::string> keys;
};

// Builds the full list of keys for each table set. The application's list starts with the fixed
// names and is then extended by three families of composed keys: mnemonics, edition menu items and
// language names. A key added to the program has to be added here too, or the count in
// DefineEveryKeyThatIsLookedUp no longer fits.
std::vector<RequiredKeys> requiredKeys() {
  std::vector<std::string> app = {"Setup",
                                  "Scan",
                                  "FileFormat",
                                  "File",
                                  "Save",
                                  "Quit",
                                  "Window",
                                  "Minimize",
                                  "Options",
                                  "HideOthers",
                                  "ShowAll",
                                  "FitPage",
                                  "ActualPage",
                                  "Language",
                                  "Others",
                                  "ShowInFinder",
                                  "SearchablePDF",
                                  "PagesRecognising",
                                  "SelectScannerModel",
                                  "ScannerModel",
                                  "OK",
                                  "Cancel",
                                  "szWarning",
                                  "NOInstallDS",
                                  "Exit",
                                  "ShowNoMem",
                                  "NoDisplayImage",
                                  "NoSaveImage",
                                  "NoEnoughDiskSpace",
                                  "NoScratchFolder",
                                  "BatchRecovered",
                                  "BatchNotRecovered",
                                  "LabelSave",
                                  "LabelFolder",
                                  "LabelSaveFolder",
                                  "LabelFitPage",
                                  "LabelActualPage",
                                  "TipSetup",
                                  "TipScan",
                                  "TipFolder",
                                  "TipFormat",
                                  "TipSaveFolder",
                                  "AppDescription",
                                  "FormatBMP",
                                  "FormatJPEG",
                                  "FormatGIF",
                                  "FormatPDF",
                                  "FormatMPDF",
                                  "FormatTIFF",
                                  "FormatMTIFF",
                                  "FormatPNG",
                                  "ChooseFolderTitle",
                                  "ChooseFolderButton",
                                  "ReceivingPage",
                                  "PagesReceived",
                                  "StopBatch",
                                  "Pages",
                                  "Preview",
                                  "VersionFormat",
                                  "View",
                                  "ChooseFolder"};
  // Each menu item has a second entry for its mnemonic, such as MnemonicFile beside File. Quit and
  // QuitApp are separate items here, and so are Save and SaveToggle.
  for (const char* menu :
       {"File",       "View",         "Window",  "Options",      "Save",       "Setup",
        "Scan",       "ChooseFolder", "Quit",    "FitPage",      "ActualPage", "SaveToggle",
        "Minimize",   "Language",     "Others",  "ShowInFinder", "About",      "Hide",
        "HideOthers", "ShowAll",      "QuitApp", "SearchablePDF"})
    app.push_back(std::string("Mnemonic") + menu);
  // Eight editions with three items each give 24 keys, such as AboutFB, HideFB and QuitFB.
  // KeepBrandNamesInTheApplicationMenu uses the same suffixes, so the two lists must be changed
  // together.
  for (const char* edition : {"FB", "ZFB", "Tessaline", "Nuvreth", "Qimo", "TovanexRKHarvest",
                              "TovanexRKmobileHarvest", "TovanexPocketSheetHARVEST"}) {
    for (const char* item : {"About", "Hide", "Quit"}) app.push_back(std::string(item) + edition);
  }
  // The display names serve as keys themselves, which adds 27 more.
  for (const auto& lang : kCatalogue) app.push_back(lang.displayName);
  return {
      {&kTableSets[0], app},
      {&kTableSets[1],
       {"VFTitle",     "VFResolution",  "VFPixelType",  "VFBlackWhite", "VFGray",     "VFColor",
        "VFPaperSize", "VFA4",          "VFLetter",     "VFCustom",     "VFWidth",    "VFHeight",
        "VFPageCount", "VFImageFolder", "VFBrowse",     "VFGenerated",  "VFLanguage", "VFOK",
        "VFCancel",    "VFScan",        "VFFeederEmpty"}},
      {&kTableSets[2],
       {"SBTitle",
        "SBDevice",
        "SBSource",
        "SBFlatbed",
        "SBFeeder",
        "SBDuplex",
        "SBMode",
        "SBLineart",
        "SBGray",
        "SBColor",
        "SBResolution",
        "SBPaperSize",
        "SBA4",
        "SBLetter",
        "SBLegal",
        "SBMax",
        "SBLanguage",
        "SBOK",
        "SBCancel",
        "SBScan",
        "SBNoDevice",
        "SBJammed",
        "SBCoverOpen",
        "SBDeviceGone",
        "SBFeederEmpty",
        "SBDeviceError",
        "SBBusy",
        "SBLookingForScanners",
        "SBReadingScanner"}},
  };
}

TEST(EnglishTables, DefineEveryKeyThatIsLookedUp) {
  for (const auto& required : requiredKeys()) {
    Entries english = entriesOf(readTable(tablePath(*required.set, "en")));
    for (const auto& key : required.keys) {
      EXPECT_TRUE(english.count(key))
          << required.set->folder << ": English lacks \"" << key << "\"";
    }
    // Every required key was found above, so equal sizes mean that English holds nothing else.
    // This works only while no key is listed twice in requiredKeys(), because a repeated one would
    // raise the expected count.
    EXPECT_EQ(english.size(), required.keys.size())
        << required.set->folder << ": English has keys nobody looks up";
  }
}

TEST(EnglishTables, PlaceholdersAreThoseTheCallersFillIn) {
  // The placeholders must match what the callers pass: %d takes a number, %@ an object. An empty
  // list states that the text is shown as it is, with nothing filled in.
  const std::vector<std::tuple<const TableSet*, const char*, std::vector<std::string>>> cases = {
      {&kTableSets[0], "ReceivingPage", {"%d"}}, {&kTableSets[0], "PagesReceived", {"%d"}},
      {&kTableSets[0], "VersionFormat", {"%@"}}, {&kTableSets[2], "SBDeviceError", {"%@"}},
      {&kTableSets[0], "NoEnoughDiskSpace", {}}, {&kTableSets[0], "NOInstallDS", {}},
  };
  for (const auto& [set, key, expected] : cases) {
    // Not const, because the lookup with [] below may insert. A key that is absent reads as an
    // empty text here; its absence is reported by DefineEveryKeyThatIsLookedUp.
    Entries english = entriesOf(readTable(tablePath(*set, "en")));
    EXPECT_EQ(placeholders(english[key]), expected) << key;
  }
}

// The language menu finds the current language by a title equal to the untranslated display
// name, so every table must map each display name to itself.
TEST(ApplicationTables, MapEveryDisplayNameToItself) {
  // Each of the 27 tables is checked for all 27 names. English must stay English in the German
  // table, and Deutsch must stay Deutsch in the English one.
  for (const auto& lang : kCatalogue) {
    Entries table = entriesOf(readTable(tablePath(kTableSets[0], lang.folder)));
    for (const auto& name : kCatalogue) {
      // An absent key reads as an empty text, which equals no display name, so it fails here as
      // well.
      EXPECT_EQ(table[name.displayName], name.displayName) << lang.folder;
    }
  }
}

TEST(ApplicationTables, KeepBrandNamesInTheApplicationMenu) {
  // Pairs each key suffix with the name that must appear unchanged in all three menu items,
  // whatever the language around it. The suffix is not always part of the visible name.
  const std::vector<std::pair<std::string, std::string>> editions = {
      {"FB", "Feeder Bench"},
      {"ZFB", "Zelvora Feeder Bench"},
      {"Tessaline", "Tessaline Scan Utility"},
      {"Nuvreth", "Nuvreth PageHarbor"},
      {"Qimo", "Qimo PageHarbor"},
      {"TovanexRKHarvest", "RK Harvest"},
      {"TovanexRKmobileHarvest", "RKmobileHarvest"},
      {"TovanexPocketSheetHARVEST", "Pocket Sheet HARVEST"}};
  for (const auto& lang : kCatalogue) {
    Entries table = entriesOf(readTable(tablePath(kTableSets[0], lang.folder)));
    for (const auto& [suffix, brand] : editions) {
      std::string about = table["About" + suffix], hide = table["Hide" + suffix],
                  quit = table["Quit" + suffix];
      // Goes through the three texts by pointer, so that one check covers them all without copying
      // them again.
      for (const std::string* text : {&about, &hide, &quit}) {
        EXPECT_NE(text->find(brand), std::string::npos)
            << lang.folder << ": \"" << *text << "\" lost \"" << brand << "\"";
      }
      // All three items contain the same brand, so the check above would not notice one text
      // pasted over another. Comparing each pair does.
      EXPECT_NE(about, hide) << lang.folder << " " << suffix;
      EXPECT_NE(hide, quit) << lang.folder << " " << suffix;
      EXPECT_NE(about, quit) << lang.folder << " " << suffix;
    }
    // Compares where the brand begins in two About items. In a text such as About followed by a
    // space and the brand, both searches give 6; a different word order or spacing in one of them
    // gives different positions.
    EXPECT_EQ(table["AboutTessaline"].find("Tessaline Scan Utility"),
              table["AboutQimo"].find("Qimo PageHarbor"))
        << lang.folder << ": the About items follow one pattern";
  }
}

TEST(ApplicationTables, KeepTheFormatNames) {
  const std::map<std::string, std::string> names = {{"FormatBMP", "BMP"},   {"FormatJPEG", "JPEG"},
                                                    {"FormatGIF", "GIF"},   {"FormatPDF", "PDF"},
                                                    {"FormatTIFF", "TIFF"}, {"FormatPNG", "PNG"}};
  for (const auto& lang : kCatalogue) {
    Entries table = entriesOf(readTable(tablePath(kTableSets[0], lang.folder)));
    // The single-page format names must be exactly these in every language.
    for (const auto& [key, name] : names) EXPECT_EQ(table[key], name) << lang.folder;
    // The multi-page names may have translated words around the format, so only the format itself
    // has to be present.
    EXPECT_NE(table["FormatMPDF"].find("PDF"), std::string::npos) << lang.folder;
    EXPECT_NE(table["FormatMTIFF"].find("TIFF"), std::string::npos) << lang.folder;
  }
}

// A table copied from English and left untranslated keeps its English sentences; no real
// translation of these sentences reads the same as the English one.
TEST(TranslatedTables, DoNotKeepTheEnglishSentences) {
  // Only texts that differ from English in every translation belong here. A word that another
  // language happens to share with English would fail although it is translated.
  const std::vector<std::pair<const TableSet*, std::vector<std::string>>> sentences = {
      {&kTableSets[0],
       {"NOInstallDS", "ShowNoMem", "NoDisplayImage", "NoSaveImage", "NoEnoughDiskSpace",
        "NoScratchFolder", "BatchRecovered", "BatchNotRecovered", "FitPage", "ActualPage",
        "ShowInFinder", "SearchablePDF", "PagesRecognising", "TipScan", "ChooseFolderTitle",
        "Cancel"}},
      {&kTableSets[1], {"VFPageCount", "VFCustom", "VFGenerated", "VFCancel", "VFFeederEmpty"}},
      {&kTableSets[2],
       {"SBNoDevice", "SBJammed", "SBCoverOpen", "SBDeviceGone", "SBFeederEmpty", "SBBusy",
        "SBLookingForScanners", "SBReadingScanner"}},
  };
  for (const auto& [set, keys] : sentences) {
    Entries english = entriesOf(readTable(tablePath(*set, "en")));
    for (const auto& lang : kCatalogue) {
      // The English table is left out because it would be compared with itself. The conversion to
      // std::string makes this a comparison of text and not of pointers.
      if (std::string(lang.folder) == "en") continue;
      Entries table = entriesOf(readTable(tablePath(*set, lang.folder)));
      for (const auto& key : keys) {
        // A key lacking only in the translation reads as empty and so counts as different here;
        // HoldsExactlyTheKeysOfEnglish reports that case.
        EXPECT_NE(table[key], english[key]) << set->folder << "/" << lang.folder << ": " << key;
      }
    }
  }
}

}  // namespace
}  // namespace fbtest
