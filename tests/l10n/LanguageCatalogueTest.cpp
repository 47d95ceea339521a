#include "l10n/LanguageCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "l10n/AvailableLanguages.h"
#include "l10n/LanguageDetection.h"
#include "support/TempDir.h"

namespace {

using l10n::LanguageRecord;

// Eleven two-digit codes in ascending order. The place of a code in this string is the position
// the tests expect, so adding or removing one shifts those after it.
constexpr std::string_view kEdition2List = "00,01,02,04,05,06,07,08,11,12,25";

TEST(LanguageCatalogue, RowsAreNumberedByIndexWithTheirTwoDigitCode) {
  const auto& rows = l10n::languageCatalogue();
  std::set<std::string_view> folders, names;
  for (int i = 0; i < l10n::kLanguageCount; ++i) {
    EXPECT_EQ(rows[i].index, i);
    char code[4];
    // Zero padding makes index 5 the code "05", the same form the edition list uses.
    std::snprintf(code, sizeof code, "%02d", i);
    EXPECT_EQ(rows[i].code, code);
    EXPECT_TRUE(rows[i].folder.ends_with(".lproj")) << rows[i].folder;
    folders.insert(rows[i].folder);
    names.insert(rows[i].displayName);
  }
  // A set drops repeats, so 27 entries in each prove that no two rows share a folder or a display
  // name.
  EXPECT_EQ(folders.size(), 27u);
  EXPECT_EQ(names.size(), 27u);
}

struct RowCase {
  int index;
  const char* folder;
  const char* displayName;
};

class CatalogueRow : public testing::TestWithParam<RowCase> {};

TEST_P(CatalogueRow, FolderAndDisplayName) {
  const auto& row = l10n::languageCatalogue()[GetParam().index];
  EXPECT_EQ(row.folder, GetParam().folder);
  EXPECT_EQ(row.displayName, GetParam().displayName);
}

// All 27 rows are pinned in order, because the index is the value that gets stored: a row inserted
// in the middle would change the meaning of saved choices. Display names are matched exactly as
// spelled, some in their own language and some in English.
INSTANTIATE_TEST_SUITE_P(
    Spellings, CatalogueRow,
    testing::Values(RowCase{0, "en.lproj", "English"}, RowCase{1, "zh-Hant.lproj", "繁體中文"},
                    RowCase{2, "zh-Hans.lproj", "简体中文"}, RowCase{3, "ja.lproj", "日本語"},
                    RowCase{4, "ko.lproj", "한국어"}, RowCase{5, "de.lproj", "Deutsch"},
                    RowCase{6, "fr.lproj", "Français"}, RowCase{7, "es.lproj", "Español"},
                    RowCase{8, "it.lproj", "Italiano"}, RowCase{9, "cs.lproj", "Čeština"},
                    RowCase{10, "pt-BR.lproj", "Português (Brasil)"},
                    RowCase{11, "ru.lproj", "Русский"}, RowCase{12, "pt.lproj", "Portuguese"},
                    RowCase{13, "pl.lproj", "Polski"}, RowCase{14, "bg.lproj", "Български"},
                    RowCase{15, "da-DK.lproj", "Dansk"}, RowCase{16, "nl.lproj", "Nederlands"},
                    RowCase{17, "fi.lproj", "Finnish"}, RowCase{18, "fr-CA.lproj", "French Canada"},
                    RowCase{19, "el.lproj", "Greek"}, RowCase{20, "hu.lproj", "Magyar"},
                    RowCase{21, "nb.lproj", "Norsk"}, RowCase{22, "ro.lproj", "Romanian"},
                    RowCase{23, "sk.lproj", "Slovenčina"}, RowCase{24, "sv.lproj", "Svenska"},
                    RowCase{25, "tr.lproj", "Turkish"}, RowCase{26, "ar.lproj", "Arabic"}));

// -1 and 27 lie just outside the valid range 0 to 26; 15 shows that a valid index is not caught by
// the fallback.
TEST(LanguageCatalogue, IndexOutsideTheCataloguePicksEnglish) {
  EXPECT_EQ(l10n::folderForLanguage(-1), "en.lproj");
  EXPECT_EQ(l10n::folderForLanguage(27), "en.lproj");
  EXPECT_EQ(l10n::folderForLanguage(15), "da-DK.lproj");
}

struct DetectCase {
  const char* tag;
  // An empty value means that no prefix matched, which is not the same as 0, a match for English.
  std::optional<std::int32_t> language;
};

class Detection : public testing::TestWithParam<DetectCase> {};

TEST_P(Detection, FirstMatchingPrefix) {
  EXPECT_EQ(l10n::detectLanguage(GetParam().tag), GetParam().language) << GetParam().tag;
}

// Longer prefixes have to win over shorter ones: pt-BR gives 10, while pt-PT falls through to pt
// and gives 12. In the same way fr-CA gives 18 and fr-FR gives 6. A Chinese tag without Hant, such
// as zh-HK, gives 2.
INSTANTIATE_TEST_SUITE_P(
    Tags, Detection,
    testing::Values(DetectCase{"pt-BR", 10}, DetectCase{"pt-PT", 12}, DetectCase{"pt", 12},
                    DetectCase{"zh-Hant-TW", 1}, DetectCase{"zh-Hans-CN", 2},
                    DetectCase{"zh-HK", 2}, DetectCase{"fr-CA", 18}, DetectCase{"fr-FR", 6},
                    DetectCase{"da-DK", 15}, DetectCase{"en-GB", 0}, DetectCase{"de", 5},
                    DetectCase{"ja-JP", 3}, DetectCase{"ar-EG", 26}, DetectCase{"no", 21},
                    // Letter case does not matter.
                    DetectCase{"ZH-hant", 1}, DetectCase{"PT-br", 10}, DetectCase{"Fr-ca", 18},
                    // nb matches no prefix ("no" is the one listed).
                    DetectCase{"nb-NO", std::nullopt},
                    // Entries shorter than a prefix never match it.
                    DetectCase{"e", std::nullopt}, DetectCase{"", std::nullopt},
                    DetectCase{"x-klingon", std::nullopt}));

struct ListCase {
  int language;
  bool listed;
  // 99 is no real position in an eleven-entry list, so getting it back shows that the old position
  // was left alone.
  std::int32_t position;  // with old position 99
};

class Edition2List : public testing::TestWithParam<ListCase> {};

TEST_P(Edition2List, MembershipAndPosition) {
  const ListCase& c = GetParam();
  EXPECT_EQ(l10n::isListed(kEdition2List, c.language), c.listed) << c.language;
  EXPECT_EQ(l10n::positionInList(kEdition2List, c.language, 99), c.position) << c.language;
}

// Positions lag behind indices after each gap: 3 is missing, so 4 sits at position 3; 9 and 10 are
// missing too, so 11 sits at position 8. Indices outside the catalogue, -1 and 100, count as
// unlisted.
INSTANTIATE_TEST_SUITE_P(Cases, Edition2List,
                         testing::Values(ListCase{0, true, 0}, ListCase{1, true, 1},
                                         ListCase{2, true, 2}, ListCase{3, false, 99},
                                         ListCase{4, true, 3}, ListCase{5, true, 4},
                                         ListCase{8, true, 7}, ListCase{10, false, 99},
                                         ListCase{11, true, 8}, ListCase{12, true, 9},
                                         ListCase{25, true, 10}, ListCase{26, false, 99},
                                         ListCase{-1, false, 99}, ListCase{100, false, 99}));

TEST(LanguageList, WithoutAListEveryLanguageIsOfferedAndNoPositionIsComputed) {
  EXPECT_TRUE(l10n::isListed(std::nullopt, 3));
  EXPECT_EQ(l10n::positionInList(std::nullopt, 5, 42), 42);
}

TEST(LanguageList, UnlistedDetectedLanguageBecomesEnglish) {
  EXPECT_EQ(l10n::restrictToSupported(kEdition2List, 3), 0);
  // French Canada (18) becomes English, not French (6), although French is in the list: there is
  // no step to a related language.
  EXPECT_EQ(l10n::restrictToSupported(kEdition2List, 18), 0);
  EXPECT_EQ(l10n::restrictToSupported(kEdition2List, 5), 5);
  EXPECT_EQ(l10n::restrictToSupported(std::nullopt, 3), 3);
}

// The resources folder is only a path until a test creates something in it, which lets one test
// run with no folder there.
class AvailableList : public testing::Test {
 protected:
  fbtest::TempDir tmp;
  std::string resources = tmp.str() + "/Resources";
  void install(std::initializer_list<const char*> folders) {
    for (const char* f : folders) std::filesystem::create_directories(resources + "/" + f);
  }
  // Reduces records to their indices, so that a test can compare which languages came out and in
  // what order.
  static std::vector<int> ids(const std::vector<LanguageRecord>& records) {
    std::vector<int> out;
    for (const auto& r : records) out.push_back(r.langID);
    return out;
  }
};

TEST_F(AvailableList, Edition2OffersElevenInCatalogueOrder) {
  for (const auto& row : l10n::languageCatalogue())
    std::filesystem::create_directories(resources + "/" + std::string(row.folder));
  auto records = l10n::buildAvailableLanguages(resources, kEdition2List, l10n::isFolder);
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"English", "繁體中文", "简体中文", "한국어", "Deutsch",
                                             "Français", "Español", "Italiano", "Русский",
                                             "Portuguese", "Turkish"}));
  // Position 7 holds language 8, since 3 is not in the list. Code that takes a menu position for a
  // language index would pick Spanish here.
  EXPECT_EQ(records[7], (LanguageRecord{8, "it.lproj", "Italiano"}));
  // Without a list all 27 are offered, each at the position of its index.
  auto all = l10n::buildAvailableLanguages(resources, std::nullopt, l10n::isFolder);
  // The count has to stop the test on failure, because the loop below reads 27 elements.
  ASSERT_EQ(all.size(), 27u);
  for (int i = 0; i < 27; ++i) EXPECT_EQ(all[i].langID, i);
}

