/*
 * Lays out decimal numbers as rectangles for a painter to fill. Stroke, digit width and gap all
 * derive from the digit height, so the width computed for a number matches the rectangles produced
 * for it at the same height.
 */
#include "sources/virtual/SegmentFont.h"

#include <algorithm>
#include <string>

namespace fb::virtualfeeder {

namespace {
constexpr int A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64;
// Indexed by digit; 1, for example, is B | C = 6.
constexpr int kDigits[10] = {A | B | C | D | E | F, B | C,         A | B | D | E | G,
                             A | B | C | D | G,     B | C | F | G, A | C | D | F | G,
                             A | C | D | E | F | G, A | B | C,     A | B | C | D | E | F | G,
                             A | B | C | D | F | G};

std::int64_t digitWidthFor(std::int64_t h) {
  // Half the height but at least 3, which leaves a column between two strokes of 1 in tiny digits.
  return std::max<std::int64_t>(3, h / 2);
}
std::int64_t strokeFor(std::int64_t h) {
  return std::max<std::int64_t>(1, h / 8);
}
std::int64_t gapFor(std::int64_t h) {
  return std::max<std::int64_t>(1, h / 6);
}
}  // namespace

int segmentsOf(int digit) {
  return digit >= 0 && digit <= 9 ? kDigits[digit] : 0;
}

std::vector<Rect> digitRects(int digit, std::int64_t x, std::int64_t y, std::int64_t w,
                             std::int64_t h, std::int64_t t) {
  int lit = segmentsOf(digit);
  // Centres the middle bar: height 80 and stroke 10 give mid 35, so the bar covers rows 35 to 44.
  // The upper and lower side strokes both include those rows and join there.
  std::int64_t mid = h / 2 - t / 2;
  const Rect shapes[7] = {
      {0, 0, w, t},            // a
      {w - t, 0, w, mid + t},  // b
      {w - t, mid, w, h},      // c
      {0, h - t, w, h},        // d
      {0, mid, t, h},          // e
      {0, 0, t, mid + t},      // f
      {0, mid, w, mid + t},    // g
  };
  std::vector<Rect> out;
  for (int s = 0; s < 7; ++s) {
    if (!(lit & (1 << s))) continue;
    const Rect& r = shapes[s];
    out.push_back({x + r.x0, y + r.y0, x + r.x1, y + r.y1});
  }
  return out;
}

std::int64_t numberWidth(int digits, std::int64_t h) {
  if (digits <= 0) return 0;
  // There is no gap after the last digit: two digits of height 80 take 2 * 40 + 13 = 93.
  return digits * digitWidthFor(h) + (digits - 1) * gapFor(h);
}

std::vector<Rect> numberRects(std::uint64_t number, std::int64_t x, std::int64_t y,
                              std::int64_t h) {
  std::string text = std::to_string(number);
  std::int64_t w = digitWidthFor(h), t = strokeFor(h), gap = gapFor(h);
  std::vector<Rect> out;
  for (char c : text) {
    auto rects = digitRects(c - '0', x, y, w, h, t);
    out.insert(out.end(), rects.begin(), rects.end());
    x += w + gap;
  }
  return out;
}

}  // namespace fb::virtualfeeder
