#pragma once
// The memory a batch receives its pages in: one page bitmap with room for a whole receive
// buffer after its last row. Each strip is offered the page's memory at its next row, so the
// source writes the rows where the encoder reads them (the strip copy only closes up padded
// rows, in place). The bitmap is kept from page to page while the page's layout stays the
// same and nobody else holds it, so a batch does not fault in fresh pages for every sheet.

#include <cstdint>
#include <memory>

#include "platform/image/Bitmap.h"
#include "platform/twain/TwainTypes.h"
#include "twain/MemoryTransfer.h"

class BatchPageBuffer {
 public:
  enum class Outcome {
    Ready,
    // The receive buffer does not fit the free memory, or its size does not fit at all.
    NoReceiveBuffer,
    // The page's pixel storage cannot be obtained.
    NoBitmap,
  };

  // Makes the page of `info` ready: the previous page's bitmap when its layout is the same,
  // else a fresh one. The free-memory guard of the receive buffer applies either way, with the
  // memory this object holds counted as free (it would be, were it released first).
  Outcome prepare(const TW_IMAGEINFO& info, const PageLayout& layout, std::uint64_t freeMemory);

  // The page being received; null before prepare() succeeded.
  const std::shared_ptr<fb::image::Bitmap>& page() const { return page_; }
  // The receive buffer's length the source is told: the page's bytes, at most what a TWAIN
  // length can say.
  TW_UINT32 offered() const { return offered_; }
  // Where the strip that fills rows from `writeRow` on lands: `offered()` bytes are writable.
  std::uint8_t* stripMemory(std::int64_t writeRow) const;
  // Rows that did not arrive read as zero, as in a fresh bitmap.
  void clearRowsFrom(std::int64_t writeRow) const;
  // Gives the memory back (a batch that ends, a page the next one must not reuse).
  void release();

 private:
  std::shared_ptr<fb::image::Bitmap> page_;
  TW_IMAGEINFO info_{};
  PageLayout layout_{};
  TW_UINT32 offered_ = 0;
};
