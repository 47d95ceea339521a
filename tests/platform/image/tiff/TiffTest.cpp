// TIFF: multi-page files with per-page resolution and maker, every photometric the decoder
// reads itself, libtiff's RGBA route for the rest, and tiffinfo's view of our files.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <functional>

#include "../ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

// Nine columns force a second, partly filled byte in 1-bit rows and a spare half byte in 4-bit
// rows. Six rows in strips of 4 leave a last strip of 2.
constexpr int W = 9, H = 6;

// One directory written with libtiff itself: `tags` sets the fields, `data` is the whole
// image's bytes (strips of `rowsPerStrip` rows), or tiles of 16 x 16 when `tiled`.
Bytes writeFixture(const fbtest::TempDir& dir, const std::function<void(TIFF*)>& tags,
                   const Bytes& data, bool tiled = false, int rowsPerStrip = H) {
  // The name is fixed, so a second fixture in the same folder replaces the first. The damaged-file
  // test relies on it to reopen what was written here.
  std::string path = dir.file("fixture.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  EXPECT_TRUE(tif);
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, W);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, H);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // Runs after the defaults, so a caller can replace them, as the LZW fixture does with the
  // compression. It has to come before any pixel data, since the tile size below depends on the
  // sample layout set here.
  tags(tif);
  if (tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    // One 16 x 16 tile covers the whole 9 x 6 page. For RGB, 162 bytes over 54 pixels gives px =
    // 3; each 27-byte row then lands at a 48-byte stride, and the rest of the tile stays zero.
    Bytes tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
    std::size_t px = data.size() / (W * H);
    for (int y = 0; y < H; ++y) std::memcpy(&tile[y * 16 * px], &data[y * W * px], W * px);
    EXPECT_GE(TIFFWriteEncodedTile(tif, 0, tile.data(), static_cast<tmsize_t>(tile.size())), 0);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // libtiff's write call takes a non-const buffer, so it gets a copy and the caller's data stays
    // untouched.
    Bytes copy = data;
    const std::size_t rowBytes = copy.size() / H;
    for (int y = 0, strip = 0; y < H; y += rowsPerStrip, ++strip) {
      // The last strip holds only the rows that are left: with 4 rows per strip, the second covers
      // min(4, 6 - 4) = 2.
      const auto bytes = static_cast<tmsize_t>(rowBytes * std::min(rowsPerStrip, H - y));
      EXPECT_GE(TIFFWriteEncodedStrip(tif, strip, &copy[y * rowBytes], bytes), 0);
    }
  }
  // Closing writes out the directory, so the file can be read back only after this.
  TIFFClose(tif);
  return imgtest::toBytes(fbtest::readFile(path));
}

// Call this before setting a colour map or extra samples: libtiff sizes the map from the bits per
// sample and checks extra samples against the samples per pixel.
void sampleLayout(TIFF* t, int bps, int spp, int photometric) {
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
}

