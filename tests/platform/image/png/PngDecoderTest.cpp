// PNG colour types and depths, built with libpng itself, reduced to the three page layouts; and
// our encoder's files checked by pngcheck.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <functional>

#include "../ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

// Checks how the PNG decoder reduces colour types, bit depths and transparency to 1, 8 or 24 bits
// per pixel, and which bytes the encoder produces. Each entry of kCases pairs a PngSpec builder
// with a formula for the expected pixels; writePng turns the spec into a file, and the first test
// decodes it and compares pixel by pixel. grey, rgb and alpha feed both the samples and the
// predictions, so a change there alters both sides. The encoder tests look at chunk bytes directly
// and then ask pngcheck.
constexpr int W = 7, H = 5;

struct PngSpec {
  int colourType = PNG_COLOR_TYPE_GRAY;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  // One alpha per palette entry, counted from the first; it may be shorter than the palette.
  std::vector<png_byte> paletteAlpha;
  // For images without a palette: the one colour to treat as transparent.
  std::optional<png_color_16> trnsColour;
  std::optional<std::array<png_uint_32, 3>> phys;       // x, y, unit
  // One byte per sample up to 8 bits, even for the packed depths, and two bytes at 16.
  std::function<void(int x, int y, Bytes& row)> pixel;  // appends one pixel's samples
};

