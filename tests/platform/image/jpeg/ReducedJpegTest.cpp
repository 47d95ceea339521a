// JPEG pages decoded at reduced scale: the DCT scaling chosen for the size asked for, the size
// stated for the full page, and pixels that average the full decode's under them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

namespace {

using fb::image::Bitmap;

// Fills every byte with a sine of its column plus row, so values run from 28 to 228 and repeat
// about every 251 bytes. Such slow change leaves little for JPEG to lose, which lets the averaging
// test use a tight limit. Gives null when encoding fails, so callers assert first.
std::unique_ptr<fb::image::ImageSource> jpegOf(std::int64_t w, std::int64_t h, int bits) {
  std::unique_ptr<Bitmap> page = Bitmap::createPacked(w, h, bits);
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t i = 0; i < page->bytesPerRow(); ++i)
      page->row(y)[i] = static_cast<std::uint8_t>(128 + 100 * std::sin((i + y) / 40.0));
  auto bytes = fb::image::encode(fb::image::Format::JPEG, {.bitmap = page.get()}, {.quality = 90});
  if (!bytes) return nullptr;
  return fb::image::ImageSource::openData(std::move(*bytes));
}

TEST(ReducedJpeg, TakesTheSmallestScalingThatKeepsTheSizeAskedFor) {
  struct Case {
    const char* name;
    std::int64_t minWidth, minHeight;
    std::int64_t width, height;  // decoded
  };
  auto source = jpegOf(2480, 3508, 24);
  ASSERT_TRUE(source);
  // The scales are eighths, quarters, halves and full. For 348 x 492 an eighth is only 310 wide,
  // too small, so the quarter, 620 x 877, is taken. An eighth of 3508 is 438.5 and comes out as
  // 439. A request beyond the page gives the full size, never an enlargement.
  for (const Case& c : {Case{"quarter", 348, 492, 620, 877}, Case{"eighth", 100, 100, 310, 439},
                        Case{"half", 700, 1000, 1240, 1754}, Case{"full", 2000, 3000, 2480, 3508},
                        Case{"larger_than_the_page", 5000, 5000, 2480, 3508}}) {
    SCOPED_TRACE(c.name);
    fb::image::ReducedPage page = source->reducedPageAt(0, c.minWidth, c.minHeight);
    ASSERT_TRUE(page.bitmap);
    EXPECT_EQ(page.bitmap->pixelsWide(), c.width);
    EXPECT_EQ(page.bitmap->pixelsHigh(), c.height);
    EXPECT_EQ(page.bitmap->bitsPerPixel(), 24);
    EXPECT_EQ(page.fullWidth, 2480);
    EXPECT_EQ(page.fullHeight, 3508);
  }
  EXPECT_FALSE(source->reducedPageAt(1, 10, 10).bitmap);
}

TEST(ReducedJpeg, APixelAveragesTheFullDecodeUnderIt) {
  auto source = jpegOf(640, 480, 8);
  ASSERT_TRUE(source);
  std::unique_ptr<Bitmap> full = source->bitmapAt(0);
  fb::image::ReducedPage quarter = source->reducedPageAt(0, 160, 120);
  ASSERT_TRUE(full && quarter.bitmap);
  ASSERT_EQ(quarter.bitmap->pixelsWide(), 160);
  ASSERT_EQ(quarter.bitmap->bitsPerPixel(), 8);
  double worst = 0;
  for (std::int64_t y = 0; y < 120; ++y)
    for (std::int64_t x = 0; x < 160; ++x) {
      // One quarter-scale pixel covers 4 x 4 full pixels, hence the division by 16. Indexing by 4
      // * x + dx holds because an 8-bit page has one byte per pixel.
      int sum = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) sum += full->row(4 * y + dy)[4 * x + dx];
      worst = std::max(worst, std::abs(sum / 16.0 - quarter.bitmap->row(y)[x]));
    }
  // The limit applies to the worst single pixel, not to the mean.
  EXPECT_LT(worst, 6.0);
}

}  // namespace
