// Windows bitmaps of every depth and row order, built field by field.

#include <gtest/gtest.h>

#include <functional>

#include "../ImageTestSupport.h"
#include "platform/image/ImageSource.h"

using namespace fb::image;
using imgtest::BmpSpec;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

// Five pixels make rows of 15, 10 and 5 bytes at 24, 16 and 8 bits, none a multiple of the 4 bytes
// BMP rows are padded to, and at 1 and 4 bits they leave the last byte partly used.
constexpr int W = 5, H = 3;

// Packs indices of `bits` bits into a row, most significant first.
Bytes pack(const std::vector<int>& idx, int bits) {
  // Rounds up to whole bytes: five pixels need 1 byte at 1 bit and 3 bytes at 4 bits.
  Bytes row((idx.size() * bits + 7) / 8, 0);
  // The shift puts pixel 0 at the top of its byte: at 4 bits it is 4 for x = 0 and 0 for x = 1.
  // This works for depths that divide 8 and for indices that fit in `bits`.
  for (std::size_t x = 0; x < idx.size(); ++x)
    row[x * bits / 8] |= static_cast<std::uint8_t>(idx[x] << (8 - bits - (x * bits) % 8));
  return row;
}

// Index of pixel (x, y) in the indexed cases.
int indexAt(int x, int y, int levels) {
  // A step right adds 3 and a step down adds 7, so the pattern differs along the two axes. The
  // largest sum is 26, which wraps at 16 levels but not at 256.
  return (x * 3 + y * 7) % levels;
}

// The number of levels is separate from the palette size so that a case can use indices beyond its
// palette, but it must not exceed what `bits` can hold.
BmpSpec indexed(int bits, std::vector<std::array<std::uint8_t, 3>> palette, int levels) {
  BmpSpec s;
  s.width = W;
  s.height = H;
  s.bits = bits;
  s.palette = std::move(palette);
  for (int y = 0; y < H; ++y) {
    std::vector<int> idx;
    for (int x = 0; x < W; ++x) idx.push_back(indexAt(x, y, levels));
    s.rows.push_back(pack(idx, bits));
  }
  return s;
}

Px colourAt(int x, int y) {
  // Every channel stays within 0 to 255 for the 5 x 3 size: the last pixel (4, 2) is {200, 135,
  // 40}, its 296 having wrapped to 40.
  return {x * 50, 255 - y * 60, (x * y * 37) % 256};
}

// A direct-colour file: each pixel written by `put` from colourAt.
BmpSpec direct(int bits, std::int32_t height, std::function<void(Bytes&, Px)> put) {
  BmpSpec s;
  s.width = W;
  // The height goes into the header as given and may be negative, which marks a top-down file; the
  // loop below still makes H rows, top row first.
  s.height = height;
  s.bits = bits;
  for (int y = 0; y < H; ++y) {
    Bytes row;
    for (int x = 0; x < W; ++x) put(row, colourAt(x, y));
    s.rows.push_back(row);
  }
  return s;
}

void bgr(Bytes& r, Px c) {
  // BMP stores blue first, while Px holds red, green, blue.
  r.insert(r.end(), {std::uint8_t(c[2]), std::uint8_t(c[1]), std::uint8_t(c[0])});
}
void bgrx(Bytes& r, Px c) {
  // The fourth byte is neither 0 nor 255, so a decoder that took it for alpha would change the
  // colours and fail.
  bgr(r, c), r.push_back(0x77);
}

// 5 bits a channel lose the low 3 bits: the expected value is what 5 bits can say.
int five(int v) {
  // For example 200 keeps 25, which scales back to 25 * 255 / 31 = 205 after truncation; 255 keeps
  // 31 and returns as 255.
  return (v >> 3) * 255 / 31;
}
int six(int v) {
  // Green in 5-6-5 loses two bits only: 195 keeps 48 and becomes 48 * 255 / 63 = 194.
  return (v >> 2) * 255 / 63;
}

