/*
 * Holds the size limits, layout checks and one-page behaviour that the format decoders and
 * encoders share. A declared size goes through checkPageSize(), directly or by way of
 * allocatePage(), before pixel storage is allocated. The byte limit is the one piece of shared
 * mutable state, an atomic that the override swaps. SinglePageSource answers for index 0 alone and
 * leaves the pixels to the format's decode().
 */
#include "platform/image/CodecSupport.h"

#include <atomic>
#include <cmath>
#include <new>

namespace fb::image {

namespace {
std::atomic<std::uint64_t> gPageByteLimit{detail::kMaxPageBytes};
}  // namespace

std::uint64_t setPageByteLimitOverride(std::uint64_t bytes) {
  // The swap hands back the old limit in one step, so a caller can pass it in again to restore it.
  return gPageByteLimit.exchange(bytes == 0 ? detail::kMaxPageBytes : bytes);
}

}  // namespace fb::image

namespace fb::image::detail {

bool checkPageSize(std::int64_t width, std::int64_t height, int bitsPerPixel, const char* format,
                   std::string* error) {
  if (width <= 0 || height <= 0)
    return fail(error, std::string(format) + ": the image has no pixels");
  // The bitmap's own limit on a side; below it the products cannot overflow 64 bits.
  if (width > kMaxSide || height > kMaxSide)
    return fail(error, std::string(format) + ": an image of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels is absurd");
  // Both sides are at most 2^20 here, so the product stays within 2^40. A screen of 65535 x 65535
  // passes the side check and is refused here.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPagePixels)
    return fail(error, std::string(format) + ": an image of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels is beyond the page limit");
  std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 7) / 8;
  // 50000 x 40000 at 24 bits stays under the pixel limit, yet its 150000-byte rows exceed 4 GiB /
  // 40000 = 107374.
  if (rowBytes > gPageByteLimit.load() / static_cast<std::uint64_t>(height))
    return fail(error, std::string(format) + ": the image of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels is too large");
  return true;
}

std::unique_ptr<Bitmap> allocatePage(std::int64_t width, std::int64_t height, int bitsPerPixel,
                                     const char* format, std::string* error) {
  if (!checkPageSize(width, height, bitsPerPixel, format, error)) return nullptr;
  // The size has already passed, so a null page is reported as lack of memory.
  auto page = Bitmap::createPacked(width, height, bitsPerPixel);
  if (!page) fail(error, std::string(format) + ": not enough memory for the image");
  return page;
}

std::optional<Layout> encoderLayout(const Bitmap& bitmap, const char* format, std::string* error) {
  const int bpp = bitmap.bitsPerPixel(), spp = bitmap.samplesPerPixel();
  std::optional<Layout> layout;
  if (bpp == 1 && spp == 1)
    layout = Layout::Bits1;
  else if (bpp == 8 && spp == 1 && bitmap.bitsPerSample() == 8)
    layout = Layout::Grey8;
  else if (bpp == 24 && spp == 3 && bitmap.bitsPerSample() == 8)
    layout = Layout::Rgb24;
  if (!layout) {
    fail(error, std::string(format) + ": cannot write a bitmap of " + std::to_string(bpp) +
                    " bits per pixel");
    return std::nullopt;
  }
  // Rows may be longer than packed, for padding, but not shorter.
  if (!bitmap.bitmapData() || bitmap.pixelsWide() <= 0 || bitmap.pixelsHigh() <= 0 ||
      bitmap.bytesPerRow() < (bitmap.pixelsWide() * bpp + 7) / 8) {
    fail(error, std::string(format) + ": the bitmap holds no pixels");
    return std::nullopt;
  }
  return layout;
}

double sanitizeDpi(double dpi) {
  // NaN, infinities, zero and negative values all give 72.
  return std::isfinite(dpi) && dpi > 0 ? dpi : 72.0;
}

std::optional<ImageProperties> SinglePageSource::propertiesAt(std::size_t index) const {
  if (index != 0) return std::nullopt;
  return properties_;
}

std::unique_ptr<Bitmap> SinglePageSource::bitmapAt(std::size_t index, std::string* error) const {
  if (index != 0) {
    fail(error, std::string(formatName(format_)) + ": the file holds one image, not " +
                    std::to_string(index + 1));
    return nullptr;
  }
  // Only a failed allocation becomes a message here; other exceptions from decode() pass through.
  try {
    return decode(error);
  } catch (const std::bad_alloc&) {
    fail(error, std::string(formatName(format_)) + ": not enough memory");
    return nullptr;
  }
}

}  // namespace fb::image::detail
