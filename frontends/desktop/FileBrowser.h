#pragma once
// Showing a folder (or a file, selected) in the user's file manager: over D-Bus through the
// freedesktop FileManager1 interface when a file manager offers it, else by starting xdg-open.
// The path only ever travels as one file:// URI: as a D-Bus string argument, or as the single
// argument of xdg-open started without a shell, so no name of a folder can run a command or
// pass for an option.

#include <QString>
#include <QStringList>
#include <string>

namespace fbdesk {

struct RevealRequest {
  // "ShowFolders" for a folder, "ShowItems" for anything else (the item is selected in its
  // folder).
  QString method;
  QStringList uris;
};

// Pure: the request for an absolute path (a relative one is taken from the current folder).
RevealRequest revealRequestFor(const std::string& path, bool isFolder);
// The argument list for xdg-open: the folder of a file, the folder itself otherwise.
QStringList xdgOpenArguments(const std::string& path, bool isFolder);

// Shows the path; false when neither way could be started.
bool revealInFileManager(const std::string& path);

}  // namespace fbdesk
