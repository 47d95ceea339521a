/*
 * Writes runs of one colour into a caller-owned row, reducing the colour to the row's depth first.
 * Line-art spans are painted by whole bytes where they cover all eight pixels and bit by bit at
 * the edges.
 */
#include "sources/virtual/RowPainter.h"

#include <algorithm>
#include <cstring>

namespace fb::virtualfeeder {

std::uint8_t Ink::gray() const {
  // The weights add up to 1000, so white gives 255500 / 1000 = 255 and never overflows the byte;
  // pure red gives 76745 / 1000 = 76.
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

void RowPainter::clear(Ink ink) {
  std::int64_t n = bytesPerLine(type_, width_);
  switch (type_) {
    case PixelType::BlackWhite:
      std::memset(row_, ink.isBlackInLineArt() ? 0x00 : 0xFF, static_cast<std::size_t>(n));
      break;
    case PixelType::Gray:
      std::memset(row_, ink.gray(), static_cast<std::size_t>(n));
      break;
    case PixelType::Rgb:
      fill(0, width_, ink);
      break;
  }
}

void RowPainter::fill(std::int64_t x0, std::int64_t x1, Ink ink) {
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min(x1, width_);
  // Clipping can leave nothing, and stopping here keeps a negative length from becoming a huge
  // memset size.
  if (x0 >= x1) return;
  switch (type_) {
    case PixelType::BlackWhite: {
      bool black = ink.isBlackInLineArt();
      for (std::int64_t x = x0; x < x1;) {
        std::uint8_t& byte = row_[x >> 3];
        // For [3, 20), pixels 3 to 7 go singly, 8 to 15 as one byte, and 16 to 19 singly again, so
        // neighbouring pixels keep their values.
        if ((x & 7) == 0 && x + 8 <= x1) {
          byte = black ? 0x00 : 0xFF;
          x += 8;
          continue;
        }
        auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        byte =
            black ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
        ++x;
      }
      break;
    }
    case PixelType::Gray:
      std::memset(row_ + x0, ink.gray(), static_cast<std::size_t>(x1 - x0));
      break;
    case PixelType::Rgb:
      for (std::uint8_t* p = row_ + x0 * 3; p < row_ + x1 * 3; p += 3) {
        p[0] = ink.r;
        p[1] = ink.g;
        p[2] = ink.b;
      }
      break;
  }
}

}  // namespace fb::virtualfeeder
