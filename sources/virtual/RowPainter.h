#pragma once
// Paints horizontal spans of one colour into a packed row of any of the feeder's layouts.
// Colours are given as RGB; grey rows take their luminance and line-art rows a threshold at
// half (0 is black), so one drawing serves every pixel type.

#include <cstdint>

#include "sources/virtual/PixelLayout.h"

namespace fb::virtualfeeder {

struct Ink {
  std::uint8_t r = 255, g = 255, b = 255;
  std::uint8_t gray() const;  // (299 R + 587 G + 114 B) / 1000, rounded
  bool isBlackInLineArt() const { return gray() < 128; }
};

inline constexpr Ink kPaper{255, 255, 255};
inline constexpr Ink kBlack{0, 0, 0};

class RowPainter {
 public:
  RowPainter(PixelType type, std::int64_t width, std::uint8_t* row)
      : type_(type), width_(width), row_(row) {}

  // The whole row, including the unused low bits of a line-art row's last byte.
  void clear(Ink ink);
  // Pixels [x0, x1), clipped to the row.
  void fill(std::int64_t x0, std::int64_t x1, Ink ink);

 private:
  PixelType type_;
  std::int64_t width_;
  std::uint8_t* row_;
};

}  // namespace fb::virtualfeeder
