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

// A page at full size against the plain average it stands for: target pixel (tx, ty) averages
// the source pixels [tx × w / tw, (tx + 1) × w / tw) × [ty × h / th, (ty + 1) × h / th), summed
// in integers and rounded half up, sample for sample (line art read as 0 or 255).
struct FullCase {
  const char* name;
  std::int64_t width, height;
  int bits;
  PixelSize target;  // {0, 0}: the record's fitted size
  bool white = false;
};

class ReduceToSizeTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(ReduceToSizeTest, GivesTheExactAverageUnderEachTargetPixel) {
  const FullCase& c = GetParam();
  std::shared_ptr<Bitmap> page = Bitmap::createPacked(c.width, c.height, c.bits);
  std::uint32_t state = 777;
  for (std::int64_t y = 0; y < c.height; ++y)
    for (std::int64_t i = 0; i < page->bytesPerRow(); ++i) {
      state = state * 1664525u + 1013904223u;
      // Text-like rows of dark and light next to a ramp, so that edges fall inside the boxes.
      page->row(y)[i] = c.white       ? 255
                        : (y / 5) % 2 ? static_cast<std::uint8_t>(state >> 24)
                                      : static_cast<std::uint8_t>((i * 7 + y) % 256);
    }
  const PixelSize target = c.target.width ? c.target
                                          : fittedPixelSize(c.width, c.height, kRecordImageMaxWidth,
                                                            kRecordImageMaxHeight);
  auto reduced = reduceToSize(page, target);
  ASSERT_TRUE(reduced);
  ASSERT_EQ(reduced->pixelsWide(), target.width);
  ASSERT_EQ(reduced->pixelsHigh(), target.height);
  const int channels = c.bits == 24 ? 3 : 1;
  ASSERT_EQ(reduced->bitsPerPixel(), 8 * channels);
  auto sample = [&](std::int64_t x, std::int64_t y, int k) -> std::uint64_t {
    if (c.bits == 1) return (page->row(y)[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return page->row(y)[x * channels + k];
  };
  for (std::int64_t ty = 0; ty < target.height; ++ty) {
    const std::int64_t y0 = ty * c.height / target.height, y1 = (ty + 1) * c.height / target.height;
    for (std::int64_t tx = 0; tx < target.width; ++tx) {
      const std::int64_t x0 = tx * c.width / target.width, x1 = (tx + 1) * c.width / target.width;
      const auto n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
      for (int k = 0; k < channels; ++k) {
        std::uint64_t sum = 0;
        for (std::int64_t y = y0; y < y1; ++y)
          for (std::int64_t x = x0; x < x1; ++x) sum += sample(x, y, k);
        ASSERT_EQ(reduced->row(ty)[tx * channels + k], (sum + n / 2) / n)
            << "pixel " << tx << ", " << ty << ", sample " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReduceToSizeTest,
    ::testing::Values(FullCase{"a4_colour", 2480, 3508, 24, {}},
                      FullCase{"a4_grey", 2480, 3508, 8, {}},
                      FullCase{"a4_line_art", 2480, 3508, 1, {}},
                      FullCase{"landscape_colour", 3508, 2480, 24, {}},
                      FullCase{"boxes_of_two_sizes", 2001, 2803, 24, {}},
                      FullCase{"line_art_row_ends_mid_byte", 1003, 1501, 1, {}},
                      FullCase{"sliver", 3, 20000, 8, {}},
                      FullCase{"any_target", 997, 1313, 24, {71, 379}},
                      // A white box of 257 rows of weight 1 fills a 16-bit sum exactly; one
                      // more row needs a wider sum.
                      FullCase{"white_257_rows_into_one", 40, 257, 24, {3, 1}, true},
                      FullCase{"white_258_rows_into_one", 40, 258, 24, {3, 1}, true},
                      FullCase{"tall_boxes", 30, 5000, 8, {7, 3}}),
    [](const auto& info) { return info.param.name; });

// A page decoded at 1/k (each side divided by k, rounded up) against the full page it stands
// for: each of its pixels repeated over a k × k block, the last blocks cut short at the page's
// edge. Averaged by overlap, the reduced page must give the full page's own record, sample for
// sample.
struct ScaledCase {
  const char* name;
  std::int64_t fullWidth, fullHeight;
  int scale, bits;
};

class ReduceScaledTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ReduceScaledTest, AveragesAsTheFullPageItStandsFor) {
  const ScaledCase& c = GetParam();
  const std::int64_t w = (c.fullWidth + c.scale - 1) / c.scale;
  const std::int64_t h = (c.fullHeight + c.scale - 1) / c.scale;
  const int channels = c.bits / 8;
  std::shared_ptr<Bitmap> reduced = Bitmap::createPacked(w, h, c.bits);
  std::uint32_t state = 12345;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t i = 0; i < w * channels; ++i) {
      state = state * 1664525u + 1013904223u;
      // Text-like rows of dark and light next to a ramp, so that edges fall inside blocks.
      reduced->row(y)[i] = (y / 3) % 2 ? static_cast<std::uint8_t>(state >> 24)
                                       : static_cast<std::uint8_t>((i * 7) % 256);
    }
  std::shared_ptr<Bitmap> full = Bitmap::createPacked(c.fullWidth, c.fullHeight, c.bits);
  for (std::int64_t y = 0; y < c.fullHeight; ++y)
    for (std::int64_t x = 0; x < c.fullWidth; ++x)
      for (int k = 0; k < channels; ++k)
        full->row(y)[x * channels + k] = reduced->row(y / c.scale)[(x / c.scale) * channels + k];

  const PixelSize target =
      fittedPixelSize(c.fullWidth, c.fullHeight, kRecordImageMaxWidth, kRecordImageMaxHeight);
  auto fromReduced = reduceScaledToSize(reduced, {c.fullWidth, c.fullHeight}, target);
  auto fromFull = reduceToSize(full, target);
  ASSERT_TRUE(fromReduced);
  ASSERT_TRUE(fromFull);
  ASSERT_EQ(fromReduced->pixelsWide(), target.width);
  ASSERT_EQ(fromReduced->pixelsHigh(), target.height);
  ASSERT_EQ(fromReduced->bitsPerPixel(), c.bits);
  for (std::int64_t y = 0; y < target.height; ++y)
    for (std::int64_t i = 0; i < target.width * channels; ++i)
      ASSERT_EQ(fromReduced->row(y)[i], fromFull->row(y)[i]) << "row " << y << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Scales, ReduceScaledTest,
                         ::testing::Values(ScaledCase{"a4_colour_quarter", 2480, 3508, 4, 24},
                                           ScaledCase{"a4_grey_eighth", 2480, 3508, 8, 8},
                                           ScaledCase{"landscape_half", 1754, 1240, 2, 24},
                                           ScaledCase{"blocks_cut_short", 2001, 2803, 8, 24},
                                           ScaledCase{"narrow_quarter", 1000, 3000, 4, 8}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