// Packs one bit per pixel, leftmost pixel in the highest bit, and starts each row on a new byte.
// Column 8 becomes 0x80 of the row's second byte, whose other seven bits stay zero.
Bytes bitsRows(const std::function<int(int, int)>& bit) {
  Bytes b;
  for (int y = 0; y < H; ++y) {
    Bytes row((W + 7) / 8, 0);
    for (int x = 0; x < W; ++x)
      if (bit(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// Lays samples out interleaved, row by row, calling `value` with column, row and channel. Values
// must fit the sample size, as higher bits are cut off.
Bytes samples(int perPixel, const std::function<int(int, int, int)>& value,
              int bytesPerSample = 1) {
  Bytes b;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < perPixel; ++c) {
        int v = value(x, y, c);
        b.push_back(static_cast<std::uint8_t>(v & 0xff));  // native order: low byte first
        if (bytesPerSample == 2) b.push_back(static_cast<std::uint8_t>(v >> 8));
      }
  return b;
}

// Equals x * (y + 1) divisible by 3: columns 0, 3 and 6 and rows 2 and 5 are solid, the rest is
// mixed.
int ink(int x, int y) {
  return (x * y + x) % 3 == 0;
}
// Wraps past 255: the last pixel (8, 5) gives 437 % 256 = 181.
int grey(int x, int y) {
  return (x * 29 + y * 41) % 256;
}
// Stays in byte range without wrapping: the largest values are 224, 250 and 195.
Px rgb(int x, int y) {
  return {x * 28, y * 50, (x + y) * 15};
}

// One stored layout and the page it must decode to. Both table-driven tests run every row, so a
// new entry is checked as a whole bitmap and row by row.
struct Case {
  const char* name;
  // The fixture, in strips of so many rows where it is stored in strips.
  std::function<Bytes(const fbtest::TempDir&, int rowsPerStrip)> file;
  // Depth that the properties and the bitmap must both report; it also sets how many bytes of a
  // row are compared.
  int bitsBack;
  std::function<Px(int, int)> expected;
  bool inParts = true;  // read strip by strip, not through libtiff's RGBA reader
};

// Expected pixels are worked out from the same formulas as the stored samples, and grey ones are
// given as three equal channels.
const Case kCases[] = {
    {"1 bit, white is zero",
     [](const fbtest::TempDir& d, int rows) {
       return writeFixture(
           d, [](TIFF* t) { sampleLayout(t, 1, 1, PHOTOMETRIC_MINISWHITE); }, bitsRows(ink), false,
           rows);  // a set bit is ink
     },
     1,
     [](int x, int y) {
       int v = ink(x, y) ? 0 : 255;
       return Px{v, v, v};
     }},
    {"1 bit, black is zero",
     [](const fbtest::TempDir& d, int rows) {
       return writeFixture(
           d, [](TIFF* t) { sampleLayout(t, 1, 1, PHOTOMETRIC_MINISBLACK); }, bitsRows(ink), false,
           rows);
     },
     1,
     [](int x, int y) {
       // Same stored bits as the case before, opposite meaning: a set bit is now white.
       int v = ink(x, y) ? 255 : 0;
       return Px{v, v, v};
     }},
    {"8 bits, white is zero",
     [](const fbtest::TempDir& d, int rows) {
       return writeFixture(
           d, [](TIFF* t) { sampleLayout(t, 8, 1, PHOTOMETRIC_MINISWHITE); },
           samples(1, [](int x, int y, int) { return grey(x, y); }), false, rows);
     },
     8,
     [](int x, int y) {
       // Stored zero means white, so the page holds the complement: pixel (1, 0) is stored as 29
       // and must read as 226.
       int v = 255 - grey(x, y);
       return Px{v, v, v};
     }},
    {"palette of colours, 8 bits",
     [](const fbtest::TempDir& d, int rows) {
       return writeFixture(
           d,
           [](TIFF* t) {
             sampleLayout(t, 8, 1, PHOTOMETRIC_PALETTE);
             static std::uint16_t r[256], g[256], b[256];
             // Colour map entries are 16 bits wide, and multiplying by 257 spreads a byte over
             // that range: 255 becomes 65535. The constant blue of 7 keeps the palette from being
             // grey, so the page needs 24 bits.
             for (int i = 0; i < 256; ++i) r[i] = i * 257, g[i] = (255 - i) * 257, b[i] = 7 * 257;
             TIFFSetField(t, TIFFTAG_COLORMAP, r, g, b);
           },
           samples(1, [](int x, int y, int) { return grey(x, y); }), false, rows);
     },
     24,
     [](int x, int y) {
       return Px{grey(x, y), 255 - grey(x, y), 7};
     }},
    {"palette of greys, 4 bits, written unscaled",
     [](const fbtest::TempDir& d, int rows) {
       Bytes packed;
       // Two pixels share a byte, the left one in the high half. A row of nine takes five bytes,
       // with the low half of the last one zero.
       for (int y = 0; y < H; ++y)
         for (int x = 0; x < W; x += 2)
           packed.push_back(
               static_cast<std::uint8_t>(((x + y) % 16) << 4 | (x + 1 < W ? (x + 1 + y) % 16 : 0)));
       return writeFixture(
           d,
           [](TIFF* t) {
             sampleLayout(t, 4, 1, PHOTOMETRIC_PALETTE);
             static std::uint16_t v[16];
             // The largest entry is 15 * 17 = 255, so taking the high byte of each entry would
             // turn the whole page black. Equal channels make the palette grey, which is why 8
             // bits come back.
             for (int i = 0; i < 16; ++i) v[i] = i * 17;  // 8-bit values in a 16-bit map
             TIFFSetField(t, TIFFTAG_COLORMAP, v, v, v);
           },
           packed, false, rows);
     },
     8,
     [](int x, int y) {
       int v = (x + y) % 16 * 17;
       return Px{v, v, v};
     }},
    {"16-bit grey through the RGBA route",
     [](const fbtest::TempDir& d, int rows) {
       // Multiplying by 257 puts the same value in both bytes of a sample, so reducing it to 8
       // bits gives the original grey exactly.
       return writeFixture(
           d, [](TIFF* t) { sampleLayout(t, 16, 1, PHOTOMETRIC_MINISBLACK); },
           samples(
               1, [](int x, int y, int) { return grey(x, y) * 257; }, 2),
           false, rows);
     },
     8,
     [](int x, int y) {
       return Px{grey(x, y), grey(x, y), grey(x, y)};
     },
     false},
    {"tiled RGB through the RGBA route",
     [](const fbtest::TempDir& d, int rows) {
       // The rows argument has no effect here, because the tiled branch writes a single tile.
       return writeFixture(
           d, [](TIFF* t) { sampleLayout(t, 8, 3, PHOTOMETRIC_RGB); },
           samples(3, [](int x, int y, int c) { return rgb(x, y)[c]; }), true, rows);
     },
     24, rgb, false},
    {"RGBA with unassociated alpha, composed over white",
     [](const fbtest::TempDir& d, int rows) {
       return writeFixture(
           d,
           [](TIFF* t) {
             sampleLayout(t, 8, 4, PHOTOMETRIC_RGB);
             std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
             TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
           },
           samples(4, [](int x, int y,
                         int c) { return c == 3 ? (x % 3 == 0 ? 0 : 255) : rgb(x, y)[c]; }),
           false, rows);
     },
     24,
     [](int x, int y) {
       // Alpha is either 0 or 255, so no blending is rounded: columns 0, 3 and 6 turn white and
       // the others keep their colour.
       return x % 3 == 0 ? Px{255, 255, 255} : rgb(x, y);
     },
     false},
};

}  // namespace

TEST(TiffDecoder, EveryPhotometricReadsAsAPageLayout) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fbtest::TempDir dir;
    std::string error;
    auto source = ImageSource::openData(c.file(dir, H), &error);
    ASSERT_TRUE(source) << error;
    auto props = source->propertiesAt(0);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->bitsPerPixel, c.bitsBack);
    auto bmp = source->bitmapAt(0, &error);
    ASSERT_TRUE(bmp) << error;
    // Sizes are asserted, not just expected, because the loop below reads pixels by these
    // dimensions.
    ASSERT_EQ(bmp->pixelsWide(), W);
    ASSERT_EQ(bmp->pixelsHigh(), H);
    EXPECT_EQ(bmp->bitsPerPixel(), c.bitsBack);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        EXPECT_EQ(imgtest::pixelAt(*bmp, x, y), c.expected(x, y)) << x << "," << y;
  }
}

