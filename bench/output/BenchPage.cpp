/*
 * Draws one synthetic page in RGB and derives the rest in a chain: RGB to grey, grey to 1 bit, 1
 * bit back to 8-bit grey. All four are made on the first call to pages() and then kept. a4Page
 * hands out a clone, while a4PageForBareJpeg returns a reference to the shared page itself.
 */
#include "BenchPage.h"

#include <array>
#include <cstdint>

namespace fbbench {
namespace {

// A xorshift step. The fixed seed repeats the same marks in every run; the state must not be zero,
// since zero would stay zero.
std::uint32_t next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Grey level of the page at (x, y): 255 paper, dark glyph marks on text lines, a shaded photo.
std::unique_ptr<fb::image::Bitmap> makeRgb() {
  auto page = fb::image::Bitmap::createPacked(kA4Width, kA4Height, 24);
  std::uint32_t seed = 0x1234567u;
  for (std::int64_t y = 0; y < kA4Height; ++y) {
    std::uint8_t* row = page->row(y);
    // Marks fill the first 28 rows of each 48-row band: in the band from 336 to 383, rows 336 to
    // 363.
    const bool textLine = y > 300 && y < 2300 && (y % 48) < 28;
    const bool photo = y >= 2500 && y < 3300;
    std::int64_t x = 0;
    while (x < kA4Width) {
      std::int64_t run = 1;
      std::array<std::uint8_t, 3> rgb{250, 250, 248};
      if (photo && x >= 300 && x < 2180) {
        rgb = {static_cast<std::uint8_t>((x * 255) / kA4Width),
               static_cast<std::uint8_t>((y * 3) & 0xFF),
               static_cast<std::uint8_t>(128 + ((x + y) & 0x3F))};
      } else if (textLine && x >= 250 && x < 2230) {
        // Glyphs: short dark runs with light gaps between them.
        std::uint32_t r = next(seed);
        // The low three bits give a run of 3 to 10 pixels; bit 8 separately picks dark mark or
        // paper-coloured gap.
        run = 3 + (r & 7);
        if (r & 0x100) rgb = {20, 20, 24};
      }
      // Advances x for the outer loop too, and stops at the page edge so a run cannot write past
      // the row.
      for (std::int64_t i = 0; i < run && x < kA4Width; ++i, ++x) {
        row[3 * x] = rgb[0];
        row[3 * x + 1] = rgb[1];
        row[3 * x + 2] = rgb[2];
      }
    }
  }
  return page;
}

// The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps the range: paper (250, 250,
// 248) gives 63942 >> 8 = 249.
std::unique_ptr<fb::image::Bitmap> toGrey(const fb::image::Bitmap& rgb) {
  auto grey = fb::image::Bitmap::createPacked(kA4Width, kA4Height, 8);
  for (std::int64_t y = 0; y < kA4Height; ++y) {
    const std::uint8_t* in = rgb.row(y);
    std::uint8_t* out = grey->row(y);
    for (std::int64_t x = 0; x < kA4Width; ++x)
      out[x] = static_cast<std::uint8_t>(
          (in[3 * x] * 77 + in[3 * x + 1] * 150 + in[3 * x + 2] * 29) >> 8);
  }
  return grey;
}

std::unique_ptr<fb::image::Bitmap> toLineArt(const fb::image::Bitmap& grey) {
  auto bits = fb::image::Bitmap::createPacked(kA4Width, kA4Height, 1);
  for (std::int64_t y = 0; y < kA4Height; ++y) {
    const std::uint8_t* in = grey.row(y);
    std::uint8_t* out = bits->row(y);
    // The leftmost pixel is the highest bit: x = 10 is mask 0x20 in byte 1.
    for (std::int64_t x = 0; x < kA4Width; ++x)
      if (in[x] >= 128) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));  // 1 is white
  }
  return bits;
}

std::unique_ptr<fb::image::Bitmap> expand(const fb::image::Bitmap& bits) {
  auto grey = fb::image::Bitmap::createPacked(kA4Width, kA4Height, 8);
  for (std::int64_t y = 0; y < kA4Height; ++y)
    for (std::int64_t x = 0; x < kA4Width; ++x)
      grey->row(y)[x] = (bits.row(y)[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
  return grey;
}

// Members are initialised in declaration order, and each page after the first is made from the one
// before it, so the order must stay.
struct Pages {
  std::unique_ptr<fb::image::Bitmap> rgb, grey, bits, bitsExpanded;
  Pages()
      : rgb(makeRgb()), grey(toGrey(*rgb)), bits(toLineArt(*grey)), bitsExpanded(expand(*bits)) {}
};

const Pages& pages() {
  static const Pages p;
  return p;
}

}  // namespace

std::shared_ptr<fb::image::Bitmap> a4Page(int bitsPerPixel) {
  const Pages& p = pages();
  const fb::image::Bitmap& source = bitsPerPixel == 24  ? *p.rgb
                                    : bitsPerPixel == 8 ? *p.grey
                                                        : *p.bits;
  return source.clone();
}

const fb::image::Bitmap& a4PageForBareJpeg(int bitsPerPixel) {
  const Pages& p = pages();
  return bitsPerPixel == 24 ? *p.rgb : bitsPerPixel == 8 ? *p.grey : *p.bitsExpanded;
}

}  // namespace fbbench
