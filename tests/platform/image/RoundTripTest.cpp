// Every encoder against the image source: the format is recognised, the size, depth and
// resolution come back, and the pixels are equal (lossless formats) or close (JPEG, quantised
// GIF colour).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ImageTestSupport.h"
#include "platform/image/Encoders.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;

namespace {

struct Codec {
  const char* name;
  Format format;
  std::function<std::optional<Bytes>(const Bitmap&, double, double, std::string*)> encode;
  // Depth read back for a page of 1, 8 and 24 bits.
  int bitsBack[3];
  // Resolution read back for a given one; nullopt for a format that stores none.
  std::function<std::optional<double>(double)> dpiBack;
  bool lossless;
};

double viaPixelsPerMetre(double dpi) {
  return std::round(dpi / 0.0254) * 0.0254;
}

const Codec kCodecs[] = {
    {"JPEG",
     Format::JPEG,
     [](const Bitmap& b, double x, double y, std::string* e) { return encodeJpeg(b, x, y, 90, e); },
     {8, 8, 24},
     [](double d) -> std::optional<double> { return std::round(d); },
     false},
    {"PNG",
     Format::PNG,
     [](const Bitmap& b, double x, double y, std::string* e) { return encodePng(b, x, y, e); },
     {1, 8, 24},
     [](double d) -> std::optional<double> { return viaPixelsPerMetre(d); },
     true},
    {"TIFF",
     Format::TIFF,
     [](const Bitmap& b, double x, double y, std::string* e) {
       TiffPage page{&b, x, y, "", ""};
       return encodeTiff(std::span(&page, 1), TiffCompression::None, e);
     },
     {1, 8, 24},
     [](double d) -> std::optional<double> { return static_cast<float>(d); },
     true},
    {"TIFF-LZW",
     Format::TIFF,
     [](const Bitmap& b, double x, double y, std::string* e) {
       TiffPage page{&b, x, y, "", ""};
       return encodeTiff(std::span(&page, 1), TiffCompression::LZW, e);
     },
     {1, 8, 24},
     [](double d) -> std::optional<double> { return static_cast<float>(d); },
     true},
    {"GIF",
     Format::GIF,
     [](const Bitmap& b, double, double, std::string* e) { return encodeGif(b, e); },
     {1, 8, 24},
     [](double) -> std::optional<double> { return std::nullopt; },
     true},
};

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

}  // namespace

