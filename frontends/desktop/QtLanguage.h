#pragma once
// Qt's own texts (the buttons and labels of its standard dialogs) in the interface language:
// the name of Qt's translation for a language folder of the program.

#include <string>

namespace fbdesk {

// "de.lproj" → "de", "pt-BR.lproj" → "pt_BR", "zh-Hant.lproj" → "zh_TW", "zh-Hans.lproj" →
// "zh_CN", "da-DK.lproj" → "da", "nb.lproj" → "nb"; a path may lead the folder's name. Empty for
// English and for anything that is no language folder.
std::string qtTranslationName(const std::string& languageFolder);

}  // namespace fbdesk
