/*
 * Checks the raster page encoder at two levels: the arithmetic between pixels, points and
 * resolution, then files written from synthetic images. The file tests share a fixture with a
 * temporary folder and a fake service object, whose free-space figure and recorded requests steer
 * and reveal the space check. A saved page is judged by its return code (1 for written, -1 for
 * failed, -2 for too little space) and by reading the file back through ImageSource, outside tools
 * or its raw bytes. Tests skip themselves where a tool, locale or mount they need is missing.
 */
#include "output/RasterEncoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "output/FakeOutputServices.h"
#include "output/LocaleScope.h"
#include "output/PageFixtures.h"
#include "platform/foundation/Console.h"
#include "platform/image/ImageSource.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace {

using fb::image::Format;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The result is pixels × 72 / resolution rounded up to a whole point: 1001 pixels at 300 give
// 240.24 and so 241, and one pixel at 600 gives 0.12 and so 1, which keeps a one-pixel page from
// having size zero.
TEST(RasterEncoderSize, PointsForResolutionTable) {
  const struct {
    std::int64_t pixels;
    double resolution;
    double points;
  } cases[] = {
      {2550, 300, 612},
      {3300, 300, 792},
      {2480, 300, 596},  // 595.2 rounded up
      {3508, 300, 842},  // 841.92 rounded up
      {2550, 600, 306},
      {1700, 200, 612},
      {2200, 200, 792},
      {1001, 300, 241},
      {1, 600, 1},
      {300, 72, 300},
      // Single precision decides: 7402800 × 72 / 1000003 is 533.000001 in double precision,
      // whose ceiling would be 534; as a float it is 533.
      {7402800, 1000003, 533},
      // A resolution that is not positive counts as 72.
      {2550, 0, 2550},
      {2550, -300, 2550},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pointsForResolution(c.pixels, c.resolution), c.points)
        << c.pixels << " at " << c.resolution;
}

// The inverse works from points that are already rounded, as pixels × 72 / points, so a size that
// was rounded up states slightly less than the scan's resolution: 2480 × 72 / 596 is 299.597, not
// 300. Zero points would mean a division by zero and give 72 instead.
TEST(RasterEncoderSize, ResolutionWrittenForPoints) {
  EXPECT_DOUBLE_EQ(resolutionForPoints(2550, 612), 300.0);
  EXPECT_NEAR(resolutionForPoints(2480, 596), 299.597, 1e-3);
  EXPECT_DOUBLE_EQ(resolutionForPoints(2550, 306), 600.0);
  EXPECT_DOUBLE_EQ(resolutionForPoints(10, 0), 72.0);
}

class RasterEncoder : public ::testing::Test {
 protected:
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services{dir.str()};
};

TEST_F(RasterEncoder, EachFormatReadsBackItsResolution) {
  const struct {
    const char* name;
    unsigned type;
    Format format;
    std::int64_t width;
    int resolution;
    bool transfer;
    double dpi;  // what the file states; 0 when it states none
    // PNG stores whole pixels per metre, and rounding to one shifts the value by at most 0.0127
    // dpi, which 0.02 allows for. A tolerance of 0 demands the exact number.
    double tolerance;
  } cases[] = {
      {"TIFF 2550 at 300", kImageTypeTIFF, Format::TIFF, 2550, 300, false, 300, 1e-3},
      {"JPEG 2550 at 300", kImageTypeJPEG, Format::JPEG, 2550, 300, false, 300, 0},
      {"PNG 2550 at 300", kImageTypePNG, Format::PNG, 2550, 300, false, 300, 0.02},
      {"TIFF 2480 at 300 says 299.6", kImageTypeTIFF, Format::TIFF, 2480, 300, false, 299.597,
       1e-3},
      {"PNG 2480 at 300 says 299.6", kImageTypePNG, Format::PNG, 2480, 300, false, 299.597, 0.02},
      // JFIF density is a whole number.
      {"JPEG 2480 at 300 says 300", kImageTypeJPEG, Format::JPEG, 2480, 300, false, 300, 0},
      {"GIF states none", kImageTypeGIF, Format::GIF, 2550, 300, false, 0, 0},
      {"transfer member tags 600 dpi", kImageTypeJPEG, Format::JPEG, 2550, 0, true, 600, 0},
      {"transfer member as TIFF", kImageTypeTIFF, Format::TIFF, 2550, 0, true, 600, 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The resolution checks below look at the width alone. Twelve rows at 300 dpi are 2.88 points,
    // rounded up to 3, so the vertical resolution works out at 288 rather than 300.
    auto image = fbtest::makeImage(c.width, 12, 8);
    // The name has no extension, so the format found on reading back has to come from the type
    // argument. The cases reuse this one path.
    std::string path = dir.file("page");
    int result = c.transfer
                     ? saveAsJpegWithName_transfer(services, image, c.type, path, dir.str())
                     : saveAsJpegWithName(services, image, c.type, path, dir.str(), c.resolution);
    ASSERT_EQ(result, 1);
    std::string error;
    auto source = fb::image::ImageSource::open(path, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->format(), c.format);
    auto properties = source->propertiesAt(0);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->pixelWidth, c.width);
    EXPECT_EQ(properties->pixelHeight, 12);
    if (c.dpi == 0) {
      EXPECT_FALSE(properties->dpiWidth);
    } else {
      ASSERT_TRUE(properties->dpiWidth);
      EXPECT_NEAR(*properties->dpiWidth, c.dpi, c.tolerance);
    }
  }
}

