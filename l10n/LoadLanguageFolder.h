#pragma once
// Loading the language folder of a catalogue index from the application's resources.

#include <cstdint>
#include <string>

#include "l10n/LanguageFolderRef.h"

namespace l10n {

// The folder at `path`, or null when no folder exists there.
LanguageFolderRef loadLanguageFolder(const std::string& path);

// resourcesFolder + "/" + the folder of `language` ("en.lproj" outside 0-26).
std::string languageFolderPath(const std::string& resourcesFolder, std::int64_t language);

}  // namespace l10n
