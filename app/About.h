#pragma once
// The texts of the About command: the edition's About name, the version text and a copyright
// line with the current year; a plain message box on systems whose minor version is 14 or
// more, the standard About panel otherwise. Only the minor number is compared.

#include <string>

#include "platform/ui/Presenter.h"
#include "product/EditionTable.h"

inline constexpr int kAboutMessageBoxMinorVersion = 14;

struct AboutContent {
  bool useMessageBox = false;
  // Message box: "name\nversion" and the copyright line.
  std::string message;
  std::string informativeText;
  // Standard panel.
  fb::ui::AboutPanelOptions panel;
};

AboutContent aboutContent(const EditionInfo& edition, const std::string& versionText, int year,
                          int minorVersion);
