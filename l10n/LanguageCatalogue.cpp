/*
 * Holds the language table and answers questions about it: which folder an index uses, whether a
 * supported-language list names it, and where it stands among the listed languages. Lookups
 * subscript the table by language index without searching. The position count builds on the
 * listing test, so both treat out-of-range indexes alike.
 */
#include "l10n/LanguageCatalogue.h"

#include <cstdio>

namespace l10n {

const std::array<LanguageRow, kLanguageCount>& languageCatalogue() {
  // Rows must stay in index order: folderForLanguage subscripts by position and does not look at
  // the index field.
  static constexpr std::array<LanguageRow, kLanguageCount> rows{{
      {0, "00", "en", "en.lproj", "English"},
      {1, "01", "zh-Hant", "zh-Hant.lproj", "繁體中文"},
      {2, "02", "zh", "zh-Hans.lproj", "简体中文"},
      {3, "03", "ja", "ja.lproj", "日本語"},
      {4, "04", "ko", "ko.lproj", "한국어"},
      {5, "05", "de", "de.lproj", "Deutsch"},
      {6, "06", "fr", "fr.lproj", "Français"},
      {7, "07", "es", "es.lproj", "Español"},
      {8, "08", "it", "it.lproj", "Italiano"},
      {9, "09", "cs", "cs.lproj", "Čeština"},
      {10, "10", "pt-BR", "pt-BR.lproj", "Português (Brasil)"},
      {11, "11", "ru", "ru.lproj", "Русский"},
      {12, "12", "pt", "pt.lproj", "Portuguese"},
      {13, "13", "pl", "pl.lproj", "Polski"},
      {14, "14", "bg", "bg.lproj", "Български"},
      {15, "15", "da", "da-DK.lproj", "Dansk"},
      {16, "16", "nl", "nl.lproj", "Nederlands"},
      {17, "17", "fi", "fi.lproj", "Finnish"},
      {18, "18", "fr-CA", "fr-CA.lproj", "French Canada"},
      {19, "19", "el", "el.lproj", "Greek"},
      {20, "20", "hu", "hu.lproj", "Magyar"},
      {21, "21", "no", "nb.lproj", "Norsk"},
      {22, "22", "ro", "ro.lproj", "Romanian"},
      {23, "23", "sk", "sk.lproj", "Slovenčina"},
      {24, "24", "sv", "sv.lproj", "Svenska"},
      {25, "25", "tr", "tr.lproj", "Turkish"},
      {26, "26", "ar", "ar.lproj", "Arabic"},
  }};
  return rows;
}

std::string_view folderForLanguage(std::int64_t index) {
  // Tested before the cast, since a negative index would turn into a huge subscript.
  if (index < 0 || index >= kLanguageCount) return languageCatalogue()[0].folder;
  return languageCatalogue()[static_cast<std::size_t>(index)].folder;
}

bool isListed(SupportedList list, std::int64_t index) {
  // Without a list even an index outside the catalogue counts as listed, so callers that need a
  // valid index check the range themselves.
  if (!list) return true;
  // Only catalogue languages have a two-digit code; "%02d" of another value could still
  // occur in the text by accident (for example 100 or -1), so they are never listed.
  if (index < 0 || index >= kLanguageCount) return false;
  // Room for two digits and the closing NUL; the padding turns 7 into "07".
  char code[4];
  std::snprintf(code, sizeof code, "%02d", static_cast<int>(index));
  // A plain substring search, so separators in the list matter: "0102" would also match "10".
  return list->find(code) != std::string_view::npos;
}

std::int32_t positionInList(SupportedList list, std::int64_t language, std::int32_t oldPosition) {
  if (!list || !isListed(list, language)) return oldPosition;
  std::int32_t position = 0;
  // With the list "00,02,05" and language 5, indexes 0 and 2 are counted and the position is 2.
  for (std::int64_t i = 0; i < language; ++i)
    if (isListed(list, i)) ++position;
  return position;
}

}  // namespace l10n
