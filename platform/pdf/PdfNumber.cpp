/*
 * Formats a double with four fixed decimals and then trims the text: 595.2 first becomes
 * "595.2000" and ends as "595.2".
 */
#include "platform/pdf/PdfNumber.h"

#include <charconv>
#include <cmath>

namespace fb::pdf {

std::string pdfNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  // std::to_chars never consults the locale.
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  // A value too long for the buffer in fixed notation, such as 1e300, ends here.
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.size() == 2 && text[0] == '-' && text[1] == '0') text.erase(0, 1);  // no "-0"
  return text;
}

}  // namespace fb::pdf
