/*
 * Converts single rows between one-bit, grey and RGB layouts and compares the bytes with worked
 * results. Outputs are filled with 0x33 beforehand, which exposes bytes that were not written or,
 * for a refused depth, bytes that were.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sources/virtual/PixelConvert.h"

using namespace fb::virtualfeeder;
using Bytes = std::vector<std::uint8_t>;

TEST(PixelConvert, RowsConvertBetweenEveryLayout) {
  struct Case {
    const char* name;
    Bytes src;
    int srcBpp;
    std::int64_t width;
    PixelType dst;
    // Grey weighs the colours: 10, 20, 30 gives 2.99 + 11.74 + 3.42, so 18. For line art 128 and
    // above is white: black, white, 128, 127 give the bits 0110, and the four unused bits are set,
    // making 0x6F.
    Bytes out;
  } cases[] = {
      {"rgb to grey", {255, 0, 0, 0, 255, 0, 10, 20, 30}, 24, 3, PixelType::Gray, {76, 150, 18}},
      {"rgb to line art",
       {0, 0, 0, 255, 255, 255, 128, 128, 128, 127, 127, 127},
       24,
       4,
       PixelType::BlackWhite,
       {0x6F}},
      {"grey to line art, unused bits white",
       {0, 255, 127, 128, 0, 0, 0, 0, 255},
       8,
       9,
       PixelType::BlackWhite,
       {0x50, 0xFF}},
      {"line art to grey", {0xA0}, 1, 4, PixelType::Gray, {255, 0, 255, 0}},
      {"line art to rgb", {0x40}, 1, 2, PixelType::Rgb, {0, 0, 0, 255, 255, 255}},
      {"grey to rgb", {7, 200}, 8, 2, PixelType::Rgb, {7, 7, 7, 200, 200, 200}},
      {"same layout is copied", {1, 2, 3, 4, 5, 6}, 24, 2, PixelType::Rgb, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    Bytes out(static_cast<std::size_t>(bytesPerLine(c.dst, c.width)), 0x33);
    ASSERT_TRUE(convertRow(c.src.data(), c.srcBpp, c.width, c.dst, out.data())) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(PixelConvert, UnknownSourceLayoutsAreRefusedUntouched) {
  // Refusal goes by depth alone: the source buffer is large enough even for 8 pixels at 48 bits.
  for (int bpp : {0, 2, 16, 32, 48}) {
    Bytes src(64, 9), out(8, 0x33);
    EXPECT_FALSE(convertRow(src.data(), bpp, 8, PixelType::Gray, out.data())) << bpp;
    EXPECT_EQ(out, Bytes(8, 0x33));
  }
}
