/*
 * Shrinks whole page bitmaps by area averaging. The entry points settle the target size and hand
 * back the same bitmap, not a copy, when a grey or colour page already has it. Otherwise every row
 * passes through a RowReducer, whose refusal of a size or pixel layout reaches the caller as
 * nullptr.
 */
#include "ui/ThumbnailImage.h"

#include <algorithm>
#include <cmath>

#include "ui/RowReducer.h"

using fb::image::Bitmap;

PixelSize fittedPixelSize(std::int64_t width, std::int64_t height, std::int64_t maxWidth,
                          std::int64_t maxHeight) {
  if (width <= 0 || height <= 0) return {0, 0};
  if (width <= maxWidth && height <= maxHeight) return {width, height};
  // The tighter side sets the scale: 2480 × 3508 into 256 × 246 takes 246 / 3508, giving 174 ×
  // 246.
  const double scale = std::min(static_cast<double>(maxWidth) / static_cast<double>(width),
                                static_cast<double>(maxHeight) / static_cast<double>(height));
  auto side = [&](std::int64_t v, std::int64_t limit) {
    auto s = static_cast<std::int64_t>(std::llround(static_cast<double>(v) * scale));
    // A very long page can round to 0 on its short side: 10000 × 10 gives 0.256, raised to 1. The
    // limit must be at least 1 here, as std::clamp requires.
    return std::clamp<std::int64_t>(s, 1, limit);
  };
  return {side(width, maxWidth), side(height, maxHeight)};
}

std::shared_ptr<Bitmap> reduceForRecord(std::shared_ptr<Bitmap> page, std::int64_t maxWidth,
                                        std::int64_t maxHeight) {
  if (!page) return nullptr;
  return reduceToSize(page,
                      fittedPixelSize(page->pixelsWide(), page->pixelsHigh(), maxWidth, maxHeight));
}

namespace {

// The page fed to a reducer, every row in order.
std::shared_ptr<Bitmap> reduceWhole(const Bitmap& page, PixelSize full, PixelSize target) {
  std::unique_ptr<RowReducer> reducer =
      RowReducer::create({page.pixelsWide(), page.pixelsHigh()}, page.bitsPerPixel(), full, target);
  if (!reducer) return nullptr;
  // The reducer needs rows from 0 up without gaps, or finish() returns nullptr.
  for (std::int64_t y = 0; y < page.pixelsHigh(); ++y) reducer->addRow(y, page.row(y));
  return reducer->finish();
}

}  // namespace

std::shared_ptr<Bitmap> reduceToSize(std::shared_ptr<Bitmap> page, PixelSize target) {
  if (!page) return nullptr;
  const std::int64_t sw = page->pixelsWide(), sh = page->pixelsHigh();
  const int bpp = page->bitsPerPixel();
  // A 1-bit page of the target size still goes on, to become 8-bit grey.
  if (target.width == sw && target.height == sh && (bpp == 8 || bpp == 24)) return page;
  return reduceWhole(*page, {sw, sh}, target);
}

std::shared_ptr<Bitmap> reduceScaledToSize(std::shared_ptr<Bitmap> page, PixelSize full,
                                           PixelSize target) {
  if (!page) return nullptr;
  const std::int64_t sw = page->pixelsWide(), sh = page->pixelsHigh();
  const int bpp = page->bitsPerPixel();
  // No decoder reduces line art; a 1-bit page stands for itself.
  if ((sw == full.width && sh == full.height) || (bpp != 8 && bpp != 24))
    return reduceToSize(std::move(page), target);
  // Passing the full size keeps edge weights right: 1001 columns halved to 501 leave the last
  // pixel standing for one column, not two.
  return reduceWhole(*page, full, target);
}
