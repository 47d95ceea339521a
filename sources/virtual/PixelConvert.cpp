/*
 * Turns one packed row into another pixel type, going through a grey value per pixel whenever the
 * two depths differ. Grey sources widen to RGB by repeating that value, and line art is cut at
 * 128.
 */
#include "sources/virtual/PixelConvert.h"

#include <cstring>

#include "sources/virtual/RowPainter.h"

namespace fb::virtualfeeder {

namespace {

std::uint8_t grayAt(const std::uint8_t* src, int bpp, std::int64_t x) {
  switch (bpp) {
    case 1:
      // Pixel 10, for example, is in byte 1 under mask 0x80 >> 2 = 0x20.
      return (src[x >> 3] & (0x80u >> (x & 7))) ? 255 : 0;
    case 8:
      return src[x];
    default:
      return Ink{src[3 * x], src[3 * x + 1], src[3 * x + 2]}.gray();
  }
}

}  // namespace

bool convertRow(const std::uint8_t* src, int bpp, std::int64_t width, PixelType dst,
                std::uint8_t* out) {
  if (bpp != 1 && bpp != 8 && bpp != 24) return false;
  // Equal depths share one layout, so the packed bytes are copied whole, including a line-art
  // row's unused low bits.
  if (bpp == bitsPerPixel(dst)) {
    std::memcpy(out, src, static_cast<std::size_t>(bytesPerLine(dst, width)));
    return true;
  }
  switch (dst) {
    case PixelType::BlackWhite: {
      std::int64_t n = bytesPerLine(dst, width);
      std::memset(out, 0xFF, static_cast<std::size_t>(n));  // unused low bits stay white
      // The row starts white, so only dark pixels need their bit cleared.
      for (std::int64_t x = 0; x < width; ++x)
        if (grayAt(src, bpp, x) < 128)
          out[x >> 3] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
      break;
    }
    case PixelType::Gray:
      for (std::int64_t x = 0; x < width; ++x) out[x] = grayAt(src, bpp, x);
      break;
    case PixelType::Rgb:
      for (std::int64_t x = 0; x < width; ++x) {
        std::uint8_t v = grayAt(src, bpp, x);
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
      }
      break;
  }
  return true;
}

}  // namespace fb::virtualfeeder