TEST_F(RasterEncoder, IndependentReadersAgree) {
  if (!fbtest::haveTool("tiffinfo") || !fbtest::haveTool("exiftool"))
    GTEST_SKIP() << "tiffinfo or exiftool missing";
  // 25 rows at 300 dpi are exactly 6 points, so both axes say 300.
  auto image = fbtest::makeImage(2550, 25, 24);
  std::string tif = dir.file("page.tif"), jpg = dir.file("page.jpg"), png = dir.file("page.png");
  ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypeTIFF, tif, dir.str(), 300), 1);
  ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypeJPEG, jpg, dir.str(), 300), 1);
  ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypePNG, png, dir.str(), 300), 1);

  auto tiff = fbtest::run("tiffinfo " + fbtest::quoted(tif) + " 2>&1");
  ASSERT_TRUE(tiff);
  EXPECT_NE(tiff->find("Resolution: 300, 300 pixels/inch"), std::string::npos) << *tiff;
  EXPECT_NE(tiff->find("Compression Scheme: LZW"), std::string::npos) << *tiff;

  auto jfif = fbtest::run("exiftool -s -s -s -XResolution -ResolutionUnit " + fbtest::quoted(jpg));
  ASSERT_TRUE(jfif);
  EXPECT_EQ(*jfif, "300\ninches\n");
  // pHYs holds pixels per metre: 300 dpi is 11811.
  auto phys = fbtest::run("exiftool -s -s -s -PixelsPerUnitX -PixelUnits " + fbtest::quoted(png));
  ASSERT_TRUE(phys);
  EXPECT_EQ(*phys, "11811\nmeters\n");
}

TEST_F(RasterEncoder, JpegIsAlwaysQualityTwentyFive) {
  for (int bpp : {1, 8, 24}) {
    SCOPED_TRACE(bpp);
    auto image = fbtest::makeImage(300, 50, bpp);  // 72 × 12 points: 300 dpi both ways
    std::string path = dir.file("q.jpg");
    ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypeJPEG, path, dir.str(), 300), 1);
    // The reference is encoded directly from the same bitmap at quality 25 and 300 dpi. Byte
    // equality therefore pins the quality at the three depths and also shows that saving adds
    // nothing to the encoder's output.
    auto bare = fb::image::encode(fb::image::Format::JPEG,
                                  {.bitmap = image.bitmap.get(), .dpiX = 300, .dpiY = 300},
                                  {.quality = 25});
    ASSERT_TRUE(bare);
    EXPECT_EQ(fbtest::readFile(path), std::string(bare->begin(), bare->end()));
  }
}

