// Writes the program's .desktop file at build time: make-desktop-entry OUTPUT RESOURCES.
#include <fstream>
#include <iostream>
#include <string>

#include "app/BuildEdition.h"
#include "app/EditionTable.h"
#include "frontends/desktop/DesktopEntry.h"
#include "frontends/desktop/QtLanguage.h"
#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/LanguageFolder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make-desktop-entry OUTPUT RESOURCES\n";
    return 2;
  }
  const std::string output = argv[1];
  const std::string resources = argv[2];
  const EditionInfo& edition = editionInfo(buildEditionCode());

  fbdesk::DesktopEntry entry;
  entry.name = std::string(edition.windowTitle);
  for (const l10n::LanguageRow& row : l10n::languageCatalogue()) {
    if (!l10n::isListed(edition.supportedLanguage, row.index)) continue;
    std::string folder(row.folder);
    auto table = fb::LanguageFolder::load(resources + "/" + folder);
    if (!table) continue;
    std::string comment = fb::lookupText(table, "TipScan");
    std::string locale = fbdesk::qtTranslationName(folder);
    if (locale.empty())
      entry.comment = comment;
    else
      entry.localizedComments.emplace_back(locale, comment);
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << fbdesk::formatDesktopEntry(entry);
  if (!out) {
    std::cerr << "make-desktop-entry: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