// The io pointer is the Bytes that writePng gave to png_set_write_fn, so that vector must live
// until png_write_end returns.
void appendWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Writes with libpng's plain API; samples of depths below 8 are packed here.
Bytes writePng(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, whichever later call failed. A fatal ASSERT needs
  // a void function, so the failure is recorded and empty bytes are returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused the fixture";
    return {};
  }
  png_set_write_fn(png, &out, appendWrite, nullptr);
  // The header comes first: libpng checks the palette and transparency calls below against the
  // colour type and depth set here.
  png_set_IHDR(png, info, W, H, s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()),
                 nullptr);
  if (s.trnsColour) {
    // png_set_tRNS takes a pointer to non-const, hence the local copy of the const spec's colour.
    png_color_16 c = *s.trnsColour;
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  if (s.phys) png_set_pHYs(png, info, (*s.phys)[0], (*s.phys)[1], static_cast<int>((*s.phys)[2]));
  // Palette, transparency and resolution must be set by now, since this writes the chunks that
  // precede the image data. png_set_swap, a row transform, comes after it.
  png_write_info(png, info);
  if (s.bitDepth == 16) png_set_swap(png);  // rows below are built little-endian
  // The rows are kept until the end because png_write_image goes over the image several times when
  // it is interlaced.
  std::vector<Bytes> rows(H);
  for (int y = 0; y < H; ++y) {
    Bytes samples;
    for (int x = 0; x < W; ++x) s.pixel(x, y, samples);
    if (s.bitDepth < 8) {
      // Rounds up to whole bytes: 7 samples take 1 byte at 1 bit, 2 at 2 bits and 4 at 4 bits. The
      // zero fill matters, as samples are ORed in.
      Bytes packed((samples.size() * s.bitDepth + 7) / 8, 0);
      // The leftmost pixel lands in the highest bits. At 2 bits, sample 5 starts at bit 10, so it
      // goes to byte 1, shifted left by 8 - 2 - 2 = 4.
      for (std::size_t i = 0; i < samples.size(); ++i)
        packed[i * s.bitDepth / 8] |=
            static_cast<png_byte>(samples[i] << (8 - s.bitDepth - (i * s.bitDepth) % 8));
      samples = packed;
    }
    rows[y] = samples;
  }
  std::vector<png_bytep> pointers;
  // Taken only once the rows are filled, because assigning a row can move its buffer.
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void add16(Bytes& r, int v) {
  imgtest::put16(r, static_cast<std::uint32_t>(v));
}
// grey(2, 0) is 74, the value the transparent-grey case keys on; a changed formula must still
// produce it somewhere.
int grey(int x, int y) {
  return (x * 37 + y * 53) % 256;
}
// Stays within a byte for the 7 x 5 image: red reaches 216, green 240, and blue runs from 255 down
// to 135.
Px rgb(int x, int y) {
  return {x * 36, y * 60, 255 - x * 20};
}
// Starts at 0 in (0, 0) and reaches 253 in (6, 1), so full transparency is covered along with
// partial values.
int alpha(int x, int y) {
  return (x * 40 + y * 13) % 256;
}
// Blends c over white with opacity a; adding 127 rounds to nearest. For c = 111 and a = 120:
// (13320 + 34425 + 127) / 255 = 187. The decoder has to round the same way, since the test
// compares exactly.
int over(int c, int a) {
  return (c * a + 255 * (255 - a) + 127) / 255;
}

struct Case {
  const char* name;
  // A builder rather than a finished spec, so each spec is constructed only when its case runs.
  std::function<PngSpec()> spec;
  int bitsBack;
  std::function<Px(int, int)> expected;
};

// bitsBack shows the reduction rule: pure black and white stays at 1 bit, other greys become 8 and
// colours 24, with transparency blended into white.
const Case kCases[] = {
    {"grey, 1 bit",
     [] {
       PngSpec s;
       s.bitDepth = 1;
       s.pixel = [](int x, int y, Bytes& r) { r.push_back((x + y) % 2); };
       return s;
     },
     1,
     [](int x, int y) {
       int v = (x + y) % 2 ? 255 : 0;
       return Px{v, v, v};
     }},
    {"grey, 2 bits",
     [] {
       PngSpec s;
       s.bitDepth = 2;
       s.pixel = [](int x, int y, Bytes& r) { r.push_back((x + y) % 4); };
       return s;
     },
     8,
     [](int x, int y) {
       // Two-bit levels 0 to 3 spread over the full range: 3 * 85 = 255.
       int v = (x + y) % 4 * 85;
       return Px{v, v, v};
     }},
    {"grey, 16 bits",
     [] {
       PngSpec s;
       s.bitDepth = 16;
       // Multiplying by 257 repeats the 8-bit value in both bytes, so 37 becomes 9509 (0x2525) and
       // reduces to exactly 37 again.
       s.pixel = [](int x, int y, Bytes& r) { add16(r, grey(x, y) * 257); };
       return s;
     },
     8,
     [](int x, int y) {
       return Px{grey(x, y), grey(x, y), grey(x, y)};
     }},
    {"grey, 8 bits with a transparent grey",
     [] {
       PngSpec s;
       // The last member is the grey level; the index and RGB members before it do not apply to
       // this colour type.
       s.trnsColour = png_color_16{0, 0, 0, 0, 74};
       s.pixel = [](int x, int y, Bytes& r) { r.push_back(static_cast<png_byte>(grey(x, y))); };
       return s;
     },
     8,
     [](int x, int y) {
       int v = grey(x, y) == 74 ? 255 : grey(x, y);
       return Px{v, v, v};
     }},
    {"grey and alpha",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
       s.pixel = [](int x, int y, Bytes& r) {
         r.push_back(static_cast<png_byte>(grey(x, y)));
         r.push_back(static_cast<png_byte>(alpha(x, y)));
       };
       return s;
     },
     8,
     [](int x, int y) {
       int v = over(grey(x, y), alpha(x, y));
       return Px{v, v, v};
     }},
    {"RGB, 16 bits",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_RGB;
       s.bitDepth = 16;
       s.pixel = [](int x, int y, Bytes& r) {
         for (int c : rgb(x, y)) add16(r, c * 257);
       };
       return s;
     },
     24, rgb},
    {"RGBA",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_RGBA;
       s.pixel = [](int x, int y, Bytes& r) {
         for (int c : rgb(x, y)) r.push_back(static_cast<png_byte>(c));
         r.push_back(static_cast<png_byte>(alpha(x, y)));
       };
       return s;
     },
     24,
     [](int x, int y) {
       Px c = rgb(x, y);
       int a = alpha(x, y);
       return Px{over(c[0], a), over(c[1], a), over(c[2], a)};
     }},
    {"RGB, interlaced",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_RGB;
       // Adam7 only changes the order of pixels in the file, so the expected result is the plain
       // rgb formula.
       s.interlaced = true;
       s.pixel = [](int x, int y, Bytes& r) {
         for (int c : rgb(x, y)) r.push_back(static_cast<png_byte>(c));
       };
       return s;
     },
     24, rgb},
    {"RGBA, interlaced",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_RGBA;
       s.interlaced = true;
       s.pixel = [](int x, int y, Bytes& r) {
         for (int c : rgb(x, y)) r.push_back(static_cast<png_byte>(c));
         r.push_back(static_cast<png_byte>(alpha(x, y)));
       };
       return s;
     },
     24,
     [](int x, int y) {
       Px c = rgb(x, y);
       int a = alpha(x, y);
       return Px{over(c[0], a), over(c[1], a), over(c[2], a)};
     }},
    {"palette, 1 bit, white then black",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_PALETTE;
       s.bitDepth = 1;
       // Index 0 is white here, the reverse of 1-bit grey, so the decoder has to go by the
       // palette's colours: index 1 must read as black.
       s.palette = {{255, 255, 255}, {0, 0, 0}};
       s.pixel = [](int x, int y, Bytes& r) { r.push_back((x * y) % 2); };
       return s;
     },
     1,
     [](int x, int y) {
       int v = (x * y) % 2 ? 0 : 255;
       return Px{v, v, v};
     }},
    {"palette of greys, 4 bits",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_PALETTE;
       s.bitDepth = 4;
       for (int i = 0; i < 16; ++i)
         s.palette.push_back({png_byte(i * 16), png_byte(i * 16), png_byte(i * 16)});
       s.pixel = [](int x, int y, Bytes& r) { r.push_back((x + 3 * y) % 16); };
       return s;
     },
     8,
     [](int x, int y) {
       int v = (x + 3 * y) % 16 * 16;
       return Px{v, v, v};
     }},
    {"palette of colours with transparency",
     [] {
       PngSpec s;
       s.colourType = PNG_COLOR_TYPE_PALETTE;
       s.palette = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
       s.paletteAlpha = {255, 0};  // entry 1 fully transparent, entry 2 opaque by default
       s.pixel = [](int x, int y, Bytes& r) { r.push_back((x + y) % 3); };
       return s;
     },
     24,
     [](int x, int y) {
       switch ((x + y) % 3) {
         case 0:
           return Px{200, 10, 10};
         case 1:
           return Px{255, 255, 255};
         default:
           return Px{10, 10, 200};
       }
     }},
};

}  // namespace

