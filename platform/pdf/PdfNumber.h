#pragma once
// Numbers as PDF writes them: plain decimal, no exponent, '.' as the decimal point whatever the
// user's locale says.

#include <string>

namespace fb::pdf {

// At most four decimals, trailing zeros dropped ("612", "595.2", "-0.5"); non-finite values
// become "0".
std::string pdfNumber(double value);

}  // namespace fb::pdf
