#pragma once
// An affine transform of the plane in the platform's convention: six numbers (a, b, c, d, tx,
// ty) map a point (x, y) to (a·x + c·y + tx, b·x + d·y + ty). "t1 followed by t2"
// (concat(t1, t2)) is the transform that applies t1 first, then t2.

#include "platform/graphics/Geometry.h"

namespace fb::graphics {

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static constexpr AffineTransform makeTranslation(double dx, double dy) {
    return {1, 0, 0, 1, dx, dy};
  }

  bool isIdentity() const { return *this == identity(); }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// t1 followed by t2: apply(concat(t1, t2), p) == apply(t2, apply(t1, p)).
AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2);

Point apply(const AffineTransform& t, Point p);
// The smallest rectangle holding the four transformed corners (the platform's rectangle
// transform). A rectangle with a negative size is taken with its corners as they are.
Rect applyToRect(const AffineTransform& t, const Rect& r);

// The inverse. A transform that cannot be inverted is returned unchanged, as the platform does.
AffineTransform invert(const AffineTransform& t);

}  // namespace fb::graphics
