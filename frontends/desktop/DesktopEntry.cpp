/*
 * Writes the menu entry as lines of key and value in a fixed order. Names and comments are
 * escaped, so a line break inside one cannot start a new key.
 */
#include "frontends/desktop/DesktopEntry.h"

namespace fbdesk {

std::string escapeDesktopValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // Only a space in first place needs the escape, as readers drop blanks after the equals
        // sign: " a b" becomes "\sa b".
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string formatDesktopEntry(const DesktopEntry& e) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.4\n";  // the newest that Debian 12's desktop-file-validate knows
  text += "Name=" + escapeDesktopValue(e.name) + "\n";
  if (!e.comment.empty()) text += "Comment=" + escapeDesktopValue(e.comment) + "\n";
  // The locale goes into the key unescaped and must be a plain tag such as de.
  for (const auto& [locale, comment] : e.localizedComments)
    text += "Comment[" + locale + "]=" + escapeDesktopValue(comment) + "\n";
  text += "Exec=" + e.exec + "\n";
  text += "TryExec=" + e.exec + "\n";
  text += "Icon=" + e.icon + "\n";
  text += "Terminal=false\n";
  text += "StartupNotify=true\n";
  text += "StartupWMClass=" + e.exec + "\n";
  text += "Categories=Graphics;Scanning;Office;\n";
  return text;
}

}  // namespace fbdesk