// The last entry, (n - 1) * step, must not exceed 255 or it wraps in the byte. Both uses end at
// exactly 255: 15 * 17 and 255 * 1.
std::vector<std::array<std::uint8_t, 3>> greys(int n, int step) {
  std::vector<std::array<std::uint8_t, 3>> p;
  for (int i = 0; i < n; ++i)
    p.push_back({std::uint8_t(i * step), std::uint8_t(i * step), std::uint8_t(i * step)});
  return p;
}

struct Case {
  const char* name;
  std::function<BmpSpec()> spec;
  // The decoded depth, which follows from the palette and not just from the file: the 1-bit cases
  // come back as 1, 8 or 24 bits.
  int bitsBack;
  std::function<Px(int, int)> expected;
};

const Case kCases[] = {
    {"1 bit, black then white",
     [] {
       return indexed(1, {{0, 0, 0}, {255, 255, 255}}, 2);
     },
     1,
     [](int x, int y) {
       int v = indexAt(x, y, 2) ? 255 : 0;
       return Px{v, v, v};
     }},
    {"1 bit, white then black",
     [] {
       return indexed(1, {{255, 255, 255}, {0, 0, 0}}, 2);
     },
     1,
     [](int x, int y) {
       // Index 1 is black in this palette, so copying the file's bits unchanged would give a
       // negative image.
       int v = indexAt(x, y, 2) ? 0 : 255;
       return Px{v, v, v};
     }},
    {"1 bit, two greys",
     [] {
       return indexed(1, {{64, 64, 64}, {192, 192, 192}}, 2);
     },
     8,
     [](int x, int y) {
       int v = indexAt(x, y, 2) ? 192 : 64;
       return Px{v, v, v};
     }},
    {"1 bit, red and blue",
     [] {
       return indexed(1, {{255, 0, 0}, {0, 0, 255}}, 2);
     },
     24,
     [](int x, int y) {
       return indexAt(x, y, 2) ? Px{0, 0, 255} : Px{255, 0, 0};
     }},
    {"4 bits, 16 greys", [] { return indexed(4, greys(16, 17), 16); }, 8,
     [](int x, int y) {
       int v = indexAt(x, y, 16) * 17;
       return Px{v, v, v};
     }},
    {"4 bits, colours",
     [] {
       std::vector<std::array<std::uint8_t, 3>> p;
       for (int i = 0; i < 16; ++i)
         p.push_back({std::uint8_t(i * 16), std::uint8_t(255 - i * 16), std::uint8_t(i)});
       return indexed(4, p, 16);
     },
     24,
     [](int x, int y) {
       int i = indexAt(x, y, 16);
       return Px{i * 16, 255 - i * 16, i};
     }},
    {"8 bits, 256 greys as the program's own writer stores them",
     [] { return indexed(8, greys(256, 1), 256); }, 8,
     [](int x, int y) {
       int v = indexAt(x, y, 256);
       return Px{v, v, v};
     }},
    {"8 bits, a short palette and indices past it",
     [] {
       // Five levels against three entries: indices 3 and 4 have no colour and must decode as
       // black.
       return indexed(8, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, 5);
     },
     24,
     [](int x, int y) {
       int i = indexAt(x, y, 5);
       return i < 3 ? Px{10 + 30 * i, 20 + 30 * i, 30 + 30 * i} : Px{0, 0, 0};
     }},
    {"24 bits, bottom-up", [] { return direct(24, H, bgr); }, 24, colourAt},
    {"24 bits, top-down", [] { return direct(24, -H, bgr); }, 24, colourAt},
    {"32 bits, plain", [] { return direct(32, H, bgrx); }, 24, colourAt},
    {"16 bits, plain 5-5-5",
     [] {
       return direct(16, H, [](Bytes& r, Px c) {
         // Red sits in bits 10 to 14 and the top bit stays clear. The pixel {200, 135, 40} becomes
         // 25 << 10 | 16 << 5 | 5, or 0x6605.
         imgtest::put16(r, (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
       });
     },
     24,
     [](int x, int y) {
       Px c = colourAt(x, y);
       return Px{five(c[0]), five(c[1]), five(c[2])};
     }},
    {"16 bits, masks 5-6-5",
     [] {
       BmpSpec s = direct(16, H, [](Bytes& r, Px c) {
         imgtest::put16(r, (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3));
       });
       // Compression 3 means that the channel masks decide the layout. Without it the same 16 bits
       // would be read as 5-5-5.
       s.compression = 3;
       s.masks = {0xF800, 0x07E0, 0x001F};
       return s;
     },
     24,
     [](int x, int y) {
       Px c = colourAt(x, y);
       return Px{five(c[0]), six(c[1]), five(c[2])};
     }},
    {"32 bits, masks with red in the low byte",
     [] {
       BmpSpec s = direct(32, H, [](Bytes& r, Px c) {
         r.insert(r.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 0});
       });
       // These masks reverse the usual blue-first order, so a decoder that ignored them would swap
       // red and blue.
       s.compression = 3;
       s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
       return s;
     },
     24, colourAt},
};

}  // namespace

