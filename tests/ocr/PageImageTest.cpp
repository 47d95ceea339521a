// The page copy that recognition reads: line art and grey as they are (packed), colour as grey
// by luminance, an unstated resolution as 300 dpi, other layouts refused.
#include <gtest/gtest.h>

#include "ocr/PageImage.h"

namespace {

TEST(PageImage, CopiesLineArtAndGreyAndTurnsColourGrey) {
  auto colour = fb::image::Bitmap::create(2, 1, 8, 3, 24, 8, fb::image::ColorSpace::CalibratedRGB);
  ASSERT_TRUE(colour);
  const std::uint8_t rgb[] = {255, 255, 255, 0, 0, 255};
  std::copy(std::begin(rgb), std::end(rgb), colour->bitmapData());
  auto grey = ocr::pageImageFor(*colour, 200);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->bitsPerPixel, 8);
  EXPECT_EQ(grey->bytesPerRow, 2);
  EXPECT_EQ(grey->dpi, 200);
  EXPECT_EQ(grey->pixels, (std::vector<std::uint8_t>{255, 29}));

  // 1-bit rows padded to 4 bytes in the bitmap come out packed to 2.
  auto lineArt =
      fb::image::Bitmap::create(9, 2, 1, 1, 1, 4, fb::image::ColorSpace::CalibratedWhite);
  ASSERT_TRUE(lineArt);
  const std::uint8_t bits[] = {0xF0, 0x80, 0xEE, 0xEE, 0x0F, 0x00, 0xEE, 0xEE};
  std::copy(std::begin(bits), std::end(bits), lineArt->bitmapData());
  auto packed = ocr::pageImageFor(*lineArt, 0);
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->bitsPerPixel, 1);
  EXPECT_EQ(packed->dpi, 300);
  EXPECT_EQ(packed->pixels, (std::vector<std::uint8_t>{0xF0, 0x80, 0x0F, 0x00}));

  auto deep = fb::image::Bitmap::create(2, 2, 16, 1, 16, 4, fb::image::ColorSpace::CalibratedWhite);
  if (deep) {
    EXPECT_FALSE(ocr::pageImageFor(*deep, 300));
  }
}

}  // namespace
