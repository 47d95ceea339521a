/*
 * Allocates and copies page bitmaps, each in one zeroed block that the bitmap owns. The packed and
 * cloning paths both end in create(), so the limits on sides, depth and row length are applied in
 * one place. Failures come back as nullptr with no message; allocatePage() adds one for the
 * decoders.
 */
#include "platform/image/Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace fb::image {

namespace {
// No page of any scanner comes near this; anything larger is a corrupt or hostile description.
constexpr std::int64_t kMaxDimension = 1 << 20;
constexpr std::int64_t kMaxBytes = std::int64_t(1) << 40;
}  // namespace

// free() pairs with the calloc() in create(); the default delete would not match it.
void Bitmap::FreeDeleter::operator()(std::uint8_t* p) const {
  std::free(p);
}

std::unique_ptr<Bitmap> Bitmap::create(std::int64_t width, std::int64_t height, int bitsPerSample,
                                       int samplesPerPixel, int bitsPerPixel,
                                       std::int64_t bytesPerRow, ColorSpace colorSpace,
                                       std::int64_t spareBytes) {
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return nullptr;
  if (bitsPerPixel <= 0 || bitsPerPixel > 64 || samplesPerPixel <= 0 || bitsPerSample <= 0)
    return nullptr;
  // Rounds up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2.
  std::int64_t minRow = (width * bitsPerPixel + 7) / 8;
  if (bytesPerRow < minRow) return nullptr;
  // Dividing first keeps the product below from overflowing: at a height of 1024 a row may take up
  // to 2^30 bytes.
  if (bytesPerRow > kMaxBytes / height) return nullptr;
  std::int64_t total = bytesPerRow * height;
  if (spareBytes < 0 || __builtin_add_overflow(total, spareBytes, &total)) return nullptr;
  if (static_cast<std::uint64_t>(total) > std::numeric_limits<std::size_t>::max()) return nullptr;
  std::unique_ptr<Bitmap> bmp(new Bitmap());
  // calloc: large pages get zeroed pages from the system lazily instead of being touched here.
  bmp->data_.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(total), 1)));
  if (!bmp->data_) return nullptr;
  bmp->width_ = width;
  bmp->height_ = height;
  bmp->bitsPerSample_ = bitsPerSample;
  bmp->samplesPerPixel_ = samplesPerPixel;
  bmp->bitsPerPixel_ = bitsPerPixel;
  bmp->bytesPerRow_ = bytesPerRow;
  bmp->colorSpace_ = colorSpace;
  return bmp;
}

std::unique_ptr<Bitmap> Bitmap::createPacked(std::int64_t width, std::int64_t height,
                                             int bitsPerPixel) {
  int spp = bitsPerPixel == 24 ? 3 : 1;
  int bps = bitsPerPixel == 1 ? 1 : 8;
  std::int64_t bpr = bitsPerPixel == 1 ? (width + 7) / 8 : width * spp;
  return create(width, height, bps, spp, bitsPerPixel, bpr,
                bitsPerPixel == 24 ? ColorSpace::CalibratedRGB : ColorSpace::CalibratedWhite);
}

std::unique_ptr<Bitmap> Bitmap::clone() const {
  auto copy = create(width_, height_, bitsPerSample_, samplesPerPixel_, bitsPerPixel_, bytesPerRow_,
                     colorSpace_);
  // byteCount() leaves out any spare bytes, and the copy is created without them.
  if (copy) std::memcpy(copy->data_.get(), data_.get(), byteCount());
  return copy;
}

}  // namespace fb::image
