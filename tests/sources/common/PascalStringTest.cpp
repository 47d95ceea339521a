/*
 * Writes text into fixed fields as a length byte, the characters and a zero filling, then reads it
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sources/common/PascalString.h"

using namespace fb::sourcekit;

TEST(PascalString, TextIsStoredWithItsLengthAndCutToTheField) {
  // With capacity 34 one byte goes to the length and 33 remain: 32 letters plus the two bytes of é
  // need 34, so the text is cut back to 32.
  struct Case {
    std::string text;
    std::size_t capacity;
    std::string stored;
  } cases[] = {
      {"", 34, ""},
      {"Zelvora", 34, "Zelvora"},
      {std::string(40, 'x'), 34, std::string(33, 'x')},
      {std::string(33, 'y'), 34, std::string(33, 'y')},
      {std::string(32, 'a') + "\xC3\xA9", 34, std::string(32, 'a')},  // "é" does not fit whole
      {std::string(31, 'a') + "\xC3\xA9", 34, std::string(31, 'a') + "\xC3\xA9"},
      {std::string(300, 'p'), 256, std::string(255, 'p')},
  };
  for (const auto& c : cases) {
    // Filled with a nonzero byte, so the zeros checked below must have been written by
    // setPascalString.
    std::string field(c.capacity, '\x77');
    setPascalString(field.data(), c.capacity, c.text);
    EXPECT_EQ(static_cast<unsigned char>(field[0]), c.stored.size());
    EXPECT_EQ(pascalString(field.data(), c.capacity), c.stored);
    for (std::size_t i = 1 + c.stored.size(); i < c.capacity; ++i)
      ASSERT_EQ(field[i], 0) << "byte " << i << " of " << c.text.size() << "-char text";
  }
}

TEST(PascalString, ALengthBeyondTheFieldIsClamped) {
  char field[34];
  std::memset(field, 'z', sizeof field);
  // 200 is more than the 33 bytes that follow, so trusting it would read past the array.
  field[0] = static_cast<char>(200);
  EXPECT_EQ(pascalString(field, sizeof field), std::string(33, 'z'));
}
