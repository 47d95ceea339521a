#include "ocr/RecognitionLanguage.h"

#include <array>

namespace ocr {

std::string_view recognitionLanguageFor(std::int64_t languageIndex) {
  // In catalogue order; both Portuguese and both French share their data.
  static constexpr std::array<std::string_view, 27> kLanguages = {
      "eng", "chi_tra", "chi_sim", "jpn", "kor", "deu", "fra", "spa", "ita",
      "ces", "por",     "rus",     "por", "pol", "bul", "dan", "nld", "fin",
      "fra", "ell",     "hun",     "nor", "ron", "slk", "swe", "tur", "ara"};
  if (languageIndex < 0 || languageIndex >= static_cast<std::int64_t>(kLanguages.size()))
    return kFallbackLanguage;
  return kLanguages[static_cast<std::size_t>(languageIndex)];
}

}  // namespace ocr
