#include "ui/ThumbnailImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
  bool wholeWeights = true;
  double largestTotal = 0;
};

// For every target pixel along one side: the source pixels under the full page's interval
// [t × full / target, (t + 1) × full / target), source pixel s standing for
// [s × full / source, (s + 1) × full / source). A page at full size (source == full) gives each
// target pixel its own run of whole source pixels, each of weight 1.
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
      out.wholeWeights = out.wholeWeights && hi - lo == std::floor(hi - lo);
      total += hi - lo;
    }
    out.begin.push_back(out.shares.size());
    out.total.push_back(total);
    out.largestTotal = std::max(out.largestTotal, total);
  }
  return out;
}

// Each target row: its source rows summed down into one row of the page's width (a contiguous
// pass the compiler vectorises), then that row summed across under each target pixel; `rowAt(y)`
// gives source row y, `Channels` bytes a pixel. Whole weights (a page at full size, or one scaled
// by a whole number as JPEG's DCT scaling does) are summed down in integers as narrow as the
// sums allow, exactly, and then across in doubles, exactly: the record is the exact average,
// rounded half up. Fractional weights are summed down in floats.
template <int Channels, typename Sum, typename RowAt>
void reduceRowsSummingIn(std::int64_t width, const RowAt& rowAt, const Shares& across,
                         const Shares& down, Bitmap& out) {
  std::vector<Sum> column(static_cast<std::size_t>(width) * Channels);
  for (std::size_t ty = 0; ty < down.total.size(); ++ty) {
    std::fill(column.begin(), column.end(), Sum{0});
    for (std::size_t i = down.begin[ty]; i < down.begin[ty + 1]; ++i) {
      const std::uint8_t* row = rowAt(down.shares[i].source);
      const auto weight = static_cast<Sum>(down.shares[i].weight);
      for (std::size_t k = 0; k < column.size(); ++k) column[k] += weight * row[k];
    }
    std::uint8_t* dst = out.row(static_cast<std::int64_t>(ty));
    for (std::size_t tx = 0; tx < across.total.size(); ++tx) {
      double sum[Channels] = {};
      for (std::size_t i = across.begin[tx]; i < across.begin[tx + 1]; ++i) {
        const Sum* sample = column.data() + across.shares[i].source * Channels;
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

// The narrowest sum that holds a target row's sums down: 16 bits (eight to an SSE register) for
// up to 257 source rows of weight 1, as an A4 page's record takes 15; 32 bits for taller ones.
template <int Channels, typename RowAt>
void reduceRows(std::int64_t width, const RowAt& rowAt, const Shares& across, const Shares& down,
                Bitmap& out) {
  if (down.wholeWeights && down.largestTotal * 255 <= 0xFFFF)
    reduceRowsSummingIn<Channels, std::uint16_t>(width, rowAt, across, down, out);
  else if (down.wholeWeights && down.largestTotal * 255 <= 0xFFFFFFFF)
    reduceRowsSummingIn<Channels, std::uint32_t>(width, rowAt, across, down, out);
  else
    reduceRowsSummingIn<Channels, float>(width, rowAt, across, down, out);
}

// The eight grey pixels of each byte of line art (1 is white).
constexpr std::array<std::array<std::uint8_t, 8>, 256> kLineArtGrey = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int x = 0; x < 8; ++x) table[byte][x] = (byte & (0x80 >> x)) ? 255 : 0;
  return table;
}();

// The page's rows as they are (8-bit grey or 24-bit RGB).
template <int Channels>
void reducePage(const Bitmap& page, const Shares& across, const Shares& down, Bitmap& out) {
  reduceRows<Channels>(
      page.pixelsWide(), [&page](std::int64_t y) { return page.row(y); }, across, down, out);
}

}  // namespace

std::shared_ptr<Bitmap> reduceToSize(std::shared_ptr<Bitmap> page, PixelSize target) {
  if (!page) return nullptr;
  const std::int64_t sw = page->pixelsWide(), sh = page->pixelsHigh();
  const int bpp = page->bitsPerPixel();
  if (bpp != 1 && bpp != 8 && bpp != 24) return nullptr;
  if (target.width <= 0 || target.height <= 0 || target.width > sw || target.height > sh)
    return nullptr;
  if (target.width == sw && target.height == sh && bpp != 1) return page;

  std::unique_ptr<Bitmap> out =
      Bitmap::createPacked(target.width, target.height, bpp == 1 ? 8 : bpp);
  if (!out) return nullptr;
  // Source pixels [t × sw / target.width, (t + 1) × sw / target.width) fall under target pixel
  // t, each of weight 1; the same down.
  const Shares across = sharesAlong(sw, sw, target.width);
  const Shares down = sharesAlong(sh, sh, target.height);
  if (bpp == 24) {
    reducePage<3>(*page, across, down, *out);
  } else if (bpp == 8) {
    reducePage<1>(*page, across, down, *out);
  } else {
    // Line art: each row read as grey, 0 or 255, a whole byte's eight pixels at a time.
    const auto bytes = static_cast<std::size_t>((sw + 7) / 8);
    std::vector<std::uint8_t> grey(8 * bytes);
    auto greyRow = [&](std::int64_t y) {
      const std::uint8_t* bits = page->row(y);
      for (std::size_t i = 0; i < bytes; ++i)
        std::memcpy(grey.data() + 8 * i, kLineArtGrey[bits[i]].data(), 8);
      return static_cast<const std::uint8_t*>(grey.data());
    };
    reduceRows<1>(sw, greyRow, across, down, *out);
  }
  return out;
}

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
    reducePage<3>(*page, across, down, *out);
  else
    reducePage<1>(*page, across, down, *out);
  return out;
}
