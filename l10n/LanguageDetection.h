#pragma once
// Detection of the interface language from the first preferred-language tag of the system
// (for example "pt-BR", "zh-Hant-TW", "de-DE").

#include <cstdint>
#include <optional>
#include <string_view>

#include "l10n/LanguageCatalogue.h"

namespace l10n {

// The catalogue index that `tag` selects, or nullopt when it begins with no prefix. Prefixes
// are tested in a fixed order and without regard to letter case: "zh" gives 1 for "zh-Hant"
// and 2 otherwise, "fr" gives 18 for "fr-CA" and 6 otherwise, "pt-BR" is tested before "pt".
// A tag shorter than a prefix does not begin with it.
std::optional<std::int32_t> detectLanguage(std::string_view tag);

// The edition's restriction of a detected language: with a supported-language list, a
// language outside it becomes English (0).
std::int32_t restrictToSupported(SupportedList list, std::int32_t language);

// A language taken from outside (the profile, the data source's file) as the interface may
// show it: one the edition does not offer, or no catalogue index at all, becomes English (0),
// as detection would make it.
std::int32_t offeredLanguage(SupportedList list, std::int64_t language);

}  // namespace l10n
