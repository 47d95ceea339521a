/*
 * Picks one environment value and turns it into a language tag. The two preferredLanguageTag
 * functions choose the source string, and languageTagFromLocale does the parsing with ASCII-only
 * helpers that do not depend on the C locale. The split parts are views into the input, which has
 * to stay alive until the tag is built.
 */
#include "platform/foundation/PreferredLanguages.h"

#include <vector>

namespace fb {

namespace {

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return !s.empty();
}

std::vector<std::string_view> split(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running i up to size() closes the last part. Empty parts are kept, so an empty input still
  // gives one part and front() on the result is valid.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string languageTagFromLocale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
  std::vector<std::string_view> parts = split(locale, "_-");
  std::string_view language = parts.front();
  if (language.size() < 2 || language.size() > 8 || !allOf(language, isAlpha)) return "en";

  std::string tag;
  for (char c : language) tag.push_back(lower(c));
  std::string script, region;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    // A script counts only before a region, and the first of each wins: "zh_hant_tw" gives Hant
    // and TW, hence "zh-Hant-TW".
    if (p.size() == 4 && allOf(p, isAlpha) && script.empty() && region.empty()) {
      script.push_back(upper(p[0]));
      for (char c : p.substr(1)) script.push_back(lower(c));
    } else if (((p.size() == 2 && allOf(p, isAlpha)) || (p.size() == 3 && allOf(p, isDigit))) &&
               region.empty()) {
      for (char c : p) region.push_back(upper(c));
    }
    // Variants and anything else are dropped: only language, script and region matter here.
  }
  // A script named in the locale itself is kept; the region only fills a gap.
  if (tag == "zh" && script.empty()) {
    if (region == "TW" || region == "HK" || region == "MO") script = "Hant";
    if (region == "CN" || region == "SG") script = "Hans";
  }
  if (!script.empty()) tag += "-" + script;
  if (!region.empty()) tag += "-" + region;
  return tag;
}

std::string preferredLanguageTag(const EnvLookup& env) {
  if (std::optional<std::string> list = env("LANGUAGE")) {
    // Empty entries are skipped, so ":de:en" gives "de"; a list of nothing else falls through to
    // the variables below.
    for (std::string_view entry : split(*list, ":"))
      if (!entry.empty()) return languageTagFromLocale(entry);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = env(name);
    if (value && !value->empty()) return languageTagFromLocale(*value);
  }
  return "en";
}

std::string preferredLanguageTag() {
  return preferredLanguageTag(processEnvironment());
}

}  // namespace fb
