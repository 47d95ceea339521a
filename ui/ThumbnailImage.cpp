/*
 * Shrinks a page bitmap by box averaging: the target size is worked out first, then each target
 * row sums its band of source rows by column and divides by the pixel count. Only one row of sums
 * is held at a time, and the source page is never written to.
 */
#include "ui/ThumbnailImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

using fb::image::Bitmap;

PixelSize fittedPixelSize(std::int64_t width, std::int64_t height, std::int64_t maxWidth,
                          std::int64_t maxHeight) {
  if (width <= 0 || height <= 0) return {0, 0};
  if (width <= maxWidth && height <= maxHeight) return {width, height};
  // The tighter side sets the scale: 2480 × 3508 into 256 × 246 takes 246 / 3508, about 0.0701,
  // and gives 174 × 246.
  const double scale = std::min(static_cast<double>(maxWidth) / static_cast<double>(width),
                                static_cast<double>(maxHeight) / static_cast<double>(height));
  auto side = [&](std::int64_t v, std::int64_t limit) {
    auto s = static_cast<std::int64_t>(std::llround(static_cast<double>(v) * scale));
    // Rounding can reach 0 on a very thin page: 10000 × 10 at scale 0.0256 has height 0.256, which
    // is raised to 1.
    return std::clamp<std::int64_t>(s, 1, limit);
  };
  return {side(width, maxWidth), side(height, maxHeight)};
}

std::shared_ptr<Bitmap> reduceForRecord(std::shared_ptr<Bitmap> page, std::int64_t maxWidth,
                                        std::int64_t maxHeight) {
  if (!page) return nullptr;
  const std::int64_t sw = page->pixelsWide(), sh = page->pixelsHigh();
  const PixelSize target = fittedPixelSize(sw, sh, maxWidth, maxHeight);
  // The caller gets the same shared bitmap, not a copy, so a 1-bit page that fits stays 1-bit.
  if (target.width == sw && target.height == sh) return page;

  const int bpp = page->bitsPerPixel();
  if (bpp != 1 && bpp != 8 && bpp != 24) return nullptr;
  const bool colour = bpp == 24;
  const int channels = colour ? 3 : 1;
  std::unique_ptr<Bitmap> out = Bitmap::createPacked(target.width, target.height, colour ? 24 : 8);
  if (!out) return nullptr;

  // Target column of every source column; source columns [x0[i], x0[i + 1]) fall under i.
  std::vector<std::int64_t> x0(target.width + 1);
  // Integer division spreads the remainder with no gaps or overlaps: 10 columns into 4 give the
  // edges 0, 2, 5, 7, 10. The target is never larger than the source, so no span is empty.
  for (std::int64_t i = 0; i <= target.width; ++i) x0[i] = i * sw / target.width;
  std::vector<std::uint32_t> column(static_cast<std::size_t>(sw));
  for (std::int64_t i = 0; i < target.width; ++i)
    for (std::int64_t x = x0[i]; x < x0[i + 1]; ++x) column[x] = static_cast<std::uint32_t>(i);

  std::vector<std::uint64_t> sums(static_cast<std::size_t>(target.width * channels));
  std::vector<std::uint8_t> grey(bpp == 1 ? sw : 0);
  for (std::int64_t ty = 0; ty < target.height; ++ty) {
    const std::int64_t y0 = ty * sh / target.height, y1 = (ty + 1) * sh / target.height;
    std::fill(sums.begin(), sums.end(), 0);
    for (std::int64_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = page->row(y);
      if (!grey.empty()) {
        // The highest bit of a byte is the leftmost pixel, and a set bit counts as 255.
        for (std::int64_t x = 0; x < sw; ++x) grey[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        row = grey.data();
      }
      if (colour) {
        for (std::int64_t x = 0; x < sw; ++x) {
          std::uint64_t* sum = &sums[column[x] * 3];
          sum[0] += row[3 * x];
          sum[1] += row[3 * x + 1];
          sum[2] += row[3 * x + 2];
        }
      } else {
        for (std::int64_t x = 0; x < sw; ++x) sums[column[x]] += row[x];
      }
    }
    std::uint8_t* dst = out->row(ty);
    for (std::int64_t tx = 0; tx < target.width; ++tx) {
      // Spans differ in size, so the divisor is worked out per target pixel. Adding n / 2 rounds
      // to nearest: a sum of 7 over 2 pixels gives 4, not 3.
      const auto n = static_cast<std::uint64_t>((x0[tx + 1] - x0[tx]) * (y1 - y0));
      for (int c = 0; c < channels; ++c)
        dst[tx * channels + c] = static_cast<std::uint8_t>((sums[tx * channels + c] + n / 2) / n);
    }
  }
  return out;
}
