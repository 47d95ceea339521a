/*
 * Checks the two parts that draw a page: RowPainter, which fills spans of one row in three pixel
 * formats, and the segment font, which turns digits into rectangles. Rows are compared byte for
 * byte, so packing, clipping and ink conversion all show in the expected values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sources/virtual/RowPainter.h"
#include "sources/virtual/SegmentFont.h"

using namespace fb::virtualfeeder;

// Pixels are packed from the highest bit, 1 is white, and a span excludes its end. For 3 to 13,
// three white bits remain in the first byte (0xE0) and pixels 8 to 12 go black in the second
// (0x07). Empty and reversed spans draw nothing.
TEST(RowPainter, LineArtSpansClearBitsAcrossBytesAndClip) {
  struct Case {
    std::int64_t x0, x1;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {3, 13, {0xE0, 0x07, 0xFF}},
      {0, 20, {0x00, 0x00, 0x0F}},  // the unused low bits of the last
                                    // byte stay white
      {-5, 2, {0x3F, 0xFF, 0xFF}},
      {18, 100, {0xFF, 0xFF, 0xCF}},
      {8, 16, {0xFF, 0x00, 0xFF}},
      {5, 5, {0xFF, 0xFF, 0xFF}},
      {12, 4, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    // Starts from a pattern that is neither paper nor ink, so a byte that clear() misses is seen.
    std::vector<std::uint8_t> row(3, 0x11);
    RowPainter p(PixelType::BlackWhite, 20, row.data());
    p.clear(kPaper);
    p.fill(c.x0, c.x1, kBlack);
    EXPECT_EQ(row, c.bytes) << c.x0 << ".." << c.x1;
  }
  // White on black sets the bits again.
  std::vector<std::uint8_t> row(3);
  RowPainter p(PixelType::BlackWhite, 20, row.data());
  p.clear(kBlack);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0, 0, 0}));
  p.fill(3, 13, kPaper);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0x1F, 0xF8, 0x00}));
}

TEST(RowPainter, GreyAndColourRowsTakeTheInkAndClip) {
  const Ink red{255, 0, 0};
  std::vector<std::uint8_t> grey(5, 1);
  RowPainter g(PixelType::Gray, 5, grey.data());
  g.clear(kPaper);
  // The span is cut from 3..9 to 3..5, and red is stored as its grey value 76.
  g.fill(3, 9, red);
  EXPECT_EQ(grey, (std::vector<std::uint8_t>{255, 255, 255, 76, 76}));

  std::vector<std::uint8_t> rgb(9, 1);
  RowPainter c(PixelType::Rgb, 3, rgb.data());
  c.clear(Ink{1, 2, 3});
  c.fill(-1, 1, red);
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 1, 2, 3, 1, 2, 3}));
}

// The usual weights give red 0.299 × 255 = 76.2, so 76, and green 0.587 × 255 = 149.7, so 150;
// cutting off instead of rounding would give 149. Line art turns black up to 127 and white from
// 128.
TEST(RowPainter, GreyIsTheRoundedLuminance) {
  struct Case {
    Ink ink;
    int gray;
    bool black;
  } cases[] = {{{255, 255, 255}, 255, false}, {{0, 0, 0}, 0, true},
               {{255, 0, 0}, 76, true},       {{0, 255, 0}, 150, false},
               {{0, 0, 255}, 29, true},       {{128, 128, 128}, 128, false},
               {{127, 127, 127}, 127, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.ink.gray(), c.gray);
    EXPECT_EQ(c.ink.isBlackInLineArt(), c.black);
  }
}

TEST(SegmentFont, DigitsLightTheirSegments) {
  const int expected[10] = {6, 2, 5, 5, 4, 5, 6, 3, 7, 6};
  for (int d = 0; d <= 9; ++d) {
    EXPECT_EQ(__builtin_popcount(segmentsOf(d)), expected[d]) << d;
    EXPECT_EQ(digitRects(d, 0, 0, 20, 40, 5).size(), static_cast<std::size_t>(expected[d]));
  }
  EXPECT_EQ(segmentsOf(10), 0);
  EXPECT_EQ(segmentsOf(-1), 0);
  // 1 is the two right-hand segments, 7 adds the top bar.
  EXPECT_EQ(digitRects(1, 10, 100, 20, 40, 5),
            (std::vector<Rect>{{25, 100, 30, 123}, {25, 118, 30, 140}}));
  // The digits add up: 1 has two segments and 0 has six.
  EXPECT_EQ(numberRects(10, 0, 0, 40).size(), 2u + 6u);
  EXPECT_EQ(numberRects(188, 0, 0, 40).size(), 2u + 7u + 7u);
  // Digits sit side by side, never overlapping.
  auto two = numberRects(88, 0, 0, 40);
  // An 8 lights all seven segments, so rectangles 0 to 6 belong to the left digit and 7 to 13 to
  // the right one.
  std::int64_t firstRight = 0, secondLeft = 1 << 30;
  for (std::size_t i = 0; i < 7; ++i) firstRight = std::max(firstRight, two[i].x1);
  for (std::size_t i = 7; i < 14; ++i) secondLeft = std::min(secondLeft, two[i].x0);
  EXPECT_LT(firstRight, secondLeft);
  EXPECT_EQ(numberWidth(2, 40), two[13].x1 - two[0].x0);
}
