#pragma once
// Pixel conversions shared by the decoders and encoders: pure functions over rows, no state.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fb::image::pixel {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// How a palette is best returned: 1-bit (only pure black and white entries), 8-bit grey (every
// entry has r == g == b) or 24-bit RGB.
enum class PaletteKind { BlackWhite, Grey, Colour };
PaletteKind classifyPalette(std::span<const Rgb> palette);

// Reads a palette entry, giving black for an index the palette does not hold.
inline Rgb paletteEntry(std::span<const Rgb> palette, std::size_t index) {
  return index < palette.size() ? palette[index] : Rgb{};
}

// 1-bit row (most significant bit first, 0 is black) to 8-bit grey 0 / 255.
void expandBitsToGrey(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width);
// Unpacks `bits`-bit indices (1, 2, 4 or 8, most significant first) into one byte each.
void unpackIndices(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width, int bits);
// Inverts `count` bytes in place (white-is-zero rows, inverted 1-bit palettes).
void invertBytes(std::uint8_t* data, std::size_t count);

// Composes a pixel over white: c·a + 255·(1 − a), rounded.
inline std::uint8_t overWhite(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// Rows of indices (one byte each) mapped through a palette.
void indicesToGrey(const std::uint8_t* idx, std::uint8_t* dst, std::int64_t width,
                   std::span<const Rgb> palette);
void indicesToRgb(const std::uint8_t* idx, std::uint8_t* dst, std::int64_t width,
                  std::span<const Rgb> palette);
// Indices into a black/white palette packed to 1 bit, 0 black.
void indicesToBits(const std::uint8_t* idx, std::uint8_t* dst, std::int64_t width,
                   std::span<const Rgb> palette);

}  // namespace fb::image::pixel
