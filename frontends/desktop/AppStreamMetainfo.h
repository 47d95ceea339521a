#pragma once
// The program's AppStream metainfo (what software centres show): the edition's name, the Scan
// command's text as summary and the toolbar's texts as description, in every language the
// edition offers, with the desktop entry as its launchable and both programs as provided
// binaries.

#include <string>
#include <utility>
#include <vector>

namespace fbdesk {

struct MetainfoTexts {
  std::string summary;
  std::string paragraph;
  std::vector<std::string> features;
};

struct Metainfo {
  std::string id;
  std::string name;
  std::string version;
  std::string releaseDate;  // YYYY-MM-DD
  MetainfoTexts texts;      // untranslated (English)
  // (locale, texts), e.g. ("de", …).
  std::vector<std::pair<std::string, MetainfoTexts>> translations;
};

// Text escaped for XML character data and attribute values.
std::string escapeXml(const std::string& text);

// The metainfo file's text.
std::string formatMetainfo(const Metainfo& info);

}  // namespace fbdesk