TEST(ImageRoundTrip, EveryEncoderReadsBackAsWritten) {
  for (const Codec& codec : kCodecs)
    for (const Shape& shape : kShapes)
      for (int bi = 0; bi < 3; ++bi) {
        const int bits = kBits[bi];
        SCOPED_TRACE(std::string(codec.name) + " " + std::to_string(bits) + " bits " +
                     std::to_string(shape.w) + "x" + std::to_string(shape.h) + " padding " +
                     std::to_string(shape.padding));
        // JPEG is judged on smooth pages (and on line art by its thresholded bits).
        auto page = codec.lossless || bits == 1
                        ? imgtest::makePage(shape.w, shape.h, bits, shape.padding)
                        : imgtest::makeSmoothPage(shape.w, shape.h, bits);
        std::string error;
        auto bytes = codec.encode(*page, 150.0, 299.6, &error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(sniffFormat(bytes->data(), bytes->size()), codec.format);

        auto source = ImageSource::openData(*bytes, &error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(source->format(), codec.format);
        EXPECT_EQ(source->count(), 1u);
        EXPECT_EQ(source->bytes(), *bytes);
        auto props = source->propertiesAt(0);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->pixelWidth, shape.w);
        EXPECT_EQ(props->pixelHeight, shape.h);
        EXPECT_EQ(props->bitsPerPixel, codec.bitsBack[bi]);
        expectDpi("dpi width", props->dpiWidth, codec.dpiBack(150.0));
        expectDpi("dpi height", props->dpiHeight, codec.dpiBack(299.6));
        EXPECT_FALSE(source->propertiesAt(1));

        auto back = source->bitmapAt(0, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->bitsPerPixel(), codec.bitsBack[bi]);
        EXPECT_EQ(back->colorSpace(), codec.bitsBack[bi] == 24 ? ColorSpace::CalibratedRGB
                                                               : ColorSpace::CalibratedWhite);
        if (codec.lossless && !(codec.format == Format::GIF && bits == 24)) {
          EXPECT_EQ(imgtest::maxDifference(*page, *back), 0);
        } else if (bits == 1) {
          // Line art through JPEG: thresholded at mid-grey, nearly every pixel survives.
          int wrong = 0;
          for (std::int64_t y = 0; y < shape.h; ++y)
            for (std::int64_t x = 0; x < shape.w; ++x)
              wrong += (imgtest::pixelAt(*page, x, y)[0] > 127) !=
                       (imgtest::pixelAt(*back, x, y)[0] > 127);
          EXPECT_LE(wrong, shape.w * shape.h / 50 + 0);
        } else {
          EXPECT_LT(imgtest::meanDifference(*page, *back), 6.0);
        }
        EXPECT_FALSE(source->bitmapAt(1, &error));
        EXPECT_FALSE(error.empty());
      }
}

TEST(ImageRoundTrip, FilesOpenByContentNotByName) {
  fbtest::TempDir dir;
  auto page = imgtest::makePage(20, 10, 8);
  auto png = encodePng(*page, 72, 72);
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

TEST(ImageRoundTrip, JpegWritesQualityAndDensityAsGiven) {
  auto page = imgtest::makePage(64, 64, 24);
  auto low = encodeJpeg(*page, 200, 200, 25);
  auto high = encodeJpeg(*page, 200, 200, 95);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
  // JFIF APP0 right after SOI: units 1 (dots per inch), X and Y density rounded.
  auto odd = encodeJpeg(*page, 299.6, 150.4, 25);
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

TEST(ImageRoundTrip, EncodersRefuseLayoutsTheyCannotWrite) {
  auto rgba = Bitmap::create(4, 4, 8, 4, 32, 16, ColorSpace::CalibratedRGB);
  ASSERT_TRUE(rgba);
  std::string error;
  EXPECT_FALSE(encodeJpeg(*rgba, 72, 72, 50, &error));
  EXPECT_NE(error.find("32"), std::string::npos);
  EXPECT_FALSE(encodePng(*rgba, 72, 72, &error));
  EXPECT_FALSE(encodeGif(*rgba, &error));
  TiffPage page{rgba.get(), 72, 72, "", ""};
  EXPECT_FALSE(encodeTiff(std::span(&page, 1), TiffCompression::LZW, &error));
  EXPECT_FALSE(encodeTiff({}, TiffCompression::LZW, &error));
  TiffPage none{};
  EXPECT_FALSE(encodeTiff(std::span(&none, 1), TiffCompression::LZW, &error));
}

TEST(ImageRoundTrip, UnusableResolutionsBecome72) {
  auto page = imgtest::makePage(8, 8, 8);
  for (double bad : {0.0, -5.0, std::nan("")}) {
    SCOPED_TRACE(bad);
    auto png = encodePng(*page, bad, bad);
    auto tif = [&] {
      TiffPage p{page.get(), bad, bad, "", ""};
      return encodeTiff(std::span(&p, 1), TiffCompression::None);
    }();
    auto jpg = encodeJpeg(*page, bad, bad, 50);
    for (const auto* bytes : {&png, &tif, &jpg}) {
      ASSERT_TRUE(*bytes);
      auto props = ImageSource::openData(**bytes)->propertiesAt(0);
      ASSERT_TRUE(props && props->dpiWidth);
      EXPECT_NEAR(*props->dpiWidth, 72.0, 0.01);
    }
  }
}
