#pragma once
// The user's first preferred language, as a language tag ("en", "pt-BR", "zh-Hant-TW"), taken
// from the environment: the first entry of LANGUAGE's colon-separated list, else the first
// set one of LC_ALL, LC_MESSAGES and LANG. Locale names become tags: the codeset and modifier
// are dropped ("de_DE@euro" → "de-DE"), Chinese regions get their script ("zh_TW" →
// "zh-Hant-TW", "zh_CN" → "zh-Hans-CN"), and "C", "POSIX" or nothing at all give "en".

#include <string>
#include <string_view>

#include "platform/foundation/Environment.h"

namespace fb {

std::string languageTagFromLocale(std::string_view locale);
std::string preferredLanguageTag(const EnvLookup& env);
std::string preferredLanguageTag();  // from the process environment

}  // namespace fb
