// The codec contract, run over every row of the codec table: each encoder's file is recognised
// by its own row and no other, and reads back through memory and through a file with its size,
// depth, resolution and pixels (equal for lossless formats, close for JPEG and quantised GIF
// colour); paths that cannot be read fail with a message naming them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;

namespace {

// What this test knows of each format that has an encoder; a row without an entry here fails
// the contract test, so a new format comes with its expectations.
struct Expected {
  Format format;
  // The option sets the contract runs; each must read back the same way.
  std::vector<EncodeOptions> variants;
  // Depth read back for a page of 1, 8 and 24 bits.
  int bitsBack[3];
  // Resolution read back for a given one; nullopt for a format that stores none.
  std::function<std::optional<double>(double)> dpiBack;
  bool lossless;
};

double viaPixelsPerMetre(double dpi) {
  return std::round(dpi / 0.0254) * 0.0254;
}

const Expected kExpected[] = {
    {Format::JPEG,
     {{.quality = 90}},
     {8, 8, 24},
     [](double d) -> std::optional<double> { return std::round(d); },
     false},
    {Format::PNG,
     {{}},
     {1, 8, 24},
     [](double d) -> std::optional<double> { return viaPixelsPerMetre(d); },
     true},
    {Format::TIFF,
     {{.compression = TiffCompression::None}, {.compression = TiffCompression::LZW}},
     {1, 8, 24},
     [](double d) -> std::optional<double> { return static_cast<float>(d); },
     true},
    {Format::GIF,
     {{}},
     {1, 8, 24},
     [](double) -> std::optional<double> { return std::nullopt; },
     true},
};

const Expected* expectedFor(Format f) {
  for (const Expected& e : kExpected)
    if (e.format == f) return &e;
  return nullptr;
}

struct Shape {
  std::int64_t w, h, padding;
};
const Shape kShapes[] = {{37, 23, 0}, {1, 1, 0}, {61, 9, 3}};
const int kBits[] = {1, 8, 24};

void expectDpi(const char* what, std::optional<double> got, std::optional<double> want) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-3) << what;
  }
}

