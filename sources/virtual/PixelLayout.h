#pragma once
// The three page layouts the feeder scans in, and the row arithmetic every part of the plugin
// shares. Rows are packed: 1-bit rows hold eight pixels a byte, most significant bit first, and
// a set bit is white (0 is black); 8-bit rows are grey (0 is black); 24-bit rows are R, G, B.

#include <cstdint>

namespace fb::virtualfeeder {

enum class PixelType : int { BlackWhite = 0, Gray = 1, Rgb = 2 };

inline int bitsPerPixel(PixelType t) {
  switch (t) {
    case PixelType::BlackWhite:
      return 1;
    case PixelType::Gray:
      return 8;
    case PixelType::Rgb:
      return 24;
  }
  return 24;
}

inline int samplesPerPixel(PixelType t) {
  return t == PixelType::Rgb ? 3 : 1;
}
inline int bitsPerSample(PixelType t) {
  return t == PixelType::BlackWhite ? 1 : 8;
}

// Bytes that hold one row of `width` pixels, without any padding.
inline std::int64_t bytesPerLine(PixelType t, std::int64_t width) {
  switch (t) {
    case PixelType::BlackWhite:
      return (width + 7) / 8;
    case PixelType::Gray:
      return width;
    case PixelType::Rgb:
      return width * 3;
  }
  return width * 3;
}

}  // namespace fb::virtualfeeder
