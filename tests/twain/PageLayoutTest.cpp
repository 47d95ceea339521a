// A page's layout from its TW_IMAGEINFO: resolutions, bytes per line, colour space, the
// high-resolution flag and the receive buffer's size in 64 bits; and the free-memory guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "twain/MemoryTransfer.h"

namespace {

// Both axes get the same resolution, given as a whole part and a fraction in 65536ths.
// BitsPerSample is 1 for line art and 8 otherwise, whatever the number of samples.
TW_IMAGEINFO infoOf(std::int32_t width, std::int32_t length, std::int16_t spp, std::int16_t bpp,
                    std::int16_t whole = 300, std::uint16_t frac = 0) {
  TW_IMAGEINFO info{};
  info.XResolution = {whole, frac};
  info.YResolution = {whole, frac};
  info.ImageWidth = width;
  info.ImageLength = length;
  info.SamplesPerPixel = spp;
  info.BitsPerPixel = bpp;
  info.BitsPerSample[0] = bpp == 1 ? 1 : 8;
  return info;
}

// The expected dpi is whole + frac / 65536; `high` is the flag as the layout stores it, 0 or 1.
struct ResolutionCase {
  std::int16_t whole;
  std::uint16_t frac;
  float dpi;
  std::int32_t high;
};

class ResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionTest, FixedPointAndHighResolutionFlag) {
  const ResolutionCase& c = GetParam();
  PageLayout l = pageLayoutFor(infoOf(100, 100, 1, 8, c.whole, c.frac));
  EXPECT_FLOAT_EQ(l.xResolution, c.dpi);
  EXPECT_FLOAT_EQ(l.yResolution, c.dpi);
  EXPECT_EQ(l.highResolutionPage, c.high);
}

// 32768 / 65536 adds 0.5 and 16384 / 65536 adds 0.25. The flag is off at 300 and at 300.5 but on
// at 301, so half a dot above 300 does not yet make a high-resolution page.
INSTANTIATE_TEST_SUITE_P(Cases, ResolutionTest,
                         ::testing::Values(ResolutionCase{300, 0, 300.0f, 0},
                                           ResolutionCase{301, 0, 301.0f, 1},
                                           ResolutionCase{300, 32768, 300.5f, 0},
                                           ResolutionCase{600, 0, 600.0f, 1},
                                           ResolutionCase{75, 16384, 75.25f, 0}));

// A receiveBytes of -1 means that no usable buffer size exists; bytesPerLine is still checked in
// those cases.
struct SizeCase {
  std::string name;
  std::int32_t width;
  std::int32_t length;
  std::int16_t spp;
  std::int16_t bpp;
  std::int64_t bytesPerLine;
  std::int64_t receiveBytes;
  fb::image::ColorSpace space;
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, BytesPerLineAndBufferIn64Bits) {
  const SizeCase& c = GetParam();
  PageLayout l = pageLayoutFor(infoOf(c.width, c.length, c.spp, c.bpp));
  EXPECT_EQ(l.bytesPerLine, c.bytesPerLine) << c.name;
  EXPECT_EQ(l.receiveBufferBytes, c.receiveBytes) << c.name;
  EXPECT_EQ(l.colorSpace, c.space) << c.name;
}

using CS = fb::image::ColorSpace;
// Line art rounds up to whole bytes: 100 pixels are 12.5 bytes, so 13 per line and 130 for 10
// rows. Other pages take width times samples, 39685 * 3 = 119055, and 56126 such rows make
// 6682080930. With the largest sides a line still fits in 64 bits, but the product, about 1.4e19,
// exceeds the signed limit of about 9.2e18. Sides or samples that leave no positive size give -1
// as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTest,
    ::testing::Values(SizeCase{"line art 100 wide", 100, 10, 1, 1, 13, 130, CS::CalibratedWhite},
                      SizeCase{"colour 100 wide", 100, 10, 3, 24, 300, 3000, CS::CalibratedRGB},
                      SizeCase{"grey 100 wide", 100, 10, 1, 8, 100, 1000, CS::CalibratedWhite},
                      SizeCase{"line art 8 wide", 8, 1, 1, 1, 1, 1, CS::CalibratedWhite},
                      // A4 at 4800 dpi in colour: 6.7 GB, far beyond 32 bits.
                      SizeCase{"A4 colour at 4800 dpi", 39685, 56126, 3, 24, 119055, 6682080930,
                               CS::CalibratedRGB},
                      SizeCase{"largest 32-bit sides", std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::max(), 3, 24, 6442450941,
                               -1 /* overflows 64 bits */, CS::CalibratedRGB},
                      SizeCase{"negative width and length", -100, -10, 3, 24, -300, -1,
                               CS::CalibratedRGB},
                      SizeCase{"zero length", 100, 0, 1, 8, 100, -1, CS::CalibratedWhite},
                      SizeCase{"no samples", 100, 10, 0, 8, 0, -1, CS::CalibratedWhite}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, so "line art 8 wide"
      // becomes "line_art_8_wide". Names must still differ after the replacement.
      std::string n = info.param.name;
      // The cast matters because std::isalnum is undefined for negative char values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ReceiveBufferGuard, FitsOnlyWhatFreeMemoryHolds) {
  // 64 bits wide, since 4 * kGiB would already overflow a 32-bit type.
  constexpr std::uint64_t kGiB = 1ull << 30;
  // A 4800-dpi colour page does not fit in 4 GiB of free memory, and no size overflows.
  const std::int64_t huge = pageLayoutFor(infoOf(39685, 56126, 3, 24)).receiveBufferBytes;
  // The page needs 6682080930 bytes, which lies between 4 GiB (4294967296) and 8 GiB (8589934592).
  // The limit is inclusive: 1000 bytes fit in 1000, 1001 do not.
  EXPECT_FALSE(receiveBufferFits(huge, 4 * kGiB));
  EXPECT_TRUE(receiveBufferFits(huge, 8 * kGiB));
  EXPECT_TRUE(receiveBufferFits(1000, 1000));
  EXPECT_FALSE(receiveBufferFits(1001, 1000));
  // Sizes that could not be computed never fit.
  EXPECT_FALSE(receiveBufferFits(-1, 8 * kGiB));
  // Zero is refused like -1, although no bytes at all would fit anywhere: a page without bytes has
  // nothing to receive.
  EXPECT_FALSE(receiveBufferFits(0, 8 * kGiB));
  // Unreadable statistics (0) guard nothing.
  EXPECT_TRUE(receiveBufferFits(huge, 0));
}

}  // namespace
