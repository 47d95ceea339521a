// GIF: the palettes our encoder writes, read back with giflib itself, and hand-made files with
// transparency, frames smaller than the screen, interlacing and several frames.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "../ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

using namespace fb::image;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

// Checks the GIF encoder and decoder against giflib, working wholly in memory. slurp reads encoder
// output through readMemory, so palette and indices are judged without the project's own decoder.
// In the other direction makeGif turns a palette and a list of Frame descriptions into file bytes
// through writeMemory, and the table-driven decoder test opens those bytes with ImageSource and
// compares each pixel with a formula. giflib carries the callback state in UserData, a MemoryIn
// when reading and a Bytes when writing, and that object must outlive the open handle.
struct MemoryIn {
  const Bytes* bytes;
  std::size_t at = 0;
};

// Copies only what is left when giflib asks for more than that: with 10 bytes remaining and n =
// 256 it returns 10, then 0 on the next call. The subtraction cannot wrap because at grows by no
// more than the remainder.
int readMemory(GifFileType* g, GifByteType* out, int n) {
  auto* m = static_cast<MemoryIn*>(g->UserData);
  int k = static_cast<int>(std::min<std::size_t>(n, m->bytes->size() - m->at));
  std::memcpy(out, m->bytes->data() + m->at, k);
  m->at += k;
  return k;
}

// giflib compares the returned count with the number it asked to write, so returning n reports a
// complete write.
int writeMemory(GifFileType* g, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(g->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// The whole file through giflib's own reader.
struct Slurped {
  // Global colour table only; stays empty when the file has none.
  std::vector<Px> palette;
  std::vector<int> pixels;  // first frame's indices
  int width = 0, height = 0;
};
// On a failed open or read the result stays empty with zero size, so a caller has to check the
// palette size before indexing, as the palette test does.
Slurped slurp(const Bytes& b) {
  MemoryIn in{&b};
  int err = 0;
  GifFileType* g = DGifOpen(&in, readMemory, &err);
  Slurped s;
  if (!g) return s;
  if (DGifSlurp(g) == GIF_OK && g->ImageCount > 0) {
    const ColorMapObject* map = g->SColorMap;
    for (int i = 0; map && i < map->ColorCount; ++i)
      s.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    const SavedImage& img = g->SavedImages[0];
    s.width = img.ImageDesc.Width;
    s.height = img.ImageDesc.Height;
    // RasterBits holds one byte per pixel and belongs to the handle, so the indices are copied out
    // before DGifCloseFile frees them.
    s.pixels.assign(img.RasterBits, img.RasterBits + s.width * s.height);
  }
  DGifCloseFile(g, &err);
  return s;
}

struct Frame {
  // Position within the screen; index below is called with coordinates relative to this corner.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Px> localPalette;
  // Palette index to mark as transparent; a negative value leaves out the graphic control
  // extension.
  int transparent = -1;
  std::function<int(int, int)> index;
};

// Rounds the table up to a power of two, the only sizes GifMakeMapObject accepts, and pads with
// black: 3 colours give n = 4 with one black entry. The caller frees the map.
ColorMapObject* mapOf(const std::vector<Px>& p) {
  int n = 2;
  while (n < static_cast<int>(p.size())) n *= 2;
  ColorMapObject* m = GifMakeMapObject(n, nullptr);
  for (int i = 0; i < n; ++i) {
    Px c = i < static_cast<int>(p.size()) ? p[i] : Px{0, 0, 0};
    m->Colors[i] = GifColorType{GifByteType(c[0]), GifByteType(c[1]), GifByteType(c[2])};
  }
  return m;
}

Bytes makeGif(int screenW, int screenH, const std::vector<Px>& global,
              const std::vector<Frame>& frames) {
  Bytes out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, writeMemory, &err);
  ColorMapObject* gmap = global.empty() ? nullptr : mapOf(global);
  // Selects GIF89a, which the graphic control extension needs; it has to come before the screen
  // descriptor because that call writes the signature.
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, screenW, screenH, 8, 0, gmap);
  for (const Frame& f : frames) {
    if (f.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = f.transparent;
      GifByteType ext[4];
      std::size_t n = EGifGCBToExtension(&gcb, ext);
      // The control block applies to the image that follows it, so it goes out ahead of the
      // descriptor.
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    }
    ColorMapObject* lmap = f.localPalette.empty() ? nullptr : mapOf(f.localPalette);
    // A null local map makes the frame use the global table.
    EGifPutImageDesc(g, f.left, f.top, f.width, f.height, f.interlaced, lmap);
    std::vector<int> order;
    if (f.interlaced) {
      // giflib stores lines in the order they are given, so the four interlace passes are laid out
      // here. For height 11 the order is 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
      for (int y = 0; y < f.height; y += 8) order.push_back(y);
      for (int y = 4; y < f.height; y += 8) order.push_back(y);
      for (int y = 2; y < f.height; y += 4) order.push_back(y);
      for (int y = 1; y < f.height; y += 2) order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(f.width);
    for (int y : order) {
      for (int x = 0; x < f.width; ++x) line[x] = static_cast<GifPixelType>(f.index(x, y));
      EGifPutLine(g, line.data(), f.width);
    }
    // giflib made its own copy in EGifPutImageDesc, so this map is still ours to free.
    if (lmap) GifFreeMapObject(lmap);
  }
  // Closing writes the trailer byte, so out is complete only after this call.
  EGifCloseFile(g, &err);
  if (gmap) GifFreeMapObject(gmap);
  return out;
}

const Px kWhite{255, 255, 255}, kBlack{0, 0, 0};

}  // namespace