TEST(TiffDecoder, RowsComeStripByStripAsTheWholePageHoldsThem) {
  // In one strip, and in strips of 4 rows, the last one cut short.
  for (const Case& c : kCases) {
    // Strip height must not alter the result: the rows are compared with the bitmap decoded from
    // the same source, whose pixels the test above checks for the one-strip form.
    for (int rows : {H, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", strips of " + std::to_string(rows) + " rows");
      fbtest::TempDir dir;
      std::string error;
      auto source = ImageSource::openData(c.file(dir, rows), &error);
      ASSERT_TRUE(source) << error;
      EXPECT_EQ(source->decodesInParts(0), c.inParts);
      auto page = source->bitmapAt(0, &error);
      ASSERT_TRUE(page) << error;
      // Rounded up to whole bytes: 2 for 1 bit, 9 for 8 bits, 27 for 24 bits. Unused bits at the
      // end of a 1-bit row are compared too.
      const std::int64_t rowBytes = (W * c.bitsBack + 7) / 8;
      std::int64_t next = 0;
      ASSERT_TRUE(source->rowsAt(
          0,
          [&](std::int64_t y, const std::uint8_t* row) {
            // The counter demands rows from 0 upwards with no gap or repeat; the check after the
            // call then demands that all six came.
            EXPECT_EQ(y, next++);
            // Keeps a surplus row from reading past the bitmap, while the final count still
            // reports it.
            if (y < H) {
              EXPECT_EQ(std::memcmp(row, page->row(y), rowBytes), 0) << "row " << y;
            }
          },
          &error))
          << error;
      EXPECT_EQ(next, H);
    }
  }
}

