/*
 * Joins the resources path with a catalogue folder name, and loads a folder into a shared object
 * that its holders can read but not change.
 */
#include "l10n/LoadLanguageFolder.h"

#include <memory>

#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/LanguageFolder.h"

namespace l10n {

LanguageFolderRef loadLanguageFolder(const std::string& path) {
  auto folder = fb::LanguageFolder::load(path);
  if (!folder) return nullptr;
  return std::make_shared<const fb::LanguageFolder>(std::move(*folder));
}

std::string languageFolderPath(const std::string& resourcesFolder, std::int64_t language) {
  return resourcesFolder + "/" + std::string(folderForLanguage(language));
}

}  // namespace l10n