TEST_F(AvailableList, OnlyInstalledFoldersCount) {
  // The folders are installed out of order on purpose: the result 3, 5, 18 follows the catalogue,
  // not the order of creation.
  install({"de.lproj", "ja.lproj", "fr-CA.lproj"});
  std::filesystem::create_directories(resources);
  // Italian is in the edition list, so only the folder check can keep it out: a plain file of the
  // right name does not count as installed.
  fbtest::writeFile(resources + "/it.lproj", "a file, not a folder");
  EXPECT_EQ(ids(l10n::buildAvailableLanguages(resources, std::nullopt, l10n::isFolder)),
            (std::vector<int>{3, 5, 18}));
  EXPECT_EQ(ids(l10n::buildAvailableLanguages(resources, kEdition2List, l10n::isFolder)),
            (std::vector<int>{5}));
}

// The list is never left empty here: English is offered even though its own folder does not exist
// either.
TEST_F(AvailableList, NoFolderAtAllLeavesEnglishAlone) {
  auto records = l10n::buildAvailableLanguages(resources, std::nullopt, l10n::isFolder);
  EXPECT_EQ(records, (std::vector<LanguageRecord>{{0, "en.lproj", "English"}}));
}

TEST_F(AvailableList, FoldersAreLookedUpInTheResourcesFolder) {
  std::vector<std::string> asked;
  // The predicate records each path and answers no, so nothing has to exist under /R.
  l10n::buildAvailableLanguages("/R", kEdition2List, [&](const std::string& p) {
    asked.push_back(p);
    return false;
  });
  // Eleven questions for eleven codes: languages outside the list are not looked up, and falling
  // back to English asks nothing more.
  ASSERT_EQ(asked.size(), 11u);
  EXPECT_EQ(asked.front(), "/R/en.lproj");
  EXPECT_EQ(asked.back(), "/R/tr.lproj");
}

}  // namespace
