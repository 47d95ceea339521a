// The page list's record images, made at reduced scale, against the route they replace: the page
// decoded at full size (a PDF page drawn at 72 dpi), written as the display conversion's JPEG
// (quality 25, 600 dpi), decoded again and reduced. Both must have the same size, layout and
// size in points, and on scanned pages differ only slightly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "output/FakeOutputServices.h"
#include "output/RasterEncoder.h"
#include "platform/image/ImageSource.h"
#include "platform/pdf/PdfDocument.h"
#include "product/Paths.h"
#include "support/TempDir.h"
#include "ui/PageFiles.h"
#include "ui/PageListLoader.h"
#include "ui/ThumbnailImage.h"

namespace {

namespace fs = std::filesystem;
using fb::image::Bitmap;

class QuietServices final : public PageListLoaderServices {
 public:
  void showNoDisplayImageMessage() override { ++alerts; }
  void showMemoryNotEnoughMessage() override { ++alerts; }
  std::uint64_t freeMemory() override { return 8ull << 30; }
  int alerts = 0;
};

// The page list's record of the one page in the file at `path`, loaded as a new page; null when
// the list made none.
std::shared_ptr<CellInfo> recordOf(const std::string& path, QuietServices& services) {
  std::vector<std::string> paths{path};
  std::vector<std::shared_ptr<CellInfo>> records;
  std::int32_t next = 0, highRes = 0, highResCount = 0, alertState = 0;
  PageListState state{paths, records, next, highRes, highResCount, alertState};
  loadNewPages(state, services);
  if (records.size() != 1) return nullptr;
  return records[0];
}

// A page that looks like a scanned document: white paper, rows of dark marks, a shaded block
// (in colour a hue ramp). 1-bit pages: the marks black on white. Marks of `markSize` pixels: 14
// is body text at 300 dpi, 40 a heading.
std::unique_ptr<Bitmap> documentPage(std::int64_t width, std::int64_t height, int bits,
                                     std::int64_t markSize) {
  std::unique_ptr<Bitmap> page = Bitmap::createPacked(width, height, bits);
  for (std::int64_t y = 0; y < height; ++y) {
    std::uint8_t* row = page->row(y);
    for (std::int64_t x = 0; x < width; ++x) {
      const bool photo =
          y > height * 6 / 10 && y < height * 9 / 10 && x > width / 10 && x < width * 6 / 10;
      const bool mark = !photo && (y / markSize) % 3 == 1 && (x * 14 / (9 * markSize)) % 5 != 0 &&
                        x > width / 12 && x < width * 11 / 12 && y < height * 6 / 10;
      std::uint8_t v = mark ? 30 : 245;
      if (photo) v = static_cast<std::uint8_t>(40 + (x * 180) / width);
      if (bits == 1) {
        if (!mark)
          row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        else
          row[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
      } else if (bits == 8) {
        row[x] = v;
      } else {
        row[3 * x] = v;
        row[3 * x + 1] = photo ? static_cast<std::uint8_t>(200 - (y * 120) / height) : v;
        row[3 * x + 2] = photo ? static_cast<std::uint8_t>(60 + (y * 100) / height) : v;
      }
    }
  }
  return page;
}

// The page as a scanner's optics give it: every grey or colour sample averaged with its
// neighbours two pixels either way, across and down (line art stays sharp).
void blurAsScanned(Bitmap& page) {
  const int channels = page.bitsPerPixel() / 8;
  if (channels == 0) return;
  const std::int64_t w = page.pixelsWide(), h = page.pixelsHigh();
  std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(w, h) * channels));
  auto blur = [&](std::int64_t count, auto at) {
    for (std::int64_t i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) line[i * channels + c] = at(i, c);
    for (std::int64_t i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) {
        int sum = 0, n = 0;
        for (std::int64_t k = std::max<std::int64_t>(0, i - 2); k <= std::min(count - 1, i + 2);
             ++k)
          sum += line[k * channels + c], ++n;
        at(i, c) = static_cast<std::uint8_t>((sum + n / 2) / n);
      }
  };
  for (std::int64_t y = 0; y < h; ++y)
    blur(w, [&](std::int64_t x, int c) -> std::uint8_t& { return page.row(y)[x * channels + c]; });
  for (std::int64_t x = 0; x < w; ++x)
    blur(h, [&](std::int64_t y, int c) -> std::uint8_t& { return page.row(y)[x * channels + c]; });
}

