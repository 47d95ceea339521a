/*
 * Turns rows of packed bits or palette indices into 1-bit, 8-bit grey or 24-bit RGB rows. The
 * palette's class decides which mapping fits: the bit and grey mappings read only an entry's red
 * value, so they need a palette without colour. Packed indices must first be unpacked to one byte
 * each. No function checks a buffer's length; the caller sizes both for the width.
 */
#include "platform/image/PixelOps.h"

#include <cstring>

namespace fb::image::pixel {

PaletteKind classifyPalette(std::span<const Rgb> palette) {
  // More than two entries are never BlackWhite, even if all are pure black or white; an empty
  // palette is.
  bool blackWhite = palette.size() <= 2;
  for (const Rgb& c : palette) {
    if (c.r != c.g || c.g != c.b) return PaletteKind::Colour;
    if (c.r != 0 && c.r != 255) blackWhite = false;
  }
  return blackWhite ? PaletteKind::BlackWhite : PaletteKind::Grey;
}

void expandBitsToGrey(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width) {
  std::int64_t full = width / 8;
  for (std::int64_t i = 0; i < full; ++i) {
    std::uint8_t v = src[i];
    for (int b = 0; b < 8; ++b) dst[i * 8 + b] = (v & (0x80 >> b)) ? 255 : 0;
  }
  // The last partial byte: at width 10 the loop above writes pixels 0 to 7, and this one takes
  // pixels 8 and 9 from the top two bits of src[1].
  for (std::int64_t x = full * 8; x < width; ++x)
    dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

void unpackIndices(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width, int bits) {
  if (bits == 8) {
    std::memcpy(dst, src, static_cast<std::size_t>(width));
    return;
  }
  const int perByte = 8 / bits;
  const std::uint8_t mask = static_cast<std::uint8_t>((1 << bits) - 1);
  for (std::int64_t x = 0; x < width; ++x) {
    // With 2 bits, pixel 1 gets shift 8 - 2 * 2 = 4, the second pair from the top.
    int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
    dst[x] = (src[x / perByte] >> shift) & mask;
  }
}

void invertBytes(std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(~data[i]);
}

void indicesToGrey(const std::uint8_t* idx, std::uint8_t* dst, std::int64_t width,
                   std::span<const Rgb> palette) {
  std::uint8_t lut[256];
  // All 256 byte values get an entry, so an index past the palette reads black without a test per
  // pixel.
  for (int i = 0; i < 256; ++i) lut[i] = paletteEntry(palette, i).r;
  for (std::int64_t x = 0; x < width; ++x) dst[x] = lut[idx[x]];
}

void indicesToRgb(const std::uint8_t* idx, std::uint8_t* dst, std::int64_t width,
                  std::span<const Rgb> palette) {
  Rgb lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = paletteEntry(palette, i);
  for (std::int64_t x = 0; x < width; ++x) {
    const Rgb& c = lut[idx[x]];
    dst[3 * x] = c.r;
    dst[3 * x + 1] = c.g;
    dst[3 * x + 2] = c.b;
  }
}

void indicesToBits(const std::uint8_t* idx, std::uint8_t* dst, std::int64_t width,
                   std::span<const Rgb> palette) {
  std::uint8_t white[256];
  for (int i = 0; i < 256; ++i) white[i] = paletteEntry(palette, i).r == 255 ? 1 : 0;
  // The loop only sets bits, so black pixels and the spare bits of the last byte rely on this
  // clearing.
  std::memset(dst, 0, static_cast<std::size_t>((width + 7) / 8));
  for (std::int64_t x = 0; x < width; ++x)
    if (white[idx[x]]) dst[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

}  // namespace fb::image::pixel
