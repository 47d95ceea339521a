#pragma once
// The fixed catalogue of the 27 interface languages. A language's index is its number
// everywhere: in the profile, in the data source's settings file and in the menus. Any index
// outside 0-26 picks the English folder.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

struct LanguageRow {
  std::int32_t index;
  std::string_view code;         // two digits, as in a supported-language list
  std::string_view prefix;       // beginning of a preferred-language tag that selects it
  std::string_view folder;       // resources folder holding its string table
  std::string_view displayName;  // untranslated; also the key and identity of its menu item
};

inline constexpr int kLanguageCount = 27;
inline constexpr int kMaxAvailableLanguages = 64;

const std::array<LanguageRow, kLanguageCount>& languageCatalogue();

// Folder of a language index; "en.lproj" outside 0-26.
std::string_view folderForLanguage(std::int64_t index);

// A supported-language list: none (every language offered) or a text of two-digit indexes
// such as "00,01,02". A language is listed when its two-digit code occurs in the text.
using SupportedList = std::optional<std::string_view>;

bool isListed(SupportedList list, std::int64_t index);

// Position rule: the number of listed languages with an index below `language`, when
// `language` itself is listed; otherwise `oldPosition` stays. Without a list positions are not
// computed, so `oldPosition` is returned.
std::int32_t positionInList(SupportedList list, std::int64_t language, std::int32_t oldPosition);

// One entry of the available list.
struct LanguageRecord {
  std::int32_t langID = 0;
  std::string langFolder;
  std::string displayName;
  bool operator==(const LanguageRecord&) const = default;
};

}  // namespace l10n
