#include "ui/RowReducer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using fb::image::Bitmap;

namespace {

// One source pixel's share of one target pixel.
struct Share {
  std::int64_t source;
  double weight;
};

// The shares of every target pixel along one side, one pixel's after another: target pixel t
// takes shares[begin[t]] to shares[begin[t + 1] - 1], whose weights add up to total[t]. Their
// sources never go back from one share to the next.
struct Shares {
  std::vector<std::size_t> begin{0};
  std::vector<Share> shares;
  std::vector<double> total;
  bool wholeWeights = true;
  double largestTotal = 0;
};

// For every target pixel along one side: the source pixels under the full image's interval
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

// The eight grey pixels of each byte of line art (1 is white).
constexpr std::array<std::array<std::uint8_t, 8>, 256> kLineArtGrey = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int x = 0; x < 8; ++x) table[byte][x] = (byte & (0x80 >> x)) ? 255 : 0;
  return table;
}();

// Each target row: its source rows summed down, as they come, into one row of the page's width
// (a contiguous pass the compiler vectorises), then that row summed across under each target
// pixel. Whole weights (a page at full size, or one scaled by a whole number as JPEG's DCT
// scaling does) are summed down in integers as narrow as the sums allow, exactly, and then across
// in doubles, exactly: the record is the exact average, rounded half up. Fractional weights are
// summed down in floats.
template <int Channels, typename Sum>
class SummingReducer final : public RowReducer {
 public:
  SummingReducer(PixelSize page, bool lineArt, Shares across, Shares down,
                 std::unique_ptr<Bitmap> out)
      : height_(page.height),
        across_(std::move(across)),
        down_(std::move(down)),
        out_(std::move(out)),
        column_(static_cast<std::size_t>(page.width) * Channels),
        lineArtBytes_(lineArt ? static_cast<std::size_t>((page.width + 7) / 8) : 0),
        grey_(8 * lineArtBytes_) {}

  void addRow(std::int64_t y, const std::uint8_t* row) override {
    if (y != next_ || y >= height_) spoiled_ = true;
    if (spoiled_) return;
    ++next_;
    if (const std::size_t bytes = lineArtBytes_) {
      // Read as grey, a whole byte's eight pixels at a time.
      std::uint8_t* grey = grey_.data();
      for (std::size_t i = 0; i < bytes; ++i)
        std::memcpy(grey + 8 * i, kLineArtGrey[row[i]].data(), 8);
      row = grey;
    }
    // The row may close one target row and open the next.
    Sum* column = column_.data();
    const std::size_t samples = column_.size();
    while (share_ < down_.shares.size() && down_.shares[share_].source == y) {
      const auto weight = static_cast<Sum>(down_.shares[share_].weight);
      for (std::size_t k = 0; k < samples; ++k) column[k] += weight * row[k];
      if (++share_ == down_.begin[targetRow_ + 1]) closeTargetRow();
    }
  }

  std::unique_ptr<Bitmap> finish() override {
    if (spoiled_ || targetRow_ != down_.total.size()) return nullptr;
    return std::move(out_);
  }

 private:
  // Kept out of addRow(): inlined there, it leaves the sum down short of registers, a sixth
  // slower on an A4 page.
  [[gnu::noinline]] void closeTargetRow() {
    // Locals, so that the stores into the record (bytes, which may alias anything) do not make
    // the compiler load the lists again for every pixel.
    const Sum* column = column_.data();
    const Share* shares = across_.shares.data();
    const std::size_t* begin = across_.begin.data();
    const double* width = across_.total.data();
    const double height = down_.total[targetRow_];
    const std::size_t targetWidth = across_.total.size();
    std::uint8_t* dst = out_->row(static_cast<std::int64_t>(targetRow_));
    for (std::size_t tx = 0; tx < targetWidth; ++tx) {
      double sum[Channels] = {};
      for (std::size_t i = begin[tx]; i < begin[tx + 1]; ++i) {
        const Sum* sample = column + shares[i].source * Channels;
        for (int c = 0; c < Channels; ++c) sum[c] += shares[i].weight * sample[c];
      }
      const double area = width[tx] * height;
      for (int c = 0; c < Channels; ++c) {
        // Rounded half up; a sum is never below 0.
        const double v = sum[c] / area + 0.5;
        dst[tx * Channels + c] = static_cast<std::uint8_t>(std::min(v, 255.0));
      }
    }
    std::fill(column_.begin(), column_.end(), Sum{0});
    ++targetRow_;
  }

  const std::int64_t height_;
  const Shares across_, down_;
  std::unique_ptr<Bitmap> out_;
  std::vector<Sum> column_;
  const std::size_t lineArtBytes_;  // 0 unless the page is line art
  std::vector<std::uint8_t> grey_;
  std::int64_t next_ = 0;
  std::size_t share_ = 0, targetRow_ = 0;
  bool spoiled_ = false;
};

// The narrowest sum that holds a target row's sums down: 16 bits (eight to an SSE register) for
// up to 257 source rows of weight 1, as an A4 page's record takes 15; 32 bits for taller ones.
template <int Channels>
std::unique_ptr<RowReducer> reducerFor(PixelSize page, bool lineArt, Shares across, Shares down,
                                       std::unique_ptr<Bitmap> out) {
  if (down.wholeWeights && down.largestTotal * 255 <= 0xFFFF)
    return std::make_unique<SummingReducer<Channels, std::uint16_t>>(
        page, lineArt, std::move(across), std::move(down), std::move(out));
  if (down.wholeWeights && down.largestTotal * 255 <= 0xFFFFFFFF)
    return std::make_unique<SummingReducer<Channels, std::uint32_t>>(
        page, lineArt, std::move(across), std::move(down), std::move(out));
  return std::make_unique<SummingReducer<Channels, float>>(page, lineArt, std::move(across),
                                                           std::move(down), std::move(out));
}

}  // namespace

std::unique_ptr<RowReducer> RowReducer::create(PixelSize page, int bitsPerPixel, PixelSize full,
                                               PixelSize target) {
  if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return nullptr;
  if (target.width <= 0 || target.height <= 0 || target.width > page.width ||
      target.height > page.height || full.width < page.width || full.height < page.height)
    return nullptr;
  const int channels = bitsPerPixel == 24 ? 3 : 1;
  std::unique_ptr<Bitmap> out = Bitmap::createPacked(target.width, target.height, 8 * channels);
  if (!out) return nullptr;
  Shares across = sharesAlong(full.width, page.width, target.width);
  Shares down = sharesAlong(full.height, page.height, target.height);
  if (channels == 3)
    return reducerFor<3>(page, false, std::move(across), std::move(down), std::move(out));
  return reducerFor<1>(page, bitsPerPixel == 1, std::move(across), std::move(down), std::move(out));
}
