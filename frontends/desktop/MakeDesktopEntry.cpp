// Writes the program's .desktop file at build time, and with a third argument its AppStream
// metainfo: make-desktop-entry OUTPUT RESOURCES [METAINFO VERSION DATE].
#include <fstream>
#include <iostream>
#include <string>

#include "frontends/desktop/AppStreamMetainfo.h"
#include "frontends/desktop/DesktopEntry.h"
#include "frontends/desktop/QtLanguage.h"
#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/LanguageFolder.h"
#include "product/BuildEdition.h"
#include "product/EditionTable.h"

// Gathers the texts of each listed language in one pass over the catalogue and formats both
// outputs from them, so the desktop entry and the metainfo carry the same comments. The count
// includes the program's own name: 3 for the entry alone, 6 with metainfo. Returns 2 for a wrong
// count and 1 when an output stream has failed.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) {
    std::cerr << "usage: make-desktop-entry OUTPUT RESOURCES [METAINFO VERSION DATE]\n";
    return 2;
  }
  const std::string output = argv[1];
  const std::string resources = argv[2];
  const EditionInfo& edition = editionInfo(buildEditionCode());

  fbdesk::DesktopEntry entry;
  entry.name = std::string(edition.windowTitle);
  fbdesk::Metainfo metainfo;
  metainfo.id = "org.zelvora.feederbench";
  metainfo.name = entry.name;
  if (argc == 6) {
    metainfo.version = argv[4];
    metainfo.releaseDate = argv[5];
  }
  for (const l10n::LanguageRow& row : l10n::languageCatalogue()) {
    if (!l10n::isListed(edition.supportedLanguage, row.index)) continue;
    std::string folder(row.folder);
    // A listed language whose table does not load is left out of both outputs and does not fail
    // the run.
    auto table = fb::LanguageFolder::load(resources + "/" + folder);
    if (!table) continue;
    std::string comment = fb::lookupText(table, "TipScan");
    std::string locale = fbdesk::qtTranslationName(folder);
    fbdesk::MetainfoTexts texts{comment, fb::lookupText(table, "AppDescription"), {}};
    for (const char* key : {"TipSetup", "TipFolder", "TipFormat"})
      texts.features.push_back(fb::lookupText(table, key));
    // An empty locale name marks the language whose texts become the untranslated defaults; the
    // others are added under their locale. If several gave an empty name, the last would win.
    if (locale.empty()) {
      entry.comment = comment;
      metainfo.texts = std::move(texts);
    } else {
      entry.localizedComments.emplace_back(locale, comment);
      metainfo.translations.emplace_back(locale, std::move(texts));
    }
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << fbdesk::formatDesktopEntry(entry);
  // A failed open also leaves the stream in a failed state, so this one test after the write
  // covers it.
  if (!out) {
    std::cerr << "make-desktop-entry: cannot write " << output << "\n";
    return 1;
  }
  if (argc == 6) {
    std::ofstream xml(argv[3], std::ios::binary | std::ios::trunc);
    xml << fbdesk::formatMetainfo(metainfo);
    if (!xml) {
      std::cerr << "make-desktop-entry: cannot write " << argv[3] << "\n";
      return 1;
    }
  }
  return 0;
}
