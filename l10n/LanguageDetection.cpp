/*
 * Turns a system language tag into a catalogue index by walking a prefix table, and reduces an
 * index to one the edition offers. An unknown tag gives no value, which leaves the choice of a
 * default to the caller, whereas the two restricting functions fall back to 0.
 */
#include "l10n/LanguageDetection.h"

#include <array>
#include <cctype>

namespace l10n {

namespace {

bool beginsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative char values, so the bytes of non-ASCII text are made
    // unsigned first.
    auto a = static_cast<unsigned char>(text[i]);
    auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

struct Rule {
  std::string_view prefix;
  std::int32_t language;
  // A longer prefix that, when the tag also begins with it, selects another language.
  std::string_view refinement = {};
  // Used only when refinement is not empty.
  std::int32_t refinedLanguage = 0;
};

// The order matters: the first prefix that matches decides ("pt-BR" before "pt").
constexpr std::array<Rule, 25> kRules{{
    {"en", 0},  {"zh", 2, "zh-Hant", 1},
    {"ja", 3},  {"ko", 4},
    {"de", 5},  {"fr", 6, "fr-CA", 18},
    {"es", 7},  {"it", 8},
    {"cs", 9},  {"pt-BR", 10},
    {"ru", 11}, {"pt", 12},
    {"pl", 13}, {"bg", 14},
    {"da", 15}, {"nl", 16},
    {"fi", 17}, {"el", 19},
    {"hu", 20}, {"no", 21},
    {"ro", 22}, {"sk", 23},
    {"sv", 24}, {"tr", 25},
    {"ar", 26},
}};

}  // namespace

std::optional<std::int32_t> detectLanguage(std::string_view tag) {
  for (const Rule& rule : kRules) {
    if (!beginsWithIgnoringCase(tag, rule.prefix)) continue;
    // An empty refinement is a prefix of every tag, so without the first test "de-DE" would return
    // 0 instead of 5.
    if (!rule.refinement.empty() && beginsWithIgnoringCase(tag, rule.refinement))
      return rule.refinedLanguage;
    return rule.language;
  }
  return std::nullopt;
}

std::int32_t restrictToSupported(SupportedList list, std::int32_t language) {
  return isListed(list, language) ? language : 0;
}

std::int32_t offeredLanguage(SupportedList list, std::int64_t language) {
  // Needed before narrowing and also without a list: 4294967301 would otherwise become 5, and
  // isListed accepts any index when there is no list.
  if (language < 0 || language >= kLanguageCount) return 0;
  return restrictToSupported(list, static_cast<std::int32_t>(language));
}

}  // namespace l10n
