#pragma once
// TWAIN string fields on this platform hold Pascal strings: a length byte, then the characters.
// Shared by the data sources; a cut never splits a UTF-8 character, so a long name stays valid
// text in the field.

#include <cstddef>
#include <string>
#include <string_view>

namespace fb::sourcekit {

// Writes `text` into a field of `capacity` bytes, zero-filled after the characters. The text is
// cut to what fits (capacity - 1 characters, at most 255: 33 in a TW_STR32, 255 in a TW_STR255),
// never in the middle of a UTF-8 character.
void setPascalString(char* field, std::size_t capacity, std::string_view text);

// Reads a Pascal string field; a length byte beyond the field is clamped to it.
std::string pascalString(const char* field, std::size_t capacity);

}  // namespace fb::sourcekit