TEST(TiffDecoder, RowsOfAPageThatIsNotThereOrDamagedFailWithAMessage) {
  fbtest::TempDir dir;
  Bytes file = writeFixture(
      dir,
      [](TIFF* t) {
        sampleLayout(t, 8, 1, PHOTOMETRIC_MINISBLACK);
        // Replaces the uncompressed default. Garbled bytes make decoding fail only in a compressed
        // strip; raw pixels would merely look different.
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
      },
      samples(1, [](int x, int y, int) { return grey(x, y); }), false, 2);
  auto source = ImageSource::openData(file);
  ASSERT_TRUE(source);
  std::string error;
  EXPECT_FALSE(source->decodesInParts(1));
  // An index past the end must fail before the callback is run even once.
  EXPECT_FALSE(source->rowsAt(
      1, [](std::int64_t, const std::uint8_t*) { ADD_FAILURE() << "a row came"; }, &error));
  EXPECT_NE(error.find("1 pages"), std::string::npos) << error;

  // The last of three strips garbled (codes LZW never makes): the rows before it come, then the
  // failure.
  TIFF* tif = TIFFOpen(dir.file("fixture.tif").c_str(), "r");
  ASSERT_TRUE(tif);
  // libtiff owns both arrays and frees them on close, so the strip is overwritten before
  // TIFFClose. The file on disk has the same bytes as the copy in memory, so its offsets apply to
  // both.
  std::uint64_t *offsets = nullptr, *counts = nullptr;
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets));
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts));
  ASSERT_EQ(TIFFNumberOfStrips(tif), 3u);
  std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(offsets[2]), counts[2], 0xFF);
  TIFFClose(tif);
  source = ImageSource::openData(file, &error);
  // Opening still succeeds, as the directory is intact and only strip data is damaged; the failure
  // has to come from decoding.
  ASSERT_TRUE(source) << error;
  std::int64_t rows = 0;
  error.clear();
  EXPECT_FALSE(source->rowsAt(
      0, [&](std::int64_t, const std::uint8_t*) { ++rows; }, &error));
  EXPECT_FALSE(error.empty());
  // Two good strips of 2 rows each arrive before the bad third one.
  EXPECT_EQ(rows, 4);
  // The bitmap route gives no partial page, unlike the row route, which has already handed over
  // its good rows.
  EXPECT_FALSE(source->bitmapAt(0));
}

