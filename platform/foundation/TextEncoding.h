#pragma once
// Conversions between UTF-8 (the program's text), UTF-16 code units and UTF-16 byte streams.
// Decoding never fails: every ill-formed UTF-8 sequence and every unpaired surrogate becomes
// U+FFFD, one replacement per maximal ill-formed part, so hostile bytes cannot stop a reader.

#include <string>
#include <string_view>

namespace fb::text {

// Appends the UTF-8 form of one code point (surrogates and values above U+10FFFF as U+FFFD).
void appendUtf8(std::string& out, char32_t codePoint);

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Byte streams of UTF-16 code units in a given byte order (an odd last byte is ignored).
enum class ByteOrder { LittleEndian, BigEndian };
std::u16string utf16FromBytes(std::string_view bytes, ByteOrder order);
std::string utf16ToBytes(std::u16string_view units, ByteOrder order);

// The whole text as UTF-16 little-endian, preceded by the byte-order mark FF FE.
std::string utf16leWithBom(std::string_view utf8);

// Reads text whose encoding is told by its byte-order mark: EF BB BF (UTF-8), FF FE (UTF-16
// little-endian), FE FF (UTF-16 big-endian); no mark means UTF-8. The mark is not part of the
// result.
std::string decodeWithByteOrderMark(std::string_view bytes);

// The text with every byte that is not part of a well-formed UTF-8 sequence written as the
// four characters "\xNN" (upper-case hex), so that text of any origin can be shown as it is.
std::string escapeInvalidUtf8(std::string_view bytes);
// Whether the text is well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace fb::text
