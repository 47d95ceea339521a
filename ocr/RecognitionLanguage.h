#pragma once
// The language text recognition uses for an interface language: the name of its Tesseract
// data ("eng", "deu", "chi_sim", …), looked up by the catalogue's language index. Indexes
// outside 0-26 read as English, as everywhere else. Whether the data is installed is the
// recognizer's question: a language without data is recognised as English.

#include <cstdint>
#include <string_view>

namespace ocr {

inline constexpr std::string_view kFallbackLanguage = "eng";

std::string_view recognitionLanguageFor(std::int64_t languageIndex);

}  // namespace ocr