// The record image as the display conversion made it.
std::shared_ptr<Bitmap> throughConversion(const Bitmap& page, const std::string& folder) {
  fbtest::FakeOutputServices output(Paths::under(folder, folder + "/bundle"));
  fs::create_directories(output.paths().tempFolder);
  const std::string file = folder + "/converted.jpg";
  std::shared_ptr<Bitmap> copy =
      Bitmap::createPacked(page.pixelsWide(), page.pixelsHigh(), page.bitsPerPixel());
  for (std::int64_t y = 0; y < page.pixelsHigh(); ++y)
    std::copy(page.row(y), page.row(y) + page.bytesPerRow(), copy->row(y));
  fb::image::Image image{copy, 0, 0};
  if (saveAsJpegWithName_transfer(output, image, kImageTypeJPEG, file, folder) != 1) return nullptr;
  auto source = fb::image::ImageSource::open(file);
  if (!source) return nullptr;
  return reduceForRecord(source->bitmapAt(0));
}

// The mean absolute difference per sample, 0 to 255.
double meanDifference(const Bitmap& a, const Bitmap& b) {
  const std::int64_t samples = a.pixelsWide() * (a.bitsPerPixel() / 8);
  double sum = 0;
  for (std::int64_t y = 0; y < a.pixelsHigh(); ++y)
    for (std::int64_t i = 0; i < samples; ++i) sum += std::abs(a.row(y)[i] - b.row(y)[i]);
  return sum / static_cast<double>(samples * a.pixelsHigh());
}

struct RecordCase {
  const char* name;
  const char* file;
  std::int64_t width, height;
  int bits;
  // Heading-sized marks blurred as by a scanner's optics; false: text-sized pixel-sharp marks.
  bool scanned = true;
  // The largest mean difference from the old route's image, of 255 levels. The old route drew
  // a PDF page at 72 dpi first, its samples half a pixel (about 2 pixels of the page) off the
  // page's own grid, which moves every edge of the record a little; body text at 300 dpi
  // repeats close to the record's pixel pitch, so that any two ways of averaging it differ
  // pixel by pixel (not on the whole).
  double tolerance = 3.0;
};

class RecordImage : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordImage, LooksAsThroughTheDisplayConversion) {
  const RecordCase& c = GetParam();
  fbtest::TempDir dir;
  const std::string path = dir.file(c.file);
  std::shared_ptr<Bitmap> page = documentPage(c.width, c.height, c.bits, c.scanned ? 40 : 14);
  if (c.scanned) blurAsScanned(*page);
  const std::string ext = fs::path(path).extension().string();
  if (ext == ".pdf") {
    // The multi-page PDF's way: the page's JPEG embedded as it is, at 300 dpi.
    auto jpeg =
        fb::image::encode(fb::image::Format::JPEG, {.bitmap = page.get(), .dpiX = 300, .dpiY = 300},
                          {.quality = kJpegQuality});
    ASSERT_TRUE(jpeg);
    fb::pdf::PdfDocument doc;
    ASSERT_TRUE(doc.insertJpegPage(0, *jpeg, c.width * 72.0 / 300, c.height * 72.0 / 300));
    auto bytes = doc.write();
    ASSERT_TRUE(bytes);
    windowtest::writeBytes(path, *bytes);
  } else {
    const auto format = ext == ".jpg"   ? fb::image::Format::JPEG
                        : ext == ".png" ? fb::image::Format::PNG
                                        : fb::image::Format::TIFF;
    auto bytes = fb::image::encode(format, {.bitmap = page.get(), .dpiX = 300, .dpiY = 300},
                                   {.quality = kJpegQuality});
    ASSERT_TRUE(bytes);
    windowtest::writeBytes(path, *bytes);
  }

  // The old route, from the page as its file decodes at full size.
  auto source = fb::image::ImageSource::open(path);
  ASSERT_TRUE(source);
  std::unique_ptr<Bitmap> full = source->bitmapAt(0);
  ASSERT_TRUE(full);
  std::shared_ptr<Bitmap> before = throughConversion(*full, dir.file("old"));
  ASSERT_TRUE(before);

