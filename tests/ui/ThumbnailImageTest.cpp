/*
 * Checks the reduction of a scanned page to the small picture kept with its record. The table
 * tests cover the size arithmetic of fittedPixelSize alone; the ReduceForRecord tests then run
 * reduceForRecord on small bitmaps whose averages can be worked out by hand, and on one full A4
 * page. Together they fix the size, the pixel depth and the sharing of the result.
 */
#include <gtest/gtest.h>

#include "ui/ThumbnailImage.h"

namespace {

using fb::image::Bitmap;

struct FitCase {
  const char* name;
  std::int64_t w, h;
  PixelSize expected;
};

class FittedSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedSizeTest, KeepsTheAspectWithinTwiceTheThumbnailBox) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fittedPixelSize(c.w, c.h, kRecordImageMaxWidth, kRecordImageMaxHeight), c.expected);
}

// The smaller ratio decides. For A4 portrait, 246 / 3508 is less than 256 / 2480, so the height
// becomes 246 and the width 2480 × 246 / 3508 = 173.9, rounded to 174. Pages inside the box are
// not enlarged, and a side that would round to 0 stays at 1. The case names become test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FittedSizeTest,
                         ::testing::Values(FitCase{"A4_portrait_300dpi", 2480, 3508, {174, 246}},
                                           FitCase{"A4_landscape_300dpi", 3508, 2480, {256, 181}},
                                           FitCase{"small_page_stays", 200, 100, {200, 100}},
                                           FitCase{"exactly_the_box", 256, 246, {256, 246}},
                                           FitCase{"sliver_keeps_one_pixel", 3, 20000, {1, 246}},
                                           FitCase{"no_pixels", 0, 10, {0, 0}}),
                         [](const auto& info) { return info.param.name; });

TEST(ReduceForRecord, AveragesThePixelsUnderEachTargetPixel) {
  // 4 × 2 grey reduced to 2 × 1 (limit 2 × 2): each target pixel averages a 2 × 2 block.
  std::shared_ptr<Bitmap> grey = Bitmap::createPacked(4, 2, 8);
  const std::uint8_t values[2][4] = {{0, 100, 200, 255}, {50, 50, 10, 15}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) grey->row(y)[x] = values[y][x];
  auto reduced = reduceForRecord(grey, 2, 2);
  ASSERT_TRUE(reduced);
  ASSERT_EQ(reduced->pixelsWide(), 2);
  ASSERT_EQ(reduced->pixelsHigh(), 1);
  EXPECT_EQ(reduced->bitsPerPixel(), 8);
  EXPECT_EQ(reduced->row(0)[0], 50);   // (0 + 100 + 50 + 50) / 4
  EXPECT_EQ(reduced->row(0)[1], 120);  // (200 + 255 + 10 + 15) / 4

  // Colour keeps its channels apart.
  std::shared_ptr<Bitmap> rgb = Bitmap::createPacked(2, 2, 24);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // The first channel is constant, the second changes only by column (0, 100) and the third
      // only by row (0, 40). The means 200, 50 and 20 therefore differ, and a mix-up of channels
      // would show.
      std::uint8_t* p = rgb->row(y) + 3 * x;
      p[0] = 200;
      p[1] = static_cast<std::uint8_t>(x * 100);
      p[2] = static_cast<std::uint8_t>(y * 40);
    }
  auto one = reduceForRecord(rgb, 1, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->bitsPerPixel(), 24);
  EXPECT_EQ(one->row(0)[0], 200);
  EXPECT_EQ(one->row(0)[1], 50);
  EXPECT_EQ(one->row(0)[2], 20);
}

TEST(ReduceForRecord, LineArtBecomesGreyAndAFittingPageIsKeptAsItIs) {
  // 16 × 1 line art, the left half black (0 bits), the right half white.
  std::shared_ptr<Bitmap> bits = Bitmap::createPacked(16, 1, 1);
  bits->row(0)[0] = 0x00;
  bits->row(0)[1] = 0xFF;
  // Eight source pixels, exactly one byte, fall under each target pixel. The scale of 1/8 would
  // leave no height, yet the single row remains.
  auto reduced = reduceForRecord(bits, 2, 1);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->bitsPerPixel(), 8);
  EXPECT_EQ(reduced->row(0)[0], 0);
  EXPECT_EQ(reduced->row(0)[1], 255);

  std::shared_ptr<Bitmap> small = Bitmap::createPacked(100, 80, 24);
  // The pointers are compared, not the pixels: a page that already fits comes back as the same
  // shared bitmap, without a copy.
  EXPECT_EQ(reduceForRecord(small).get(), small.get());
  EXPECT_EQ(reduceForRecord(nullptr), nullptr);
}

TEST(ReduceForRecord, AnA4PageShrinksToUnderTwoHundredKilobytes) {
  std::shared_ptr<Bitmap> page = Bitmap::createPacked(2480, 3508, 24);
  ASSERT_TRUE(page);
  auto reduced = reduceForRecord(page);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->pixelsWide(), 174);
  EXPECT_EQ(reduced->pixelsHigh(), 246);
  // 174 × 246 pixels of 3 bytes are 128,412 bytes, which leaves room under 204,800 for row
  // padding. The full page has about 26 million.
  EXPECT_LT(reduced->byteCount(), 200u * 1024);
}

}  // namespace
