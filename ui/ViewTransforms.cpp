/*
 * Builds the page's matrix in stages: orientationTransform turns and stretches the page,
 * fitTransform scales that result, and drawTransform moves it into the view. The first two keep
 * the page's lower-left corner at the origin, and the last relies on this when it adds its
 * offsets.
 */
#include "ui/ViewTransforms.h"

#include <algorithm>
#include <cmath>

namespace viewtransforms {

float resolutionOrDefault(std::optional<double> dpi) {
  if (!dpi) return kDefaultResolution;
  // Tested after narrowing, because a double such as 1e300 becomes infinite as a float and must
  // also fall back to 72.
  const auto v = static_cast<float>(*dpi);
  // A hostile file's negative or non-finite resolution would mirror or erase the page.
  if (!(v > 0) || !std::isfinite(v)) return kDefaultResolution;
  return v;
}

int orientationOrDefault(std::optional<int> orientation) {
  if (!orientation || *orientation < 1 || *orientation > 8) return 1;
  return *orientation;
}

AffineTransform orientationTransform(double w, double h, float dx, float dy, int orientation) {
  // At 200 × 100 dpi xs stays 1 and ys becomes 2, so a page 1000 pixels high is drawn 2000 high.
  const float xs = dy > dx ? dy / dx : 1.0f;
  const float ys = dx > dy ? dx / dy : 1.0f;
  const float W = static_cast<float>(w) * xs;
  const float H = static_cast<float>(h) * ys;
  // Each negative axis is paired with an offset of W or H that brings the flipped page back to
  // start at 0. Cases 5 to 8 swap the axes, so the result is H wide and W high.
  switch (orientation) {
    case 2:
      return {-xs, 0, 0, ys, W, 0};
    case 3:
      return {-xs, 0, 0, -ys, W, H};
    case 4:
      return {xs, 0, 0, -ys, 0, H};
    case 5:
      return {0, -xs, -ys, 0, H, W};
    case 6:
      return {0, -xs, ys, 0, 0, W};
    case 7:
      return {0, xs, ys, 0, 0, 0};
    case 8:
      return {0, xs, -ys, 0, H, 0};
    default:
      return {xs, 0, 0, ys, 0, 0};
  }
}

AffineTransform fitTransform(const AffineTransform& orientation, double w, double h,
                             const Rect& bounds, int mode) {
  float s = 1;
  if (mode == kModeFit) {
    const Rect page = fb::graphics::applyToRect(orientation, Rect(0, 0, w, h));
    const Rect inset = bounds.insetBy(kFitMargin, kFitMargin);
    // An empty page keeps scale 1, which avoids dividing by zero.
    if (page.width() > 0 && page.height() > 0)
      s = static_cast<float>(
          std::min(inset.width() / page.width(), inset.height() / page.height()));
    // A view smaller than its margins has no room: a negative scale would draw the page
    // mirrored outside the view.
    s = std::max(s, 0.0f);
  }
  return fb::graphics::concat(orientation, AffineTransform::makeScale(s, s));
}

AffineTransform drawTransform(const AffineTransform& fit, double w, double h, const Rect& bounds) {
  const Rect page = fb::graphics::applyToRect(fit, Rect(0, 0, w, h));
  AffineTransform t = fit;
  t.tx += bounds.minX() + kDrawMargin;
  // Page height is measured after scaling. In a view 600 high starting at 0, a 400-high page moves
  // up 195, putting its top at 595.
  t.ty += bounds.minY() + (bounds.height() - page.height()) - kDrawMargin;
  return t;
}

}  // namespace viewtransforms
