/*
 * Keeps one page bitmap for a batch and hands out the address where the next strip lands.
 * prepare() must return Ready before stripMemory() or clearRowsFrom() is called, since both work
 * on the bitmap it made. A reused bitmap still holds the previous page's pixels, so rows that did
 * not arrive have to be cleared.
 */
#include "twain/BatchPageBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Resolution is left out, as it does not affect the bitmap's storage.
bool sameLayout(const TW_IMAGEINFO& a, const PageLayout& la, const TW_IMAGEINFO& b,
                const PageLayout& lb) {
  return a.ImageWidth == b.ImageWidth && a.ImageLength == b.ImageLength &&
         a.BitsPerSample[0] == b.BitsPerSample[0] && a.SamplesPerPixel == b.SamplesPerPixel &&
         a.BitsPerPixel == b.BitsPerPixel && la.bytesPerLine == lb.bytesPerLine &&
         la.receiveBufferBytes == lb.receiveBufferBytes && la.colorSpace == lb.colorSpace;
}

}  // namespace

BatchPageBuffer::Outcome BatchPageBuffer::prepare(const TW_IMAGEINFO& info,
                                                  const PageLayout& layout,
                                                  std::uint64_t freeMemory) {
  // What this object holds would be free again before a fresh allocation; a reading of 0
  // (unknown) stays unknown.
  std::uint64_t held = 0;
  if (page_) held = page_->byteCount() + offered_;
  // A sum that wraps is smaller than freeMemory, and max() then keeps freeMemory.
  const std::uint64_t available =
      freeMemory == 0 ? 0 : std::max(freeMemory, freeMemory + held);  // no wrap-around
  const std::int64_t bytes = layout.receiveBufferBytes;
  if (!receiveBufferFits(bytes, available) ||
      static_cast<std::uint64_t>(bytes) > std::numeric_limits<std::size_t>::max()) {
    release();
    return Outcome::NoReceiveBuffer;
  }
  // While someone else still holds the old page, writing into it would change their pixels.
  if (page_ && page_.use_count() == 1 && sameLayout(info, layout, info_, layout_))
    return Outcome::Ready;

  // Released first, so that the old and the new page need not fit in memory together.
  release();
  // A page of 5,000,000,000 bytes is offered as 4,294,967,295.
  const auto offered =
      static_cast<TW_UINT32>(std::min<std::int64_t>(bytes, std::numeric_limits<TW_UINT32>::max()));
  page_ = fb::image::Bitmap::create(info.ImageWidth, info.ImageLength, info.BitsPerSample[0],
                                    info.SamplesPerPixel, info.BitsPerPixel, layout.bytesPerLine,
                                    layout.colorSpace, offered);
  if (!page_) return Outcome::NoBitmap;
  info_ = info;
  layout_ = layout;
  offered_ = offered;
  return Outcome::Ready;
}

std::uint8_t* BatchPageBuffer::stripMemory(std::int64_t writeRow) const {
  // Past the last row the spare room still holds a whole receive buffer.
  return page_->bitmapData() +
         std::clamp<std::int64_t>(writeRow, 0, page_->pixelsHigh()) * page_->bytesPerRow();
}

// With 100 rows and writeRow 90, rows 90 to 99 are cleared; at 100 the length is 0.
void BatchPageBuffer::clearRowsFrom(std::int64_t writeRow) const {
  const std::int64_t from = std::clamp<std::int64_t>(writeRow, 0, page_->pixelsHigh());
  std::memset(page_->row(from), 0,
              static_cast<std::size_t>((page_->pixelsHigh() - from) * page_->bytesPerRow()));
}

void BatchPageBuffer::release() {
  page_.reset();
  offered_ = 0;
}
