#pragma once
// Large page numbers drawn as seven-segment digits: every digit is a handful of rectangles, so a
// row of the page only asks which rectangles it crosses.

#include <cstdint>
#include <vector>

namespace fb::virtualfeeder {

struct Rect {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1)
  bool containsRow(std::int64_t y) const { return y >= y0 && y < y1; }
  bool operator==(const Rect&) const = default;
};

// Segments a to g as bits 0 to 6 (a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle); 0 for anything but 0 to 9.
int segmentsOf(int digit);

// The lit segments of one digit in a box of the given size at (x, y); stroke is the thickness.
std::vector<Rect> digitRects(int digit, std::int64_t x, std::int64_t y, std::int64_t width,
                             std::int64_t height, std::int64_t stroke);

// Width of a number of `digits` digits of the given digit height.
std::int64_t numberWidth(int digits, std::int64_t digitHeight);

// The decimal number with its top-left corner at (x, y).
std::vector<Rect> numberRects(std::uint64_t number, std::int64_t x, std::int64_t y,
                              std::int64_t digitHeight);

}  // namespace fb::virtualfeeder