TEST_F(RasterEncoder, FreeSpaceIsCheckedWithTheEncodedLength) {
  auto image = fbtest::makeImage(200, 100, 24);
  std::string path = dir.file("space.png");
  std::string volume = dir.file("volume");
  ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypePNG, path, volume, 300), 1);
  ASSERT_EQ(services.spaceRequests.size(), 1u);
  // The length the first save asked room for becomes the threshold for the next two: one byte less
  // must be refused with -2, the exact length must pass. This relies on the same image encoding to
  // the same length again.
  const std::int64_t length = services.spaceRequests[0].bytes;
  EXPECT_EQ(length, static_cast<std::int64_t>(fbtest::readFile(path).size()));
  EXPECT_EQ(services.spaceRequests[0].volumePath, volume);
  std::filesystem::remove(path);

  services.freeBytes = length - 1;
  EXPECT_EQ(saveAsJpegWithName(services, image, kImageTypePNG, path, volume, 300), -2);
  EXPECT_FALSE(exists(path));

  services.freeBytes = length;  // exactly enough
  EXPECT_EQ(saveAsJpegWithName(services, image, kImageTypePNG, path, volume, 300), 1);
  EXPECT_TRUE(exists(path));
}

TEST_F(RasterEncoder, AnExistingFileIsOverwritten) {
  std::string path = dir.file("old.jpg");
  // The old content is far longer than the new JPEG. A save that wrote over it without truncating
  // would leave the file at 200000 bytes.
  fbtest::writeFile(path, std::string(200000, 'x'));
  auto image = fbtest::makeImage(64, 64, 8);
  ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypeJPEG, path, dir.str(), 300), 1);
  std::string file = fbtest::readFile(path);
  EXPECT_LT(file.size(), 200000u);
  EXPECT_EQ(file.substr(0, 3), "\xff\xd8\xff");
}

TEST_F(RasterEncoder, AFailedWriteIsReportedAndLeavesNoFile) {
  auto image = fbtest::makeImage(64, 64, 8);
  std::string missing = dir.file("no/such/folder/page.jpg");
  EXPECT_EQ(saveAsJpegWithName(services, image, kImageTypeJPEG, missing, dir.str(), 300), -1);
  EXPECT_FALSE(exists(missing));

  // The space check is handed the temporary folder, not this 4096-byte disk, so the shortage shows
  // up in the write itself and still has to be reported as -2.
  fbtest::SmallDisk small(dir.file("small"), 4096);
  if (!small.ok()) GTEST_SKIP() << "mounting a small file system needs root";
  auto large = fbtest::makeImage(1024, 1024, 24);
  std::string full = dir.file("small/full.tif");
  EXPECT_EQ(saveAsJpegWithName(services, large, kImageTypeTIFF, full, dir.str(), 300), -2);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("small")));
}

TEST_F(RasterEncoder, WhatCannotBeEncodedGivesMinusOneAndTheConsoleLine) {
  const struct {
    const char* name;
    fb::image::Image image;
    unsigned type;
  } cases[] = {
      {"a type without an encoder", fbtest::makeImage(8, 8, 8), 1},
      {"a page without a bitmap", fb::image::Image{}, kImageTypeJPEG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture per case, so the single expected line is that case's own output.
    fb::ConsoleCapture console;
    std::string path = dir.file("never");
    EXPECT_EQ(saveAsJpegWithName(services, c.image, c.type, path, dir.str(), 300), -1);
    EXPECT_FALSE(exists(path));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("Exception : ImageEncodingError, ", 0), 0u)
        << console.lines()[0];
  }
}

TEST_F(RasterEncoder, WrittenBytesIgnoreACommaDecimalLocale) {
  // 2480 pixels at 300 dpi give the fractional resolution 299.597, a number whose text form would
  // change with the decimal separator.
  auto image = fbtest::makeImage(2480, 6, 24);
  for (unsigned type : {kImageTypeTIFF, kImageTypePNG, kImageTypeJPEG}) {
    SCOPED_TRACE(type);
    std::string plain = dir.file("plain"), localised = dir.file("localised");
    ASSERT_EQ(saveAsJpegWithName(services, image, type, plain, dir.str(), 300), 1);
    {
      // The inner block ends the locale before the files are compared and before the next format's
      // plain file is written.
      fbtest::CommaDecimalLocale locale;
      if (!locale.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
      ASSERT_EQ(saveAsJpegWithName(services, image, type, localised, dir.str(), 300), 1);
    }
    EXPECT_EQ(fbtest::readFile(localised), fbtest::readFile(plain));
  }
}

}  // namespace
