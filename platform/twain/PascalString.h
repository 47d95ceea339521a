#pragma once
// Pascal strings in the fixed-size string fields of the TWAIN records (TW_STR32, TW_STR255): a
// length byte, then that many characters. Every helper here stays inside the field, whatever
// length byte it finds, so a record from a misbehaving source cannot make us read or write
// past it. A cut never splits a UTF-8 character, so a long name stays valid text in the field.
// The one form for the program, the manager and the data sources.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace fb::twain {

// The characters of the Pascal string in a field of `capacity` bytes; a length byte larger
// than the field allows is cut to the field.
inline std::string fromPascal(const char* field, std::size_t capacity) {
  if (capacity == 0) return {};
  std::size_t length = static_cast<unsigned char>(field[0]);
  length = std::min(length, capacity - 1);
  return std::string(field + 1, length);
}

template <std::size_t N>
std::string fromPascal(const char (&field)[N]) {
  return fromPascal(field, N);
}

// Writes `text` into a field of `capacity` bytes as a Pascal string, cut to what fits (and to
// 255 bytes) without splitting a UTF-8 character, and clears the rest of the field.
inline void toPascal(char* field, std::size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  std::size_t length = std::min({text.size(), capacity - 1, std::size_t{255}});
  if (length < text.size())  // step back over the continuation bytes of a cut character
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memset(field, 0, capacity);
  field[0] = static_cast<char>(static_cast<unsigned char>(length));
  std::memcpy(field + 1, text.data(), length);
}

template <std::size_t N>
void toPascal(char (&field)[N], std::string_view text) {
  toPascal(field, N, text);
}

}  // namespace fb::twain