TEST(GifEncoder, PaletteSizesFollowTheDepth) {
  struct Case {
    int bits;
    std::size_t paletteSize;
  } cases[] = {{1, 2}, {8, 256}, {24, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    auto page = imgtest::makePage(23, 11, c.bits);
    std::string error;
    auto gif = imgtest::encodeAs(Format::GIF, *page, 72, 72, {}, &error);
    ASSERT_TRUE(gif) << error;
    Slurped s = slurp(*gif);
    ASSERT_EQ(s.palette.size(), c.paletteSize);
    ASSERT_EQ(s.width, 23);
    ASSERT_EQ(s.height, 11);
    if (c.bits == 1) {
      EXPECT_EQ(s.palette[0], kBlack);
      EXPECT_EQ(s.palette[1], kWhite);
    }
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 23; ++x) {
        Px expected = imgtest::pixelAt(*page, x, y);
        Px got = s.palette[s.pixels[y * 23 + x]];
        if (c.bits == 24) {
          // A 256-entry palette cannot hold each possible colour of a 24-bit page, so this is only
          // a coarse bound per channel; the next test measures the average error.
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 80);
        } else {
          EXPECT_EQ(got, expected) << x << "," << y;
          if (c.bits == 8) {
            EXPECT_EQ(s.pixels[y * 23 + x], expected[0]);  // the grey value is the index
          }
        }
      }
  }
}

TEST(GifEncoder, ColourPagesQuantiseCloseToTheOriginal) {
  auto page = imgtest::makeSmoothPage(120, 80, 24);
  auto gif = imgtest::encodeAs(Format::GIF, *page);
  ASSERT_TRUE(gif);
  auto back = imgtest::decodeOnly(*gif);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bitsPerPixel(), 24);
  EXPECT_LT(imgtest::meanDifference(*page, *back), 4.0);
}

