// The pure pixel conversions behind every decoder.

#include <gtest/gtest.h>

#include "platform/image/PixelOps.h"

using namespace fb::image::pixel;
using Row = std::vector<std::uint8_t>;

TEST(PixelOps, PalettesAreClassifiedByTheirEntries) {
  // BlackWhite takes at most two entries, all pure black or white; a third entry makes the palette
  // Grey. Grey needs equal channels in every entry, so {10, 10, 11}, off by one, counts as Colour.
  struct Case {
    const char* name;
    std::vector<Rgb> palette;
    PaletteKind kind;
  } cases[] = {
      {"black, white", {{0, 0, 0}, {255, 255, 255}}, PaletteKind::BlackWhite},
      {"white, black", {{255, 255, 255}, {0, 0, 0}}, PaletteKind::BlackWhite},
      {"one entry", {{0, 0, 0}}, PaletteKind::BlackWhite},
      {"two greys", {{0, 0, 0}, {128, 128, 128}}, PaletteKind::Grey},
      {"three black and white entries", {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}, PaletteKind::Grey},
      {"256 greys", {}, PaletteKind::Grey},
      {"one colour among greys", {{0, 0, 0}, {10, 10, 11}}, PaletteKind::Colour},
      {"red, blue", {{255, 0, 0}, {0, 0, 255}}, PaletteKind::Colour},
  };
  // Index 5 is the "256 greys" case, left empty above. A case inserted before it would shift the
  // index and fill the wrong palette.
  for (int i = 0; i < 256; ++i)
    cases[5].palette.push_back(Rgb{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  for (const auto& c : cases) EXPECT_EQ(classifyPalette(c.palette), c.kind) << c.name;
}

TEST(PixelOps, OutOfRangeIndicesReadAsBlack) {
  std::vector<Rgb> palette{{255, 255, 255}, {10, 20, 30}};
  EXPECT_EQ(paletteEntry(palette, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(paletteEntry(palette, 2), (Rgb{0, 0, 0}));
  EXPECT_EQ(paletteEntry(palette, 255), (Rgb{0, 0, 0}));
  // Index 7 is past the two entries, so its three output bytes are zero. The output needs three
  // bytes per index, hence 9.
  Row idx{0, 1, 7}, out(9);
  indicesToRgb(idx.data(), out.data(), 3, palette);
  EXPECT_EQ(out, (Row{255, 255, 255, 10, 20, 30, 0, 0, 0}));
}

TEST(PixelOps, BitsExpandMostSignificantFirst) {
  struct Case {
    Row bits;
    std::int64_t width;
    Row grey;
  } cases[] = {
      {{0x80}, 1, {255}},
      {{0x01}, 8, {0, 0, 0, 0, 0, 0, 0, 255}},
      {{0xA5, 0xC0}, 11, {255, 0, 255, 0, 0, 255, 0, 255, 255, 255, 0}},
  };
  for (const auto& c : cases) {
    // The row has room for exactly `width` pixels; unused low bits of the last byte must not be
    // expanded. In the last case 0xC0 supplies just 1, 1, 0.
    Row out(c.width);
    expandBitsToGrey(c.bits.data(), out.data(), c.width);
    EXPECT_EQ(out, c.grey);
  }
}

TEST(PixelOps, IndicesUnpackAtEveryDepth) {
  // Each byte is read from its high end: 0x1B is 00 01 10 11, giving 0, 1, 2, 3 at two bits, and
  // 0x3F gives 3, 15 at four.
  struct Case {
    int bits;
    Row packed;
    std::int64_t width;
    Row indices;
  } cases[] = {
      {1, {0x60}, 3, {0, 1, 1}},
      {2, {0x1B, 0x80}, 5, {0, 1, 2, 3, 2}},
      {4, {0x3F, 0x70}, 3, {3, 15, 7}},
      {8, {9, 200, 4}, 3, {9, 200, 4}},
  };
  for (const auto& c : cases) {
    Row out(c.width);
    unpackIndices(c.packed.data(), out.data(), c.width, c.bits);
    EXPECT_EQ(out, c.indices) << c.bits << " bits";
  }
}

TEST(PixelOps, IndicesPackToBitsByWhiteness) {
  // White is entry 0 here, so index 0 must set a bit: 0, 1, 1, 0, 0, 0, 0, 0 becomes 10011111, or
  // 0x9F. The 0xEE filling shows that the six unused bits of the second byte are cleared.
  std::vector<Rgb> inverted{{255, 255, 255}, {0, 0, 0}};
  Row idx{0, 1, 1, 0, 0, 0, 0, 0, 1, 0}, out(2, 0xEE);
  indicesToBits(idx.data(), out.data(), 10, inverted);
  EXPECT_EQ(out, (Row{0x9F, 0x40}));
}

TEST(PixelOps, CompositionOverWhite) {
  // The colour is not premultiplied: 100 at alpha 51 is 100 * 51 / 255 = 20, plus 255 - 51 = 204
  // of white, which makes 224.
  struct Case {
    int c, a, out;
  } cases[] = {{0, 255, 0}, {0, 0, 255}, {200, 255, 200}, {0, 128, 127}, {100, 51, 224}};
  for (const auto& k : cases)
    EXPECT_EQ(overWhite(std::uint8_t(k.c), std::uint8_t(k.a)), k.out) << k.c << "/" << k.a;
}

TEST(PixelOps, InvertFlipsEveryBit) {
  Row r{0, 255, 0x0F};
  invertBytes(r.data(), r.size());
  EXPECT_EQ(r, (Row{255, 0, 0xF0}));
}