TEST(PngDecoder, EveryColourTypeReducesToAPageLayout) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes file = writePng(c.spec());
    std::string error;
    auto source = ImageSource::openData(file, &error);
    ASSERT_TRUE(source) << error;
    auto props = source->propertiesAt(0);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->bitsPerPixel, c.bitsBack);
    // No entry of kCases sets phys, so a resolution here would be invented.
    EXPECT_FALSE(props->dpiWidth);
    auto bmp = source->bitmapAt(0, &error);
    ASSERT_TRUE(bmp) << error;
    ASSERT_EQ(bmp->pixelsWide(), W);
    ASSERT_EQ(bmp->pixelsHigh(), H);
    EXPECT_EQ(bmp->bitsPerPixel(), c.bitsBack);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        EXPECT_EQ(imgtest::pixelAt(*bmp, x, y), c.expected(x, y)) << x << "," << y;
  }
}

TEST(PngDecoder, ResolutionOnlyInPixelsPerMetre) {
  struct Case {
    // Pixels per metre times 0.0254 gives dpi: 11811 * 0.0254 = 299.9994. With an unknown unit no
    // resolution may be reported.
    std::array<png_uint_32, 3> phys;
    std::optional<double> dpiX, dpiY;
  } cases[] = {
      {{11811, 7874, PNG_RESOLUTION_METER}, 299.9994, 199.9996},
      {{3, 2, PNG_RESOLUTION_UNKNOWN}, std::nullopt, std::nullopt},  // an aspect ratio only
  };
  for (const auto& c : cases) {
    PngSpec s;
    s.phys = c.phys;
    s.pixel = [](int x, int y, Bytes& r) { r.push_back(0); };
    auto props = ImageSource::openData(writePng(s))->propertiesAt(0);
    ASSERT_TRUE(props);
    ASSERT_EQ(props->dpiWidth.has_value(), c.dpiX.has_value());
    if (c.dpiX) {
      EXPECT_NEAR(*props->dpiWidth, *c.dpiX, 1e-3);
      EXPECT_NEAR(*props->dpiHeight, *c.dpiY, 1e-3);
    }
  }
}

