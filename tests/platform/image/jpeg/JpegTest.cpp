// JPEG: colour spaces (grey, RGB, Adobe CMYK), resolution from JFIF or Exif, Exif orientation
// and maker, built with libjpeg and Exiv2 themselves.

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <functional>

#include "../ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

using namespace fb::image;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

// Checks how the JPEG decoder maps colour spaces and metadata to page properties, and what the
// encoder writes for line art. writeJpeg compresses a small image described by a JpegSpec, and
// withExif can then add tags to the finished bytes; the result goes to ImageSource, whose
// properties and pixels are compared with table values. The tables initialise JpegSpec by
// position, so its member order matters. W and H fix the size of the images writeJpeg makes; the
// last two tests use pages from the shared helpers and the project's encoder instead.
constexpr int W = 16, H = 8;

struct JpegSpec {
  J_COLOR_SPACE space = JCS_RGB;
  int components = 3;
  bool jfif = true;
  // JFIF density unit: 0 means the two numbers are only an aspect ratio, 1 dots per inch, 2 dots
  // per centimetre.
  int unit = 1, xDensity = 72, yDensity = 72;
  // Must fill components bytes at px, the space writeJpeg reserves per pixel.
  std::function<void(int x, int y, std::uint8_t* px)> pixel;
};

// A fixture through libjpeg's plain API, at quality 100.
Bytes writeJpeg(const JpegSpec& s) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The standard handler exits the process on a fatal libjpeg error, so an impossible spec ends
  // the whole test program, not just one case.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it as it grows; out and size have their final
  // values only after jpeg_finish_compress, and the memory is then ours to free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = W;
  c.image_height = H;
  c.input_components = s.components;
  c.in_color_space = s.space;
  // Derives the file's colour space and markers from in_color_space, so that is set first; for
  // CMYK input it turns on the Adobe marker. The JFIF fields follow, since this call would reset
  // them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  c.write_JFIF_header = s.jfif;
  c.density_unit = static_cast<UINT8>(s.unit);
  c.X_density = static_cast<UINT16>(s.xDensity);
  c.Y_density = static_cast<UINT16>(s.yDensity);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(W * s.components);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) s.pixel(x, y, &row[x * s.components]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes b(out, out + size);
  free(out);
  return b;
}

// Adds Exif tags with Exiv2.
Bytes withExif(const Bytes& jpeg, const std::function<void(Exiv2::ExifData&)>& edit) {
  auto image = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
  image->readMetadata();
  // Starts from the tags already present, so edit adds to them or replaces them rather than
  // dropping the rest.
  Exiv2::ExifData exif = image->exifData();
  edit(exif);
  image->setExifData(exif);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  // writeMetadata leaves the new file in the image's own io object, which is reopened and rewound
  // to read the whole result.
  io.open();
  io.seek(0, Exiv2::BasicIo::beg);
  Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
  return Bytes(buf.pData_, buf.pData_ + buf.size_);
}

void plainGrey(int x, int y, std::uint8_t* p) {
  // The highest value is 15 * 16 = 240, so nothing wraps.
  p[0] = static_cast<std::uint8_t>(x * 16);
}
void plainRgb(int x, int y, std::uint8_t* p) {
  p[0] = 200, p[1] = 40, p[2] = 90;  // one colour: chroma subsampling blurs edges
}

}  // namespace

