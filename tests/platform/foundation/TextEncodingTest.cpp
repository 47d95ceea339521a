/*
 * Checks conversions between UTF-8, UTF-16 and raw bytes in both byte orders, and decoding led by
 * a byte order mark. Ill-formed input does not fail: the bad part becomes U+FFFD and the rest is
 * kept.
 */
#include <gtest/gtest.h>

#include "platform/foundation/TextEncoding.h"

namespace {

using namespace fb::text;

// In E7 B9 'x', B9 fits the form E7 begins but 'x' does not, so the two bytes give one U+FFFD and
// 'x' is read afresh. C0 can begin no form, so C0 AF gives two.
TEST(TextEncoding, Utf8ToUtf16) {
  struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE7\xB9\x81", u"\u7E41"},
      {"\xF0\x9D\x84\x9E", u"\U0001D11E"},
      // Ill-formed input: one U+FFFD per maximal ill-formed part, then reading goes on.
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},  // truncated at the end
      {"\xE7\xB9"
       "x",
       u"\uFFFDx"},                                       // truncated three-byte form
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80", u"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(TextEncoding, Utf16ToUtf8RepairsLoneSurrogates) {
  EXPECT_EQ(utf16ToUtf8(u"\U0001D11E\u00E9"), "\xF0\x9D\x84\x9E\xC3\xA9");
  // D834 needs a low surrogate after it; 'x' is none, so it survives as its own character.
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xD834, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xDD1E}), "\xEF\xBF\xBD");
}

TEST(TextEncoding, ByteOrders) {
  std::u16string units = u"A\u7E41";
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(utf16ToBytes(units, ByteOrder::LittleEndian), std::string("A\0\x41\x7E", 4));
  EXPECT_EQ(utf16ToBytes(units, ByteOrder::BigEndian), std::string("\0A\x7E\x41", 4));
  // The fifth byte is half a unit and is dropped.
  EXPECT_EQ(utf16FromBytes(std::string("\0A\x7E\x41\x99", 5), ByteOrder::BigEndian), units);
  // The literal is split because 'A' would otherwise count as another hex digit of \xFE.
  EXPECT_EQ(utf16leWithBom("A"), std::string("\xFF\xFE"
                                             "A\0",
                                             4));
}

TEST(TextEncoding, DecodeByByteOrderMark) {
  // A mark selects the encoding and is left out of the text; bytes without one are read as UTF-8.
  struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "plain"},
      {"\xEF\xBB\xBF"
       "bom",
       "bom"},
      {std::string("\xFF\xFE"
                   "h\0\xE9\0",
                   6),
       "h\xC3\xA9"},
      {std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
      {"bad\xFF", "bad\xEF\xBF\xBD"},
      {"Fran\xC3\xA7"
       "ais \xE6\x97\xA5 \xF0\x9F\x98\x80",
       "Fran\xC3\xA7"
       "ais \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      // A surrogate and an overlong form are no UTF-8, whatever their bytes look like.
      {"\xED\xA0\x80|\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeWithByteOrderMark(c.bytes), c.text);
}

}  // namespace