TEST(GifEncoder, RefusesPagesBeyondTheFormatsLimit) {
  // GIF stores width and height in 16 bits, so 65535 is the largest side and 70000 cannot be
  // written.
  auto wide = Bitmap::createPacked(70000, 1, 8);
  std::string error;
  EXPECT_FALSE(imgtest::encodeAs(Format::GIF, *wide, 72, 72, {}, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(GifDecoder, HandMadeFiles) {
  // Each entry has unequal channels, so a file using this palette must come back as 24 bits, not
  // as grey.
  const std::vector<Px> colours{{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 0}};
  auto checker = [](int x, int y) { return (x + y) % 4; };
  struct Case {
    const char* name;
    Bytes file;
    int w, h, bitsBack;
    // Takes screen coordinates, while Frame::index takes frame ones: a frame at left 2, top 1 has
    // its first pixel at expected(2, 1).
    std::function<Px(int, int)> expected;
  } cases[] = {
      {"colour palette", makeGif(6, 4, colours, {{0, 0, 6, 4, false, {}, -1, checker}}), 6, 4, 24,
       [&](int x, int y) { return colours[checker(x, y)]; }},
      {"transparent entry is white", makeGif(6, 4, colours, {{0, 0, 6, 4, false, {}, 2, checker}}),
       6, 4, 24,
       [&](int x, int y) { return checker(x, y) == 2 ? kWhite : colours[checker(x, y)]; }},
      {"interlaced rows",
       makeGif(3, 11, colours, {{0, 0, 3, 11, true, {}, -1, [](int, int y) { return y % 4; }}}), 3,
       11, 24, [&](int, int y) { return colours[y % 4]; }},
      {"frame inside a larger screen is framed in white",
       makeGif(8, 6, colours, {{2, 1, 3, 2, false, {}, -1, [](int, int) { return 1; }}}), 8, 6, 24,
       [&](int x, int y) { return x >= 2 && x < 5 && y >= 1 && y < 3 ? colours[1] : kWhite; }},
      {"white-then-black palette gives line art with 0 black",
       makeGif(9, 2, {kWhite, kBlack},
               {{0, 0, 9, 2, false, {}, -1, [](int x, int) { return x % 2; }}}),
       9, 2, 1, [](int x, int) { return x % 2 ? kBlack : kWhite; }},
      {"line-art frame at an odd offset",
       makeGif(12, 3, {kBlack, kWhite}, {{3, 1, 5, 1, false, {}, -1, [](int, int) { return 0; }}}),
       12, 3, 1, [](int x, int y) { return y == 1 && x >= 3 && x < 8 ? kBlack : kWhite; }},
      {"grey local palette wins over a colour global one",
       makeGif(4, 2, colours,
               {{0,
                 0,
                 4,
                 2,
                 false,
                 {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}},
                 -1,
                 [](int x, int) { return x; }}}),
       4, 2, 8,
       [](int x, int) {
         // Indices 0 to 3 select 0, 85, 170 and 255 from the local table.
         return Px{x * 85, x * 85, x * 85};
       }},
      {"only the first of two frames",
       makeGif(4, 4, colours,
               {{0, 0, 4, 4, false, {}, -1, [](int, int) { return 0; }},
                {0, 0, 4, 4, false, {}, -1, [](int, int) { return 1; }}}),
       4, 4, 24, [&](int, int) { return colours[0]; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto source = ImageSource::openData(c.file, &error);
    ASSERT_TRUE(source) << error;
    // Also holds for the two-frame file: the second frame is not offered as another image.
    EXPECT_EQ(source->count(), 1u);
    auto props = source->propertiesAt(0);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->pixelWidth, c.w);
    EXPECT_EQ(props->pixelHeight, c.h);
    EXPECT_EQ(props->bitsPerPixel, c.bitsBack);
    EXPECT_FALSE(props->dpiWidth);
    auto bmp = source->bitmapAt(0, &error);
    ASSERT_TRUE(bmp) << error;
    ASSERT_EQ(bmp->pixelsWide(), c.w);
    ASSERT_EQ(bmp->pixelsHigh(), c.h);
    EXPECT_EQ(bmp->bitsPerPixel(), c.bitsBack);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        EXPECT_EQ(imgtest::pixelAt(*bmp, x, y), c.expected(x, y)) << x << "," << y;
  }
}