TEST(PngEncoder, WritesGreyBlackAtZeroAndPhysInMetres) {
  // The 1-bit page goes out as 1-bit grey: the first pixel black is a 0 bit.
  auto page = Bitmap::createPacked(9, 2, 1);
  page->row(0)[0] = 0x7F;  // first pixel black, the next seven white
  page->row(1)[0] = 0xFF;
  auto png = imgtest::encodeAs(Format::PNG, *page, 300, 150);
  ASSERT_TRUE(png);
  const Bytes& b = *png;
  // IHDR: width, height, bit depth 1, colour type 0 (grey).
  EXPECT_EQ(b[24], 1);
  // IHDR's data starts at byte 16, after the 8-byte signature and the chunk's length and type; 8
  // bytes of width and height put the depth at 24 and the colour type at 25.
  EXPECT_EQ(b[25], PNG_COLOR_TYPE_GRAY);
  // at points to the chunk type; the data follows 4 bytes later as x, y and a unit byte, hence the
  // offsets 4, 8 and 12.
  auto at = imgtest::toString(b).find("pHYs");
  ASSERT_NE(at, std::string::npos);
  // PNG stores integers with the high byte first.
  auto be32 = [&](std::size_t i) { return b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]; };
  EXPECT_EQ(be32(at + 4), 11811);  // round(300 / 0.0254)
  EXPECT_EQ(be32(at + 8), 5906);   // round(150 / 0.0254)
  EXPECT_EQ(b[at + 12], PNG_RESOLUTION_METER);
  auto back = imgtest::decodeOnly(b);
  ASSERT_TRUE(back);
  // A 0 bit has to read back as black and a 1 bit as white, so encoder and decoder must agree on
  // polarity.
  EXPECT_EQ(imgtest::pixelAt(*back, 0, 0)[0], 0);
  EXPECT_EQ(imgtest::pixelAt(*back, 1, 0)[0], 255);
}

TEST(PngEncoder, PngcheckAcceptsEveryDepth) {
  fbtest::TempDir dir;
  for (int bits : {1, 8, 24}) {
    // A width of 33 does not fill whole bytes at 1 bit: each row needs 5 bytes, the last holding a
    // single pixel.
    auto page = imgtest::makePage(33, 17, bits);
    auto png = imgtest::encodeAs(Format::PNG, *page, 300, 300);
    ASSERT_TRUE(png);
    std::string path = dir.file("page" + std::to_string(bits) + ".png");
    fbtest::writeFile(path, imgtest::toString(*png));
    auto r = imgtest::runTool("pngcheck", "-v " + imgtest::quoted(path));
    // Marks the test as skipped, not failed, on machines without the tool.
    if (!r) GTEST_SKIP() << "pngcheck is not installed";
    EXPECT_EQ(r->status, 0) << r->output;
    EXPECT_NE(r->output.find("33 x 17 image"), std::string::npos) << r->output;
    EXPECT_NE(r->output.find("11811 pixels/meter"), std::string::npos) << r->output;
  }
}
