/*
 * Converts between text and length-prefixed fields, staying within the given capacity both ways.
 */
#include "sources/common/PascalString.h"

#include <algorithm>
#include <cstring>

namespace fb::sourcekit {

void setPascalString(char* field, std::size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  std::memset(field, 0, capacity);
  std::size_t room = std::min<std::size_t>(capacity - 1, 255);
  std::size_t n = std::min(text.size(), room);
  // text[n] is the first byte left out. With room for 4, "abc€" would be cut inside the three-byte
  // sign, so n steps back to 3.
  if (n < text.size())  // step back over continuation bytes of a cut character
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  field[0] = static_cast<char>(n);
  std::memcpy(field + 1, text.data(), n);
}

std::string pascalString(const char* field, std::size_t capacity) {
  if (capacity == 0) return {};
  // Without the unsigned cast, lengths above 127 could turn negative.
  std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(field[0]), capacity - 1);
  return std::string(field + 1, n);
}

}  // namespace fb::sourcekit
