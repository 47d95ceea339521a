/*
 * Joins the resources folder and a language's folder name into a path, and hands a path to the
 * platform's folder loader.
 */
#include "l10n/LoadLanguageFolder.h"

#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/LanguageFolder.h"

namespace l10n {

LanguageFolderRef loadLanguageFolder(const std::string& path) {
  return fb::LanguageFolder::loadShared(path);
}

std::string languageFolderPath(const std::string& resourcesFolder, std::int64_t language) {
  return resourcesFolder + "/" + std::string(folderForLanguage(language));
}

}  // namespace l10n
