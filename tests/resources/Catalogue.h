#pragma once
// The test's own copy of the language catalogue and of the three sets of language tables, so
// that the tables are checked against what the program expects rather than against themselves.

#include <array>
#include <ostream>
#include <string>

namespace fbtest {

struct CatalogueLanguage {
  const char* folder;       // "<folder>.lproj"
  const char* displayName;  // the language menu's key and title
};

inline constexpr std::array<CatalogueLanguage, 27> kCatalogue{{
    {"en", "English"},
    {"zh-Hant", "繁體中文"},
    {"zh-Hans", "简体中文"},
    {"ja", "日本語"},
    {"ko", "한국어"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"cs", "Čeština"},
    {"pt-BR", "Português (Brasil)"},
    {"ru", "Русский"},
    {"pt", "Portuguese"},
    {"pl", "Polski"},
    {"bg", "Български"},
    {"da-DK", "Dansk"},
    {"nl", "Nederlands"},
    {"fi", "Finnish"},
    {"fr-CA", "French Canada"},
    {"el", "Greek"},
    {"hu", "Magyar"},
    {"nb", "Norsk"},
    {"ro", "Romanian"},
    {"sk", "Slovenčina"},
    {"sv", "Svenska"},
    {"tr", "Turkish"},
    {"ar", "Arabic"},
}};

// One set of language tables: a folder of the source tree holding one "<lang>.lproj" per
// catalogue language.
struct TableSet {
  const char* name;
  const char* folder;  // relative to the source tree
};

inline constexpr std::array<TableSet, 3> kTableSets{{
    {"Application", "resources"},
    {"VirtualFeeder", "sources/virtual/Resources"},
    {"SaneBridge", "sources/sane/Resources"},
}};

// Readable test parameters in failure messages.
inline void PrintTo(const CatalogueLanguage& lang, std::ostream* os) {
  *os << lang.folder;
}
inline void PrintTo(const TableSet& set, std::ostream* os) {
  *os << set.folder;
}

inline std::string tablePath(const TableSet& set, const std::string& folder) {
  return std::string(FB_TEST_SOURCE_TREE) + "/" + set.folder + "/" + folder +
         ".lproj/Localizable.strings";
}

}  // namespace fbtest
