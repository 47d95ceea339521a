/*
 * Builds the metainfo XML as one string, top to bottom. Each text passes through escapeXml on its
 * way in, and the elements that exist in several languages go through one helper that is told by a
 * small function which text to pick. Nothing is read or written here, so the same input gives the
 * same text.
 */
#include "frontends/desktop/AppStreamMetainfo.h"

namespace fbdesk {

namespace {

// An empty locale gives no attribute at all; "de" gives a leading space and xml:lang="de", so the
// result can follow the tag name directly.
std::string lang(const std::string& locale) {
  return locale.empty() ? "" : " xml:lang=\"" + escapeXml(locale) + "\"";
}

// One element per language, the untranslated one first.
template <class Pick>
std::string translated(const Metainfo& info, const std::string& indent, const std::string& tag,
                       Pick pick) {
  std::string out = indent + "<" + tag + ">" + escapeXml(pick(info.texts)) + "</" + tag + ">\n";
  for (const auto& [locale, texts] : info.translations) {
    const std::string& text = pick(texts);
    // A language without this text gets no element, which leaves readers with the untranslated
    // one. That one is written even when empty.
    if (!text.empty())
      out += indent + "<" + tag + lang(locale) + ">" + escapeXml(text) + "</" + tag + ">\n";
  }
  return out;
}

}  // namespace

// Works in one pass over the input, so the ampersand of an entity just added is not escaped again.
// The apostrophe stays as it is: attribute values must stand in double quotes.
std::string escapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string formatMetainfo(const Metainfo& info) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<component type=\"desktop-application\">\n";
  x += "  <id>" + escapeXml(info.id) + "</id>\n";
  x += "  <metadata_license>FSFAP</metadata_license>\n";
  x += "  <project_license>GPL-3.0-or-later</project_license>\n";
  x += "  <name>" + escapeXml(info.name) + "</name>\n";
  x += translated(info, "  ", "summary", [](const MetainfoTexts& t) { return t.summary; });
  x += "  <description>\n";
  x += translated(info, "    ", "p", [](const MetainfoTexts& t) { return t.paragraph; });
  x += "    <ul>\n";
  // The untranslated list sets the number of items; further entries of a longer translation are
  // not written.
  for (std::size_t i = 0; i < info.texts.features.size(); ++i) {
    x += translated(info, "      ", "li", [i](const MetainfoTexts& t) {
      static const std::string none;
      // A translation with fewer features yields the empty text here, which the helper skips: with
      // three English items and two German ones, the third appears in English only.
      return i < t.features.size() ? t.features[i] : none;
    });
  }
  x += "    </ul>\n";
  x += "  </description>\n";
  x += "  <launchable type=\"desktop-id\">feederbench.desktop</launchable>\n";
  x += "  <categories>\n    <category>Graphics</category>\n    <category>Scanning</category>\n";
  x += "  </categories>\n";
  x += "  <provides>\n    <binary>feederbench</binary>\n    <binary>feederbench-cli</binary>\n";
  x += "  </provides>\n";
  x += "  <content_rating type=\"oars-1.1\"/>\n";
  x += "  <releases>\n    <release version=\"" + escapeXml(info.version) + "\" date=\"" +
       escapeXml(info.releaseDate) + "\"/>\n  </releases>\n";
  x += "</component>\n";
  return x;
}

}  // namespace fbdesk
