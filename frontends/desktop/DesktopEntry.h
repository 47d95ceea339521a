#pragma once
// The desktop's application-menu entry (a freedesktop .desktop file) of the program: its name
// is the edition's, its comment the language tables' text for the Scan command in every
// language the edition offers, so that the menu speaks the user's language.

#include <string>
#include <utility>
#include <vector>

namespace fbdesk {

struct DesktopEntry {
  std::string name;
  std::string comment;
  // (locale, comment), e.g. ("de", "Alle Seiten im Einzug scannen").
  std::vector<std::pair<std::string, std::string>> localizedComments;
  std::string exec = "feederbench";
  std::string icon = "feederbench";
};

// A value escaped as the desktop entry format asks (\s for a leading space, \n, \t, \r, \\).
std::string escapeDesktopValue(const std::string& value);

// The file's text.
std::string formatDesktopEntry(const DesktopEntry& entry);

}  // namespace fbdesk
