#include "ui/ThumbnailImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

using fb::image::Bitmap;

PixelSize fittedPixelSize(std::int64_t width, std::int64_t height, std::int64_t maxWidth,
                          std::int64_t maxHeight) {
  if (width <= 0 || height <= 0) return {0, 0};
  if (width <= maxWidth && height <= maxHeight) return {width, height};
  const double scale = std::min(static_cast<double>(maxWidth) / static_cast<double>(width),
                                static_cast<double>(maxHeight) / static_cast<double>(height));
  auto side = [&](std::int64_t v, std::int64_t limit) {
    auto s = static_cast<std::int64_t>(std::llround(static_cast<double>(v) * scale));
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

std::shared_ptr<Bitmap> reduceToSize(std::shared_ptr<Bitmap> page, PixelSize target) {
  if (!page) return nullptr;
  const std::int64_t sw = page->pixelsWide(), sh = page->pixelsHigh();
  const int bpp = page->bitsPerPixel();
  if (bpp != 1 && bpp != 8 && bpp != 24) return nullptr;
  if (target.width <= 0 || target.height <= 0 || target.width > sw || target.height > sh)
    return nullptr;
  if (target.width == sw && target.height == sh && bpp != 1) return page;

  const bool colour = bpp == 24;
  const int channels = colour ? 3 : 1;
  std::unique_ptr<Bitmap> out = Bitmap::createPacked(target.width, target.height, colour ? 24 : 8);
  if (!out) return nullptr;

  // Target column of every source column; source columns [x0[i], x0[i + 1]) fall under i.
  std::vector<std::int64_t> x0(target.width + 1);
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
      const auto n = static_cast<std::uint64_t>((x0[tx + 1] - x0[tx]) * (y1 - y0));
      for (int c = 0; c < channels; ++c)
        dst[tx * channels + c] = static_cast<std::uint8_t>((sums[tx * channels + c] + n / 2) / n);
    }
  }
  return out;
}

namespace {

// One source pixel's share of one target pixel.
struct Share {
  std::int64_t source;
  double weight;
};

// The shares of every target pixel along one side, one pixel's after another: target pixel t
// takes shares[begin[t]] to shares[begin[t + 1] - 1], whose weights add up to total[t].
struct Shares {
  std::vector<std::size_t> begin{0};
  std::vector<Share> shares;
  std::vector<double> total;
};

// For every target pixel along one side: the source pixels under the full page's interval
// [t × full / target, (t + 1) × full / target), source pixel s standing for
// [s × full / source, (s + 1) × full / source).
Shares sharesAlong(std::int64_t full, std::int64_t source, std::int64_t target) {
  Shares out;
  // A side divided by a whole number and rounded up (JPEG's DCT scaling) stands for blocks of
  // that many pixels, the last one cut short; any other scale for equal spans.
  const std::int64_t block = (full + source - 1) / source;
  const bool blocks = (full + block - 1) / block == source;
  const double span =
      blocks ? static_cast<double>(block) : static_cast<double>(full) / static_cast<double>(source);
  for (std::int64_t t = 0; t < target; ++t) {
    const double a = static_cast<double>(t * full / target);
    const double b = static_cast<double>((t + 1) * full / target);
    const auto first = static_cast<std::int64_t>(a / span);
    double total = 0;
    for (std::int64_t s = std::min(first, source - 1); s < source; ++s) {
      const double lo = std::max(a, static_cast<double>(s) * span);
      const double hi = std::min({b, static_cast<double>(s + 1) * span, static_cast<double>(full)});
      if (hi <= lo) {
        if (static_cast<double>(s) * span >= b) break;
        continue;
      }
      out.shares.push_back({s, hi - lo});
      total += hi - lo;
    }
    out.begin.push_back(out.shares.size());
    out.total.push_back(total);
  }
  return out;
}

// Each target row: its source rows summed down into one row of the page's width (a contiguous
// pass the compiler vectorises), then that row summed across under each target pixel. On a page
// scaled by a whole number (JPEG's DCT scaling) every weight is a whole number, and every sum
// down stays below 2^24 on any page the decoders accept, exact in a float: the record is the
// exact average, whatever the order of the passes.
template <int Channels>
void reduceScaledRows(const Bitmap& page, const Shares& across, const Shares& down, Bitmap& out) {
  std::vector<float> column(static_cast<std::size_t>(page.pixelsWide()) * Channels);
  for (std::size_t ty = 0; ty < down.total.size(); ++ty) {
    std::fill(column.begin(), column.end(), 0.0f);
    for (std::size_t i = down.begin[ty]; i < down.begin[ty + 1]; ++i) {
      const std::uint8_t* row = page.row(down.shares[i].source);
      const auto weight = static_cast<float>(down.shares[i].weight);
      for (std::size_t k = 0; k < column.size(); ++k) column[k] += weight * row[k];
    }
    std::uint8_t* dst = out.row(static_cast<std::int64_t>(ty));
    for (std::size_t tx = 0; tx < across.total.size(); ++tx) {
      double sum[Channels] = {};
      for (std::size_t i = across.begin[tx]; i < across.begin[tx + 1]; ++i) {
        const float* sample = column.data() + across.shares[i].source * Channels;
        for (int c = 0; c < Channels; ++c) sum[c] += across.shares[i].weight * sample[c];
      }
      const double area = across.total[tx] * down.total[ty];
      for (int c = 0; c < Channels; ++c) {
        // Rounded half up; a sum is never below 0.
        const double v = sum[c] / area + 0.5;
        dst[tx * Channels + c] = static_cast<std::uint8_t>(std::min(v, 255.0));
      }
    }
  }
}

}  // namespace

std::shared_ptr<Bitmap> reduceScaledToSize(std::shared_ptr<Bitmap> page, PixelSize full,
                                           PixelSize target) {
  if (!page) return nullptr;
  const std::int64_t sw = page->pixelsWide(), sh = page->pixelsHigh();
  if (sw == full.width && sh == full.height) return reduceToSize(std::move(page), target);
  const int bpp = page->bitsPerPixel();
  if (bpp != 8 && bpp != 24) return reduceToSize(std::move(page), target);
  if (target.width <= 0 || target.height <= 0 || target.width > sw || target.height > sh ||
      full.width < sw || full.height < sh)
    return nullptr;
  std::unique_ptr<Bitmap> out = Bitmap::createPacked(target.width, target.height, bpp);
  if (!out) return nullptr;

  const Shares across = sharesAlong(full.width, sw, target.width);
  const Shares down = sharesAlong(full.height, sh, target.height);
  if (bpp == 24)
    reduceScaledRows<3>(*page, across, down, *out);
  else
    reduceScaledRows<1>(*page, across, down, *out);
  return out;
}
