#pragma once
// The languages' part of the application object's state: the interface language in force, the
// system's, the data source's before the run, and the languages the edition offers with their
// loaded tables.

#include <cstdint>
#include <vector>

#include "l10n/LanguageCatalogue.h"
#include "l10n/LanguageFolderRef.h"

struct LanguageState {
  std::int32_t currentLanguage = 0;
  std::int32_t supportLanguageCurrentLanguage = 0;
  std::int32_t currentOSLanguage = 0;
  std::int32_t dsOldLanguage = 0;
  // The catalogue entry whose language dsOldLanguage was read from.
  std::int32_t rememberedDSIndex = 0;
  std::vector<l10n::LanguageRecord> availableLanguage;
  std::int32_t availableCount = 0;
  LanguageFolderRef osLangBundle;
  LanguageFolderRef mlangBundle;
};
