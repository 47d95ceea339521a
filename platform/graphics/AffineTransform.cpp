/*
 * Composes, applies and inverts transforms by plain arithmetic on values; applyToRect sends each
 * corner through apply.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>

namespace fb::graphics {

AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2) {
  // Row-vector convention: [x y 1] · M1 · M2.
  return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Point apply(const AffineTransform& t, Point p) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

Rect applyToRect(const AffineTransform& t, const Rect& r) {
  // Turning can make any corner the extreme one: (0, 1, -1, 0, 0, 0) takes the rectangle (0, 0, 2,
  // 1) to (-1, 0, 1, 2).
  const Point corners[4] = {apply(t, {r.minX(), r.minY()}), apply(t, {r.maxX(), r.minY()}),
                            apply(t, {r.minX(), r.maxY()}), apply(t, {r.maxX(), r.maxY()})};
  double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform invert(const AffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  // Only an exact zero is caught; a tiny determinant still divides and gives very large numbers.
  if (det == 0) return t;
  const double a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
  // The old translation goes through the inverted linear part, negated: scale 2 with tx 6 gives
  // scale 0.5 with tx -3.
  return {a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}

}  // namespace fb::graphics
