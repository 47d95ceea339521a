/*
 * Cuts configuration text into lines, lines into two tokens, and the value token into a number.
 * parseDebugLevel passes each piece to applyConfigLine together with the same level, which changes
 * only on a matching line, so later settings override earlier ones.
 */
#include "log/DebugConfig.h"

#include <climits>
#include <string>

namespace fblog {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Takes the next token of at most kConfigTokenLength characters after skipping white space,
// as the scanf conversion "%255s" does. Empty when the text is used up.
std::string_view nextToken(std::string_view& rest) {
  std::size_t start = 0;
  while (start < rest.size() && isSpace(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !isSpace(rest[end]) && end - start < kConfigTokenLength) ++end;
  std::string_view token = rest.substr(start, end - start);
  // Moves the caller's view past the token, so the next call carries on there; a 300-character
  // word comes out as 255 and then 45 characters.
  rest.remove_prefix(end);
  return token;
}

}  // namespace

std::int32_t atoiValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at every digit keeps the multiplication from overflowing. The limit is one above
    // INT_MAX so that "-2147483648" is still reached exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // Only a positive value can still be one too large here.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<std::int32_t>(value);
}

void applyConfigLine(std::string_view line, std::int32_t& level) {
  line = line.substr(0, line.find('\0'));
  std::string_view key = nextToken(line);
  std::string_view value = nextToken(line);
  if (key.empty() || value.empty()) return;  // the line needs both tokens
  if (key == "DebugLevel") level = atoiValue(value);
}

std::int32_t parseDebugLevel(std::string_view contents) {
  std::int32_t level = 0;
  while (!contents.empty()) {
    std::size_t length = contents.find('\n');
    // The line feed belongs to the piece, so even an empty line removes one character and the loop
    // ends.
    length = length == std::string_view::npos ? contents.size() : length + 1;
    // A line of 1500 characters is handled as pieces of 1023 and 477, and the second is parsed as
    // a line of its own.
    if (length > kConfigReadLength) length = kConfigReadLength;
    applyConfigLine(contents.substr(0, length), level);
    contents.remove_prefix(length);
  }
  return level;
}

}  // namespace fblog