TEST(JpegDecoder, ColourSpacesBecomeGreyOrRgb) {
  struct Case {
    const char* name;
    JpegSpec spec;
    int bitsBack;
    std::function<Px(int, int)> expected;
  } cases[] = {
      {"grey",
       {JCS_GRAYSCALE, 1, true, 1, 72, 72, plainGrey},
       8,
       [](int x, int) {
         return Px{x * 16, x * 16, x * 16};
       }},
      {"RGB",
       {JCS_RGB, 3, true, 1, 72, 72, plainRgb},
       24,
       [](int, int y) {
         return Px{200, 40, 90};
       }},
      // Adobe's CMYK files store every ink inverted: red is C 0, M 100 %, Y 100 %, K 0.
      {"Adobe CMYK",
       {JCS_CMYK, 4, false, 0, 0, 0,
        [](int x, int, std::uint8_t* p) {
          // With 255 meaning no ink, the right half (0, 255, 0, 255) has full cyan and yellow and
          // so becomes green.
          bool red = x < W / 2;
          p[0] = red ? 255 : 0, p[1] = red ? 0 : 255, p[2] = 0, p[3] = 255;
        }},
       24,
       [](int x, int) {
         return x < W / 2 ? Px{255, 0, 0} : Px{0, 255, 0};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto source = ImageSource::openData(writeJpeg(c.spec), &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->propertiesAt(0)->bitsPerPixel, c.bitsBack);
    auto bmp = source->bitmapAt(0, &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_EQ(bmp->bitsPerPixel(), c.bitsBack);
    // Away from the colour edge, quality 100 is within a few levels.
    for (int y = 0; y < H; ++y)
      for (int x : {1, 5, 11, 14}) {
        // The tolerance of 6 covers rounding in the colour conversion and the DCT, which remains
        // at quality 100.
        Px got = imgtest::pixelAt(*bmp, x, y), want = c.expected(x, y);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 6) << x << "," << y;
      }
  }
}

TEST(JpegDecoder, ResolutionFromJfifElseExif) {
  // Builds an edit function for withExif. Exif unit 2 is inches and 3 centimetres; capturing by
  // value matters because the returned lambda outlives this call's parameters.
  auto exif = [](const char* unit, int x, int y) {
    return [=](Exiv2::ExifData& e) {
      e["Exif.Image.ResolutionUnit"] =
          Exiv2::UShortValue(static_cast<std::uint16_t>(std::atoi(unit)));
      e["Exif.Image.XResolution"] = Exiv2::URational(x, 1);
      e["Exif.Image.YResolution"] = Exiv2::URational(y, 1);
    };
  };
  struct Case {
    const char* name;
    JpegSpec spec;
    std::function<void(Exiv2::ExifData&)> edit;
    // An empty value demands that no resolution is reported. Centimetre densities are converted:
    // 100 per cm * 2.54 = 254 dpi, and 50 per cm gives 127.
    std::optional<double> dpiX, dpiY;
  } cases[] = {
      {"JFIF in inches", {JCS_GRAYSCALE, 1, true, 1, 150, 300, plainGrey}, nullptr, 150, 300},
      {"JFIF in centimetres", {JCS_GRAYSCALE, 1, true, 2, 100, 50, plainGrey}, nullptr, 254, 127},
      {"JFIF in inches wins over Exif",
       {JCS_GRAYSCALE, 1, true, 1, 150, 150, plainGrey},
       exif("2", 600, 600),
       150,
       150},
      {"JFIF aspect ratio only, Exif in inches",
       {JCS_GRAYSCALE, 1, true, 0, 1, 1, plainGrey},
       exif("2", 240, 120),
       240,
       120},
      {"no JFIF, Exif in centimetres",
       {JCS_GRAYSCALE, 1, false, 0, 0, 0, plainGrey},
       exif("3", 100, 100),
       254,
       254},
      {"JFIF aspect ratio only, no Exif",
       {JCS_GRAYSCALE, 1, true, 0, 1, 1, plainGrey},
       nullptr,
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = writeJpeg(c.spec);
    // Cases with a null edit skip Exiv2, so no Exif block is added to their files.
    if (c.edit) file = withExif(file, c.edit);
    auto props = ImageSource::openData(file)->propertiesAt(0);
    ASSERT_TRUE(props);
    // Compared before the values, so that a missing resolution fails here instead of being
    // dereferenced below.
    ASSERT_EQ(props->dpiWidth.has_value(), c.dpiX.has_value());
    ASSERT_EQ(props->dpiHeight.has_value(), c.dpiY.has_value());
    if (c.dpiX) {
      EXPECT_NEAR(*props->dpiWidth, *c.dpiX, 1e-6);
      EXPECT_NEAR(*props->dpiHeight, *c.dpiY, 1e-6);
    }
  }
}

TEST(JpegDecoder, ExifOrientationAndMakerAreReported) {
  auto page = imgtest::makeSmoothPage(16, 8, 24);
  Bytes plain = *imgtest::encodeAs(Format::JPEG, *page, 300, 300, {.quality = 80});
  auto props = ImageSource::openData(plain)->propertiesAt(0);
  ASSERT_TRUE(props);
  // Without the tag the orientation is absent, not defaulted to 1, so the value checked later must
  // come from Exif.
  EXPECT_FALSE(props->orientation);
  EXPECT_TRUE(props->make.empty());

  Bytes tagged = withExif(plain, [](Exiv2::ExifData& e) {
    e["Exif.Image.Orientation"] = Exiv2::UShortValue(6);
    // The trailing space must come back as it is: the maker is reported untrimmed.
    e["Exif.Image.Make"] = "Alpha ";
    e["Exif.Image.Model"] = "Beta 300";
  });
  auto source = ImageSource::openData(tagged);
  ASSERT_TRUE(source);
  props = source->propertiesAt(0);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->orientation, 6);
  EXPECT_EQ(props->make, "Alpha ");
  EXPECT_EQ(props->model, "Beta 300");
  // The density given to the encoder survives the added tags, which contain no resolution.
  EXPECT_DOUBLE_EQ(*props->dpiWidth, 300);
  // Pixels are as stored: 16 wide, 8 high, whatever the tag says.
  auto bmp = source->bitmapAt(0);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixelsWide(), 16);
  EXPECT_EQ(bmp->pixelsHigh(), 8);
}

TEST(JpegEncoder, LineArtGoesOutAsOneComponentGrey) {
  auto page = imgtest::makePage(30, 10, 1);
  auto jpg = imgtest::encodeAs(Format::JPEG, *page, 300, 300, {.quality = 50});
  ASSERT_TRUE(jpg);
  auto source = ImageSource::openData(*jpg);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->propertiesAt(0)->bitsPerPixel, 8);
  // SOF0: precision 8, height, width, then the component count.
  std::string s = imgtest::toString(*jpg);
  auto sof = s.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Offset 9 counts from the start of the marker: 2 marker bytes, 2 of length, 1 of precision, 2
  // of height and 2 of width.
  EXPECT_EQ(static_cast<unsigned char>(s[sof + 9]), 1);
}
