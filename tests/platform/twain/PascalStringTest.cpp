/*
 * Checks the counted-string helpers that read and write TWAIN text fields, where byte 0 holds the
 * length and the text follows. The cases cover reading by count, a count larger than the field,
 * cutting text that is too long, and zeroing the rest. The last test passes the field size
 * explicitly and checks that a cut falls between UTF-8 characters.
 */
#include "platform/twain/PascalString.h"

#include <gtest/gtest.h>

#include "platform/twain/TwainTypes.h"

namespace {

using fb::twain::fromPascal;
using fb::twain::toPascal;

TEST(PascalString, ReadsTheCountedCharactersOnly) {
  TW_STR32 field = {};
  field[0] = 4;
  std::memcpy(field + 1, "1.00garbage", 11);
  EXPECT_EQ(fromPascal(field), "1.00");
  field[0] = 0;
  EXPECT_EQ(fromPascal(field), "");
}

TEST(PascalString, ALengthByteBeyondTheFieldStaysInsideIt) {
  TW_STR32 field;
  std::memset(field, 'x', sizeof field);
  // The cast back from char must be unsigned: 200 is negative where char is signed. The reader
  // then has to cap it at the 33 bytes after the count.
  field[0] = static_cast<char>(200);
  EXPECT_EQ(fromPascal(field), std::string(33, 'x'));
}

TEST(PascalString, WritesCutsAndClears) {
  struct Case {
    std::string text;
    std::size_t stored;
  };
  for (const Case& c : {Case{"", 0}, Case{"Zelvora", 7}, Case{std::string(33, 'a'), 33},
                        Case{std::string(40, 'b'), 33}}) {
    TW_STR32 field;
    // The non-zero fill makes any byte that toPascal leaves untouched show up in the loop below.
    std::memset(field, 0x5a, sizeof field);
    toPascal(field, c.text);
    EXPECT_EQ(static_cast<unsigned char>(field[0]), c.stored);
    EXPECT_EQ(fromPascal(field), c.text.substr(0, c.stored));
    for (std::size_t i = c.stored + 1; i < sizeof field; ++i) EXPECT_EQ(field[i], 0) << i;
  }
  TW_STR255 wide;
  toPascal(wide, std::string(300, 'c'));
  EXPECT_EQ(static_cast<unsigned char>(wide[0]), 255);
}

}  // namespace

namespace {

// The capacity includes the count byte, so 34 leaves 33 for text: 32 + 2 bytes is one too many and
// drops the whole "é", while 31 + 2 just fits.
TEST(PascalString, ACutNeverSplitsAUtf8Character) {
  struct Case {
    std::string text;
    std::size_t capacity;
    std::string stored;
  } cases[] = {
      {std::string(32, 'a') + "\xC3\xA9", 34, std::string(32, 'a')},  // "é" does not fit whole
      {std::string(31, 'a') + "\xC3\xA9", 34, std::string(31, 'a') + "\xC3\xA9"},
      {std::string(31, 'a') + "\xE2\x82\xAC", 34, std::string(31, 'a')},  // nor "€"
      {std::string(300, 'p'), 256, std::string(255, 'p')},
  };
  for (const auto& c : cases) {
    std::string field(c.capacity, '\x77');
    toPascal(field.data(), c.capacity, c.text);
    EXPECT_EQ(static_cast<unsigned char>(field[0]), c.stored.size());
    EXPECT_EQ(fromPascal(field.data(), c.capacity), c.stored);
    for (std::size_t i = 1 + c.stored.size(); i < c.capacity; ++i)
      ASSERT_EQ(field[i], 0) << "byte " << i << " of " << c.text.size() << "-char text";
  }
}

}  // namespace