  QuietServices services;
  std::shared_ptr<CellInfo> loaded = recordOf(path, services);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(services.alerts, 0);
  const fb::image::Image& after = *loaded->image();
  ASSERT_TRUE(after.bitmap);
  EXPECT_EQ(after.bitmap->pixelsWide(), before->pixelsWide());
  EXPECT_EQ(after.bitmap->pixelsHigh(), before->pixelsHigh());
  ASSERT_EQ(after.bitmap->bitsPerPixel(), before->bitsPerPixel());
  const double difference = meanDifference(*after.bitmap, *before);
  RecordProperty("mean_difference", std::to_string(difference));
  EXPECT_LT(difference, c.tolerance) << c.name;
  // And no farther from the page's own average than the old route's image was.
  std::shared_ptr<Bitmap> own = reduceForRecord(std::shared_ptr<Bitmap>(page->clone()));
  ASSERT_TRUE(own);
  if (own->bitsPerPixel() == after.bitmap->bitsPerPixel()) {
    EXPECT_LE(meanDifference(*after.bitmap, *own), meanDifference(*before, *own) + 1.0) << c.name;
  }
  // The record states the page's size at the display resolution, as the conversion's file did.
  EXPECT_NEAR(after.widthPoints, static_cast<double>(full->pixelsWide()) * 72 / 600, 1e-9);
  EXPECT_NEAR(after.heightPoints, static_cast<double>(full->pixelsHigh()) * 72 / 600, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordImage,
    ::testing::Values(RecordCase{"jpeg_colour_a4", "Scan_00001.jpg", 2480, 3508, 24},
                      RecordCase{"jpeg_grey_a5", "Scan_00001.jpg", 1240, 1754, 8},
                      RecordCase{"jpeg_landscape", "Scan_00001.jpg", 1754, 1240, 24},
                      RecordCase{"jpeg_sharp_text", "Scan_00001.jpg", 2480, 3508, 24, false, 5.0},
                      RecordCase{"pdf_colour_a4", "Scan_00001.pdf", 2480, 3508, 24, true, 7.0},
                      RecordCase{"pdf_grey_a5", "Scan_00001.pdf", 1240, 1754, 8, true, 7.0},
                      RecordCase{"pdf_sharp_text", "Scan_00001.pdf", 2480, 3508, 24, false, 12.0},
                      RecordCase{"tiff_colour", "Scan_00001.tif", 1240, 1754, 24},
                      RecordCase{"tiff_line_art", "Scan_00001.tif", 1240, 1754, 1},
                      RecordCase{"png_grey", "Scan_00001.png", 1240, 1754, 8},
                      RecordCase{"small_jpeg_kept_whole", "Scan_00001.jpg", 120, 90, 24}),
    [](const auto& info) { return info.param.name; });

// A TIFF page stored in strips is reduced strip by strip as its rows come: its record must be
// the whole page's, sample for sample.
struct StripCase {
  const char* name;
  std::int64_t width, height;
  int bits;
};

class TiffRecord : public ::testing::TestWithParam<StripCase> {};

TEST_P(TiffRecord, ReducedStripByStripIsTheWholePagesRecord) {
  const StripCase& c = GetParam();
  fbtest::TempDir dir;
  const std::string path = dir.file("Scan_00001.tif");
  std::shared_ptr<Bitmap> page = documentPage(c.width, c.height, c.bits, 14);
  blurAsScanned(*page);
  auto bytes = fb::image::encode(fb::image::Format::TIFF,
                                 {.bitmap = page.get(), .dpiX = 300, .dpiY = 300}, {});
  ASSERT_TRUE(bytes);
  windowtest::writeBytes(path, *bytes);
  auto source = fb::image::ImageSource::open(path);
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->decodesInParts(0));
  std::shared_ptr<Bitmap> whole = reduceForRecord(source->bitmapAt(0));
  ASSERT_TRUE(whole);

  QuietServices services;
  std::shared_ptr<CellInfo> loaded = recordOf(path, services);
  ASSERT_TRUE(loaded);
  const Bitmap& record = *loaded->image()->bitmap;
  ASSERT_EQ(record.pixelsWide(), whole->pixelsWide());
  ASSERT_EQ(record.pixelsHigh(), whole->pixelsHigh());
  ASSERT_EQ(record.bitsPerPixel(), whole->bitsPerPixel());
  for (std::int64_t y = 0; y < record.pixelsHigh(); ++y)
    ASSERT_EQ(
        std::memcmp(record.row(y), whole->row(y), record.pixelsWide() * record.bitsPerPixel() / 8),
        0)
        << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffRecord,
                         ::testing::Values(StripCase{"colour_a5", 1240, 1754, 24},
                                           StripCase{"grey_odd_size", 1001, 1413, 8},
                                           StripCase{"line_art_a5", 1240, 1754, 1},
                                           StripCase{"colour_that_fits", 200, 150, 24}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
