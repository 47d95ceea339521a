#pragma once
// The available list: the languages the edition offers whose folder is installed among the
// resources, in catalogue order, never more than 64 and never empty (English alone when no
// folder is found).

#include <functional>
#include <string>
#include <vector>

#include "l10n/LanguageCatalogue.h"

namespace l10n {

using FolderExists = std::function<bool(const std::string& path)>;

// Logs each folder tried ("Language resource Path") and each record taken ("Language Data").
std::vector<LanguageRecord> buildAvailableLanguages(const std::string& resourcesFolder,
                                                    SupportedList list,
                                                    const FolderExists& folderExists);

// Whether `path` is an existing folder (the default test of buildAvailableLanguages).
bool isFolder(const std::string& path);

}  // namespace l10n
