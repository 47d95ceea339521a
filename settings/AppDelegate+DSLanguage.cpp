// The data source's language file of the application object (see settings/DSLanguageFile.h).

#include "app/AppDelegate.h"
#include "l10n/LanguageCatalogue.h"
#include "log/Log.h"
#include "product/EditionTable.h"
#include "settings/DSLanguageFile.h"

// Runs the language-file exchange for the currently selected data source, passing `direction` and
// `orgLanaguage` through unchanged. The values live in two settings objects, so they are gathered
// into one struct for the call and copied back afterwards.
void AppDelegate::ReadWriteDSLanguageSetting(std::int32_t direction, std::int32_t orgLanaguage) {
  fblog::entry("ReadWriteDSLanguageSetting");
  // Without a catalogue entry for the chosen source there is no file to read or write.
  if (catalogue.currentDSIndex < 0 ||
      catalogue.currentDSIndex >= static_cast<std::int32_t>(catalogue.dsDatas.size())) {
    fblog::event("ReadWriteDSLanguageSetting", "no data source bundle");
    // The early return logs its own exit to keep entry and exit lines paired.
    fblog::exit("ReadWriteDSLanguageSetting");
    return;
  }
  std::string path =
      dslanguage::settingsFilePath(catalogue.dsDatas[catalogue.currentDSIndex].dsPath);
  fblog::textValue("DS Path", path);

  dslanguage::LanguageFields fields{languages.dsOldLanguage, profile.profileLanguage,
                                    languages.currentLanguage};
  dslanguage::Outcome outcome =
      dslanguage::readWriteDSLanguageSetting(path, direction, orgLanaguage, fields);
  // Copied back whatever the outcome.
  languages.dsOldLanguage = fields.dsOldLanguage;
  profile.profileLanguage = fields.profileLanguage;
  languages.currentLanguage = fields.currentLanguage;
  // The list position is recomputed only when a language was adopted and the edition restricts its
  // languages. This must follow the copy above, since it looks up the new profileLanguage.
  if (outcome == dslanguage::Outcome::Adopted && currentEdition().supportedLanguage)
    profile.supportLanguageProfileLanguage =
        l10n::positionInList(currentEdition().supportedLanguage, profile.profileLanguage,
                             profile.supportLanguageProfileLanguage);
  fblog::exit("ReadWriteDSLanguageSetting");
}
