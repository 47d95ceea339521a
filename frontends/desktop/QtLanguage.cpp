/*
 * Turns the path of a language folder into the name of Qt's translation: path and suffix are
 * stripped, exceptions looked up and hyphens replaced.
 */
#include "frontends/desktop/QtLanguage.h"

#include <algorithm>
#include <map>

namespace fbdesk {

std::string qtTranslationName(const std::string& languageFolder) {
  std::string name = languageFolder;
  while (!name.empty() && name.back() == '/') name.pop_back();
  if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  const std::string suffix = ".lproj";
  if (name.size() <= suffix.size() ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return "";
  name.resize(name.size() - suffix.size());
  // The scripts of Chinese are named by their region in Qt's files; Danish has no region.
  static const std::map<std::string, std::string> kSpecial = {
      {"zh-Hant", "zh_TW"}, {"zh-Hans", "zh_CN"}, {"da-DK", "da"}, {"en", ""}};
  // Looked up while the name still has its hyphens, as the keys do.
  if (auto it = kSpecial.find(name); it != kSpecial.end()) return it->second;
  // A digit rules a name out: "es-419.lproj" gives an empty result.
  if (!std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      }))
    return "";
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace fbdesk
