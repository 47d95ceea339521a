#pragma once
// The page image a page-list record keeps. It is only ever drawn into a thumbnail box of at most
// 128 × 123 points, so it is kept no larger than twice that box (for high-density screens)
// instead of at full size: an A4 page at 300 dpi in colour would otherwise hold about 26 MB per
// listed page.

#include <cstdint>
#include <memory>

#include "platform/image/Bitmap.h"

// The largest image a record keeps, in pixels.
inline constexpr std::int64_t kRecordImageMaxWidth = 256;
inline constexpr std::int64_t kRecordImageMaxHeight = 246;

// The size that fits `width` × `height` into `maxWidth` × `maxHeight` with its aspect ratio
// kept (never enlarged, never below 1 pixel either way).
struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
PixelSize fittedPixelSize(std::int64_t width, std::int64_t height, std::int64_t maxWidth,
                          std::int64_t maxHeight);

// The page reduced to `target` by averaging the source pixels under each target pixel (8-bit
// grey or 24-bit RGB; a 1-bit page becomes 8-bit grey). A grey or colour page of that size
// already is returned as it is. Returns nullptr for another pixel layout, for a target larger
// than the page either way, or when the reduced bitmap cannot be allocated.
std::shared_ptr<fb::image::Bitmap> reduceToSize(std::shared_ptr<fb::image::Bitmap> page,
                                                PixelSize target);

// The same for a page that was decoded at reduced scale from a page of `full` pixels: each of its
// pixels stands for the area of the full page it was made from, and each target pixel averages
// them over the same area of the full page reduceToSize() averages, weighted by overlap. A page
// at full size is reduceToSize() of it.
std::shared_ptr<fb::image::Bitmap> reduceScaledToSize(std::shared_ptr<fb::image::Bitmap> page,
                                                      PixelSize full, PixelSize target);

// The page reduced to fit `maxWidth` × `maxHeight` (reduceToSize of the fitted size); a grey or
// colour page that fits already is returned as it is.
std::shared_ptr<fb::image::Bitmap> reduceForRecord(std::shared_ptr<fb::image::Bitmap> page,
                                                   std::int64_t maxWidth = kRecordImageMaxWidth,
                                                   std::int64_t maxHeight = kRecordImageMaxHeight);
