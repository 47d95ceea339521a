/*
 * Chooses the folder of string tables for a language index once, at construction, and answers
 * later lookups from it, with an argument filled in where asked.
 */
#include "sources/sane/BridgeTexts.h"

#include "l10n/LanguageCatalogue.h"

namespace fb::sanebridge {

BridgeTexts::BridgeTexts(const std::string& resourcesFolder, std::int64_t language)
    : folder_(fb::LanguageFolder::load(resourcesFolder + "/" +
                                       std::string(l10n::folderForLanguage(language)))) {}

std::string BridgeTexts::text(std::string_view key) const {
  return fb::lookupText(folder_, key);
}

std::string BridgeTexts::text(std::string_view key, std::string_view argument) const {
  return fillPlaceholder(text(key), argument);
}

std::string fillPlaceholder(std::string_view format, std::string_view argument) {
  std::string out(format);
  // One search only, so a "%@" inside the argument stays as it is.
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

}  // namespace fb::sanebridge