// Dots per centimetre are multiplied by 2.54, so 100 and 50 become 254 and 127. With no unit the
// stored 1 and 2 are mere proportions, and no dpi is reported.
TEST(TiffDecoder, ResolutionUnitsAndOrientationAreReported) {
  struct Case {
    int unit;
    float x, y;
    std::optional<double> dpiX, dpiY;
    int orientation;
  } cases[] = {
      {RESUNIT_INCH, 300, 150, 300, 150, ORIENTATION_TOPLEFT},
      {RESUNIT_CENTIMETER, 100, 50, 254, 127, ORIENTATION_RIGHTTOP},
      {RESUNIT_NONE, 1, 2, std::nullopt, std::nullopt, ORIENTATION_BOTRIGHT},
  };
  for (const auto& c : cases) {
    fbtest::TempDir dir;
    Bytes file = writeFixture(
        dir,
        [&](TIFF* t) {
          sampleLayout(t, 8, 1, PHOTOMETRIC_MINISBLACK);
          TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, c.unit);
          TIFFSetField(t, TIFFTAG_XRESOLUTION, c.x);
          TIFFSetField(t, TIFFTAG_YRESOLUTION, c.y);
          TIFFSetField(t, TIFFTAG_ORIENTATION, c.orientation);
        },
        samples(1, [](int x, int y, int) { return grey(x, y); }));
    auto source = ImageSource::openData(file);
    ASSERT_TRUE(source);
    auto props = source->propertiesAt(0);
    ASSERT_TRUE(props);
    ASSERT_EQ(props->dpiWidth.has_value(), c.dpiX.has_value()) << c.unit;
    if (c.dpiX) {
      EXPECT_NEAR(*props->dpiWidth, *c.dpiX, 1e-3);
      EXPECT_NEAR(*props->dpiHeight, *c.dpiY, 1e-3);
    }
    EXPECT_EQ(props->orientation, c.orientation);
    // Pixels stay in stored order: the viewer applies the orientation.
    auto bmp = source->bitmapAt(0);
    ASSERT_TRUE(bmp);
    // Pixel (1, 0) is enough to show a turn: it holds 29 as stored, while a half turn would bring
    // 152 there from (7, 5).
    EXPECT_EQ(imgtest::pixelAt(*bmp, 1, 0)[0], grey(1, 0));
  }
}

// A missing tag must stay distinguishable from a stored top-left orientation. Empty maker and
// model strings likewise read back as empty.
TEST(TiffDecoder, OrientationAbsentWhenNotStored) {
  auto page = imgtest::makePage(4, 4, 8);
  EncodePage p{page.get(), 72, 72, "", ""};
  auto props =
      ImageSource::openData(*encode(Format::TIFF, p, {.compression = TiffCompression::None}))
          ->propertiesAt(0);
  ASSERT_TRUE(props);
  EXPECT_FALSE(props->orientation);
  EXPECT_TRUE(props->make.empty());
  EXPECT_TRUE(props->model.empty());
}