TEST(BmpDecoder, EveryDepthAndRowOrder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto source = ImageSource::openData(imgtest::buildBmp(c.spec()), &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->format(), Format::BMP);
    auto props = source->propertiesAt(0);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->pixelWidth, W);
    EXPECT_EQ(props->pixelHeight, H);
    EXPECT_EQ(props->bitsPerPixel, c.bitsBack);
    auto bmp = source->bitmapAt(0, &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_EQ(bmp->bitsPerPixel(), c.bitsBack);
    // The expected colours count y from the top for both row orders, so the bottom-up and top-down
    // files must give the same picture.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        EXPECT_EQ(imgtest::pixelAt(*bmp, x, y), c.expected(x, y)) << x << "," << y;
  }
}

TEST(BmpDecoder, ResolutionComesFromPixelsPerMetre) {
  struct Case {
    // One inch is 0.0254 metres, so 11811 per metre gives 299.9994 dpi. A zero or negative value
    // means no resolution, and each axis is judged on its own, as the last case shows.
    std::int32_t ppmX, ppmY;
    std::optional<double> dpiX, dpiY;
  } cases[] = {
      {11811, 11811, 299.9994, 299.9994},  // what the program's writer stores for 300 dpi
      {7873, 3937, 199.9742, 99.9998},
      {0, 0, std::nullopt, std::nullopt},
      {-5, 2835, std::nullopt, 72.009},
  };
  for (const auto& c : cases) {
    BmpSpec s = direct(24, H, bgr);
    s.ppmX = c.ppmX;
    s.ppmY = c.ppmY;
    auto props = ImageSource::openData(imgtest::buildBmp(s))->propertiesAt(0);
    ASSERT_TRUE(props);
    // Presence is compared with an assertion first, so the values below are dereferenced only when
    // both sides have one.
    ASSERT_EQ(props->dpiWidth.has_value(), c.dpiX.has_value()) << c.ppmX;
    ASSERT_EQ(props->dpiHeight.has_value(), c.dpiY.has_value()) << c.ppmY;
    if (c.dpiX) {
      EXPECT_NEAR(*props->dpiWidth, *c.dpiX, 1e-3);
    }
    if (c.dpiY) {
      EXPECT_NEAR(*props->dpiHeight, *c.dpiY, 1e-3);
    }
    EXPECT_FALSE(props->orientation);
  }
}

TEST(BmpDecoder, UnsupportedCompressionIsRefusedByName) {
  BmpSpec s = indexed(8, greys(256, 1), 256);
  // Only the header field changes and the rows stay uncompressed, so the refusal has to come from
  // reading that field, already when the data is opened.
  s.compression = 1;  // run-length encoded
  std::string error;
  EXPECT_FALSE(ImageSource::openData(imgtest::buildBmp(s), &error));
  EXPECT_NE(error.find("compression"), std::string::npos) << error;
}
