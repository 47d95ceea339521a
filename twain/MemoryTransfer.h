#pragma once
// The buffered memory transfer of a Scan batch (AppDelegate::completeMemoryXfer in
// AppDelegate+MemoryTransfer.cpp) and its pure parts: the layout of a page from its TW_IMAGEINFO,
// the free-memory guard of the receive buffer, and the copy of one strip into the page bitmap.
//
// Every size of a page is computed in 64 bits and checked: a description whose sizes do not
// fit (or are not positive) gives no receive buffer, so the page takes the low-memory path
// instead of overflowing. The strip copy never writes past the page bitmap and never reads
// past the receive buffer, whatever the source reports.

#include <cstdint>

#include "platform/image/Bitmap.h"
#include "platform/twain/TwainTypes.h"

// Pixel data of one page above which the free memory is checked (300 MiB).
inline constexpr std::int64_t kLargePageBytes = 314572800;
// Free memory below which a large page is left out of the page list (512 MiB).
inline constexpr std::uint64_t kLowFreeMemoryBytes = 536870912;
// Horizontal resolution from which a page counts as high resolution.
inline constexpr float kHighResolutionDpi = 301.0f;

// Whole + Frac / 65536, in single precision as the record's readers use it.
float fix32ToFloat(TW_FIX32 value);

struct PageLayout {
  float xResolution = 0;
  float yResolution = 0;
  // ImageWidth × SamplesPerPixel; (ImageWidth + 7) / 8 at 1 bit per pixel.
  std::int64_t bytesPerLine = 0;
  // ImageLength × bytesPerLine; -1 when a factor is not positive or the product does not fit
  // in 64 bits (the buffer then cannot be allocated).
  std::int64_t receiveBufferBytes = -1;
  fb::image::ColorSpace colorSpace = fb::image::ColorSpace::CalibratedWhite;
  // 1 from kHighResolutionDpi up, else 0.
  std::int32_t highResolutionPage = 0;
};

PageLayout pageLayoutFor(const TW_IMAGEINFO& info);

// Whether a receive buffer of `bytes` may be allocated with `freeMemory` bytes free. A size of
// -1 or less than one byte never fits; a buffer larger than the free memory does not either.
// A free-memory reading of 0 means the statistics could not be read and guards nothing.
bool receiveBufferFits(std::int64_t bytes, std::uint64_t freeMemory);

// The outcome of copying one strip.
struct StripCopy {
  std::int64_t rowsCopied = 0;
  // Rows the strip reported that were not copied because they lie beyond the page's last row
  // or their bytes lie beyond the receive buffer.
  std::int64_t rowsClipped = 0;
  // rowsCopied × bytes per line: what the page's byte count grows by.
  std::int64_t bytesCopied = 0;
};

// The page bitmap being filled: rows are appended in the order strips arrive.
struct PageTarget {
  std::uint8_t* pixels = nullptr;
  std::int64_t bytesPerRow = 0;
  std::int64_t rows = 0;
  // The next row to write; not reset between strips.
  std::int64_t writeRow = 0;
};

// Copies the rows of one strip from the receive buffer into the page and advances
// target.writeRow. The rows run from YOffset up to, not including, YOffset + Rows, compared as
// unsigned 32-bit numbers (so a sum that wraps copies nothing). Row i is read at
// i × BytesPerRow (the stride the source reported) and bytesPerLine bytes of it are copied,
// unchanged; YOffset does not place the rows. The buffer may be the page's own memory from its
// write row on (a strip received in place): the rows are then moved within it.
StripCopy copyStrip(const TW_IMAGEMEMXFER& strip, const std::uint8_t* buffer,
                    std::uint64_t bufferBytes, std::int64_t bytesPerLine, PageTarget& target);
