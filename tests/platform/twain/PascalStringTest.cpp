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
