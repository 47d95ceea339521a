#pragma once
// Reading the debug-log configuration: plain text, one setting per line, a line being its
// first two whitespace-separated tokens. Only "DebugLevel" is known; its value is read like
// atoi, and the last such line decides.

#include <cstdint>
#include <string_view>

namespace fblog {

// The longest piece of a line taken in one read; a longer line is handled as several lines.
inline constexpr std::size_t kConfigReadLength = 1023;
// The longest token kept; a longer one continues as the next token.
inline constexpr std::size_t kConfigTokenLength = 255;

// A decimal integer as atoi reads it: optional leading white space and sign, then the leading
// digits; anything after them is ignored and no digits give 0. Values beyond the 32-bit range
// are held at its nearest end instead of overflowing.
std::int32_t atoiValue(std::string_view text);

// Applies one read line to the level: when its first token is exactly "DebugLevel" and a
// second token follows, the level becomes that token's value. Reading stops at a NUL byte,
// as a C string does.
void applyConfigLine(std::string_view line, std::int32_t& level);

// The level that a whole configuration text sets, read in pieces of at most 1023 characters
// (each ends after a line feed or at that length); 0 when no line sets one.
std::int32_t parseDebugLevel(std::string_view contents);

}  // namespace fblog