// One source against the page it was made from.
void expectReadsBack(const Codec& codec, const Expected& e, const ImageSource& source,
                     const Bytes& bytes, const Bitmap& page, int bi) {
  const int bits = kBits[bi];
  EXPECT_EQ(source.format(), codec.format);
  EXPECT_EQ(source.count(), 1u);
  EXPECT_EQ(source.bytes(), bytes);
  auto props = source.propertiesAt(0);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->pixelWidth, page.pixelsWide());
  EXPECT_EQ(props->pixelHeight, page.pixelsHigh());
  EXPECT_EQ(props->bitsPerPixel, e.bitsBack[bi]);
  expectDpi("dpi width", props->dpiWidth, e.dpiBack(150.0));
  expectDpi("dpi height", props->dpiHeight, e.dpiBack(299.6));
  EXPECT_FALSE(source.propertiesAt(1));

  std::string error;
  auto back = source.bitmapAt(0, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->bitsPerPixel(), e.bitsBack[bi]);
  EXPECT_EQ(back->colorSpace(),
            e.bitsBack[bi] == 24 ? ColorSpace::CalibratedRGB : ColorSpace::CalibratedWhite);
  if (e.lossless && !(codec.format == Format::GIF && bits == 24)) {
    EXPECT_EQ(imgtest::maxDifference(page, *back), 0);
  } else if (bits == 1) {
    // Line art through JPEG: thresholded at mid-grey, nearly every pixel survives.
    int wrong = 0;
    for (std::int64_t y = 0; y < page.pixelsHigh(); ++y)
      for (std::int64_t x = 0; x < page.pixelsWide(); ++x)
        wrong +=
            (imgtest::pixelAt(page, x, y)[0] > 127) != (imgtest::pixelAt(*back, x, y)[0] > 127);
    EXPECT_LE(wrong, page.pixelsWide() * page.pixelsHigh() / 50);
  } else {
    EXPECT_LT(imgtest::meanDifference(page, *back), 6.0);
  }
  EXPECT_FALSE(source.bitmapAt(1, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

TEST(ImageCodecContract, EveryRowIsFoundByItsFormatAndName) {
  ASSERT_FALSE(codecs().empty());
  for (const Codec& codec : codecs()) {
    SCOPED_TRACE(codec.name);
    EXPECT_EQ(codecFor(codec.format), &codec);
    EXPECT_STREQ(formatName(codec.format), codec.name);
    ASSERT_TRUE(codec.sniff && codec.open);
    if (codec.encode) {
      EXPECT_TRUE(expectedFor(codec.format)) << "no expectations for this format";
    }
  }
  EXPECT_EQ(codecFor(Format::Unknown), nullptr);
}

TEST(ImageCodecContract, EveryEncoderReadsBackAsWrittenThroughMemoryAndAFile) {
  fbtest::TempDir dir;
  for (const Codec& codec : codecs()) {
    if (!codec.encode) continue;
    const Expected* e = expectedFor(codec.format);
    ASSERT_TRUE(e) << codec.name;
    for (std::size_t variant = 0; variant < e->variants.size(); ++variant)
      for (const Shape& shape : kShapes)
        for (int bi = 0; bi < 3; ++bi) {
          const int bits = kBits[bi];
          SCOPED_TRACE(std::string(codec.name) + " options " + std::to_string(variant) + ", " +
                       std::to_string(bits) + " bits " + std::to_string(shape.w) + "x" +
                       std::to_string(shape.h) + " padding " + std::to_string(shape.padding));
          // JPEG is judged on smooth pages (and on line art by its thresholded bits).
          auto page = e->lossless || bits == 1
                          ? imgtest::makePage(shape.w, shape.h, bits, shape.padding)
                          : imgtest::makeSmoothPage(shape.w, shape.h, bits);
          std::string error;
          auto bytes = encode(codec.format, {.bitmap = page.get(), .dpiX = 150.0, .dpiY = 299.6},
                              e->variants[variant], &error);
          ASSERT_TRUE(bytes) << error;
          EXPECT_EQ(sniffFormat(bytes->data(), bytes->size()), codec.format);
          for (const Codec& other : codecs())
            EXPECT_EQ(other.sniff(bytes->data(), bytes->size()), &other == &codec) << other.name;

          auto inMemory = ImageSource::openData(*bytes, &error);
          ASSERT_TRUE(inMemory) << error;
          expectReadsBack(codec, *e, *inMemory, *bytes, *page, bi);

          const std::string path = dir.file(std::string("page.") + codec.name);
          fbtest::writeFile(path, imgtest::toString(*bytes));
          auto fromFile = ImageSource::open(path, &error);
          ASSERT_TRUE(fromFile) << error;
          expectReadsBack(codec, *e, *fromFile, *bytes, *page, bi);
        }
  }
}

TEST(ImageCodecContract, PathsThatCannotBeReadFailWithTheirName) {
  fbtest::TempDir dir;
  const std::string file = dir.file("plain");
  fbtest::writeFile(file, "not a folder");
  for (const Codec& codec : codecs()) {
    SCOPED_TRACE(codec.name);
    const std::string name = std::string("page.") + codec.name;
    for (const std::string& path : {dir.file("missing/" + name), file + "/" + name, dir.str()}) {
      std::string error;
      EXPECT_FALSE(ImageSource::open(path, &error)) << path;
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  }
}

TEST(ImageCodecContract, EncodeRefusesWhatNoRowCanWrite) {
  auto page = imgtest::makePage(4, 4, 8);
  const EncodePage one{.bitmap = page.get()};
  const EncodePage two[] = {one, one};
  for (const Codec& codec : codecs()) {
    SCOPED_TRACE(codec.name);
    std::string error;
    if (!codec.encode) {
      EXPECT_FALSE(encode(codec.format, one, {}, &error));
      EXPECT_NE(error.find(codec.name), std::string::npos) << error;
      continue;
    }
    EXPECT_FALSE(encode(codec.format, std::span<const EncodePage>{}, {}, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(encode(codec.format, EncodePage{}, {}, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(encode(codec.format, two, {}, &error).has_value(), codec.multiPage) << error;
  }
  std::string error;
  EXPECT_FALSE(encode(Format::Unknown, one, {}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ImageCodecContract, FilesOpenByContentNotByName) {
  fbtest::TempDir dir;
  auto page = imgtest::makePage(20, 10, 8);
  auto png = imgtest::encodeAs(Format::PNG, *page);
  ASSERT_TRUE(png);
  // A PNG under a JPEG name is still a PNG.
  std::string path = dir.file("misnamed.jpg");
  fbtest::writeFile(path, imgtest::toString(*png));
  std::string error;
  auto source = ImageSource::open(path, &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->format(), Format::PNG);
  auto back = source->bitmapAt(0, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(imgtest::maxDifference(*page, *back), 0);

  EXPECT_FALSE(ImageSource::open(dir.file("missing.png"), &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
  EXPECT_FALSE(ImageSource::open(dir.str(), &error));  // a folder
}

TEST(ImageCodecContract, JpegWritesQualityAndDensityAsGiven) {
  auto page = imgtest::makePage(64, 64, 24);
  auto low = imgtest::encodeAs(Format::JPEG, *page, 200, 200, {.quality = 25});
  auto high = imgtest::encodeAs(Format::JPEG, *page, 200, 200, {.quality = 95});
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
  // JFIF APP0 right after SOI: units 1 (dots per inch), X and Y density rounded.
  auto odd = imgtest::encodeAs(Format::JPEG, *page, 299.6, 150.4, {.quality = 25});
  ASSERT_TRUE(odd);
  const Bytes& j = *odd;
  ASSERT_GT(j.size(), 20u);
  EXPECT_EQ(j[2], 0xFF);
  EXPECT_EQ(j[3], 0xE0);
  EXPECT_EQ(imgtest::toString(Bytes(j.begin() + 6, j.begin() + 11)), std::string("JFIF\0", 5));
  EXPECT_EQ(j[13], 1);
  EXPECT_EQ(j[14] << 8 | j[15], 300);
  EXPECT_EQ(j[16] << 8 | j[17], 150);
}

TEST(ImageCodecContract, EncodersRefuseLayoutsTheyCannotWrite) {
  auto rgba = Bitmap::create(4, 4, 8, 4, 32, 16, ColorSpace::CalibratedRGB);
  ASSERT_TRUE(rgba);
  for (const Codec& codec : codecs()) {
    if (!codec.encode) continue;
    SCOPED_TRACE(codec.name);
    std::string error;
    EXPECT_FALSE(encode(codec.format, {.bitmap = rgba.get()}, {}, &error));
    EXPECT_NE(error.find("32"), std::string::npos) << error;
  }
}

TEST(ImageCodecContract, UnusableResolutionsBecome72) {
  auto page = imgtest::makePage(8, 8, 8);
  for (const Codec& codec : codecs()) {
    const Expected* e = codec.encode ? expectedFor(codec.format) : nullptr;
    if (!e || !e->dpiBack(72)) continue;  // a format that stores no resolution
    for (double bad : {0.0, -5.0, std::nan("")}) {
      SCOPED_TRACE(std::string(codec.name) + " " + std::to_string(bad));
      auto bytes = encode(codec.format, {.bitmap = page.get(), .dpiX = bad, .dpiY = bad});
      ASSERT_TRUE(bytes);
      auto props = ImageSource::openData(*bytes)->propertiesAt(0);
      ASSERT_TRUE(props && props->dpiWidth && props->dpiHeight);
      EXPECT_NEAR(*props->dpiWidth, 72.0, 0.01);
      EXPECT_NEAR(*props->dpiHeight, 72.0, 0.01);
    }
  }
}
