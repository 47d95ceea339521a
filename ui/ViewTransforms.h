#pragma once
// The preview's transforms: the page's orientation tag and unequal resolutions turned into an
// affine transform, the fit into the view, and the translation that puts the page's top-left
// corner 5 points in from the view's left and top edges. Pure functions, single precision
// where the preview computes in it.

#include <cstdint>
#include <optional>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

namespace viewtransforms {

using fb::graphics::AffineTransform;
using fb::graphics::Rect;

inline constexpr float kDefaultResolution = 72;
inline constexpr double kFitMargin = 10;
inline constexpr double kDrawMargin = 5;
// The preview's modes (the values of _fitOrAcutalImage); any other value draws at actual size.
inline constexpr int kModeFit = 1;
inline constexpr int kModeActual = 2;

// A resolution property: 72 when missing or 0 (also when not a positive finite number).
float resolutionOrDefault(std::optional<double> dpi);
// An orientation property: 1 when missing, below 1 or above 8.
int orientationOrDefault(std::optional<int> orientation);

// imageTransform: a page of w × h pixels at dx × dy dpi in orientation 1-8. Only the direction
// of the lower resolution is stretched.
AffineTransform orientationTransform(double w, double h, float dx, float dy, int orientation);

// imageTransformToFitView: `orientation` followed by a uniform scale: in fit mode the smaller of
// the two ratios of the bounds inset by 10 points to the oriented page, else 1.
AffineTransform fitTransform(const AffineTransform& orientation, double w, double h,
                             const Rect& bounds, int mode);

// The transform drawRect concatenates: `fit` with the translation added that puts the page's
// top-left corner 5 points from the left and top of `bounds` (y grows upwards).
AffineTransform drawTransform(const AffineTransform& fit, double w, double h, const Rect& bounds);

}  // namespace viewtransforms
