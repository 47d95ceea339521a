/*
 * Builds page files in several formats and depths, hands their bytes to TiffStripSource::open and
 * checks which ones it accepts. The bytes come from saveAsJpegWithName by way of a temporary file,
 * or straight from the TIFF encoder. An accepted source must report the page's size and yield its
 * strips in order.
 */
#include "output/TiffStripSource.h"

#include <gtest/gtest.h>

#include <string>

#include "output/FakeOutputServices.h"
#include "output/PageFixtures.h"
#include "output/RasterEncoder.h"
#include "platform/image/Codec.h"
#include "support/TempDir.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// Which page files the merge copies strip by strip: exactly the pages the program's TIFF writer
// makes (at every depth); anything else is decoded and encoded again.
TEST(TiffStripSource, OnlyThePagesTheWriterMakesAreCopied) {
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services{dir.str()};
  auto written = [&](unsigned type, int bpp) {
    // The cases share this one path, so each file is read back before the next call writes there.
    const std::string path = dir.file("page");
    EXPECT_EQ(
        saveAsJpegWithName(services, fbtest::makeImage(300, 700, bpp), type, path, dir.str(), 300),
        1);
    return bytesOf(fbtest::readFile(path));
  };
  auto encoded = [](int bpp, fb::image::TiffCompression compression) {
    auto page = fbtest::makePage(40, 30, bpp);
    return *fb::image::encode(fb::image::Format::TIFF, {.bitmap = page.get()},
                              {.compression = compression});
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool copied;
  } cases[] = {
      {"1-bit page", written(kImageTypeTIFF, 1), true},
      {"8-bit page", written(kImageTypeTIFF, 8), true},
      {"24-bit page", written(kImageTypeTIFF, 24), true},
      {"uncompressed TIFF", encoded(8, fb::image::TiffCompression::None), false},
      {"PNG", written(kImageTypePNG, 8), false},
      {"not an image", bytesOf("II*\0 broken"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = TiffStripSource::open(c.bytes);
    ASSERT_EQ(source != nullptr, c.copied);
    if (!source) continue;
    EXPECT_EQ(source->width(), 300u);
    EXPECT_EQ(source->height(), 700u);
    std::vector<std::uint8_t> strip;
    std::uint32_t rows = 0;
    // The sum counts the last strip as full, so it may pass the height: with 256 rows per strip,
    // three strips give 768 for 700 rows.
    for (std::uint32_t i = 0; i < source->stripCount(); ++i, rows += source->rowsPerStrip()) {
      ASSERT_TRUE(source->readStrip(i, strip));
      EXPECT_FALSE(strip.empty());
    }
    EXPECT_GE(rows, 700u);
    // Valid indexes end at stripCount() - 1, so this one must be refused.
    EXPECT_FALSE(source->readStrip(source->stripCount(), strip));
  }
}

}  // namespace
