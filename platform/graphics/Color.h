#pragma once
// A colour as red, green, blue and alpha from 0 to 1 (calibrated RGB), with the named colours
// the window draws with.

namespace fb::graphics {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  // The platform's grayColor (white 0.5) and lightGrayColor (white 2/3).
  static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static constexpr Color lightGray() { return {2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1}; }
  static constexpr Color calibratedWhite(double white, double alpha = 1) {
    return {white, white, white, alpha};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace fb::graphics
