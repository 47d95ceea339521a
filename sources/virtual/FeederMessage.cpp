/*
 * Fetches feeder texts from the language folder below resourcesFolder and reports an empty feeder
 * with them.
 */
#include "sources/virtual/FeederMessage.h"

#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/LanguageFolder.h"

namespace fb::virtualfeeder {

std::string feederText(const std::string& resourcesFolder, std::int64_t language, const char* key) {
  return fb::lookupText(fb::LanguageFolder::load(resourcesFolder + "/" +
                                                 std::string(l10n::folderForLanguage(language))),
                        key);
}

void tellFeederEmpty(const std::string& resourcesFolder, std::int64_t language, SetupUi& ui) {
  // Held in a local because the console line and the dialog both take this text; the title needs a
  // second lookup under its own key.
  const std::string message = feederText(resourcesFolder, language, "VFFeederEmpty");
  fb::consolef("Zelvora Virtual Feeder: %s", message.c_str());
  ui.tell(feederText(resourcesFolder, language, "VFTitle"), message);
}

}  // namespace fb::virtualfeeder