TEST(TiffEncoder, MultiPageKeepsEachPagesResolutionAndMaker) {
  auto line = imgtest::makePage(41, 30, 1);
  // The 5 gives this page padded rows, so an encoder that ignored the row stride would write
  // padding as pixels.
  auto grey = imgtest::makePage(20, 33, 8, 5);
  auto colour = imgtest::makePage(17, 9, 24);
  const EncodePage pages[] = {{line.get(), 300, 300, "Alpha ", "Beta 300"},
                              {grey.get(), 200, 100, "", ""},
                              {colour.get(), 150, 150, "Gamma ", ""}};
  for (auto compression : {TiffCompression::LZW, TiffCompression::None}) {
    std::string error;
    auto bytes = encode(Format::TIFF, pages, {.compression = compression}, &error);
    ASSERT_TRUE(bytes) << error;
    auto source = ImageSource::openData(*bytes, &error);
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->count(), 3u);
    const Bitmap* originals[] = {line.get(), grey.get(), colour.get()};
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      auto props = source->propertiesAt(i);
      ASSERT_TRUE(props);
      EXPECT_EQ(props->pixelWidth, originals[i]->pixelsWide());
      EXPECT_EQ(props->bitsPerPixel, originals[i]->bitsPerPixel());
      // Exact comparison works because these whole numbers fit a float without loss; a value such
      // as 299.6 would need a tolerance.
      EXPECT_DOUBLE_EQ(*props->dpiWidth, pages[i].dpiX);
      EXPECT_DOUBLE_EQ(*props->dpiHeight, pages[i].dpiY);
      // The trailing space in "Alpha " has to survive, and the page with empty strings must not
      // inherit its neighbour's maker.
      EXPECT_EQ(props->make, pages[i].make);
      EXPECT_EQ(props->model, pages[i].model);
      auto bmp = source->bitmapAt(i, &error);
      ASSERT_TRUE(bmp) << error;
      EXPECT_EQ(imgtest::maxDifference(*bmp, *originals[i]), 0);
    }
    EXPECT_FALSE(source->propertiesAt(3));
    EXPECT_FALSE(source->bitmapAt(3, &error));
    EXPECT_NE(error.find("3 pages"), std::string::npos) << error;
  }
}

TEST(TiffEncoder, LzwShrinksAPlainPage) {
  auto page = Bitmap::createPacked(300, 200, 8);
  std::memset(page->bitmapData(), 0xF0, page->byteCount());
  EncodePage p{page.get(), 300, 300, "", ""};
  auto lzw = encode(Format::TIFF, p, {.compression = TiffCompression::LZW});
  auto none = encode(Format::TIFF, p, {.compression = TiffCompression::None});
  ASSERT_TRUE(lzw && none);
  // The pixels alone take 300 * 200 = 60000 bytes, and the header and directory come on top.
  EXPECT_GT(none->size(), page->byteCount());
  // A page of one repeated byte is LZW's easy case, so less than a tenth of the uncompressed size
  // is required.
  EXPECT_LT(lzw->size() * 10, none->size());
}

TEST(TiffEncoder, TiffinfoReadsWhatWeWrite) {
  fbtest::TempDir dir;
  auto line = imgtest::makePage(41, 30, 1);
  auto colour = imgtest::makePage(17, 9, 24);
  const EncodePage pages[] = {{line.get(), 300, 300, "Alpha ", "Beta 300"},
                              {colour.get(), 200, 100, "", ""}};
  auto bytes = encode(Format::TIFF, pages, {.compression = TiffCompression::LZW});
  ASSERT_TRUE(bytes);
  std::string path = dir.file("pages.tif");
  fbtest::writeFile(path, imgtest::toString(*bytes));
  auto r = imgtest::runTool("tiffinfo", imgtest::quoted(path));
  if (!r) GTEST_SKIP() << "tiffinfo is not installed";
  EXPECT_EQ(r->status, 0) << r->output;
  // Each text is looked for anywhere in the output, so neither order nor owning page is checked.
  // Page numbers count from zero: "1-2" is the second page of two.
  const char* expected[] = {"Image Width: 41 Image Length: 30",
                            "Resolution: 300, 300 pixels/inch",
                            "Bits/Sample: 1",
                            "Photometric Interpretation: min-is-black",
                            "Compression Scheme: LZW",
                            "Make: Alpha ",
                            "Model: Beta 300",
                            "Image Width: 17 Image Length: 9",
                            "Resolution: 200, 100 pixels/inch",
                            "Photometric Interpretation: RGB color",
                            "Page Number: 1-2"};
  for (const char* text : expected)
    EXPECT_NE(r->output.find(text), std::string::npos) << text << "\n" << r->output;
  EXPECT_EQ(r->output.find("Error"), std::string::npos) << r->output;
}
