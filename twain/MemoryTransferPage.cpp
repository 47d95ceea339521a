// The pure parts of the memory transfer: a page's layout and the copy of one strip.
#include <algorithm>
#include <cstring>

#include "twain/MemoryTransfer.h"

float fix32ToFloat(TW_FIX32 value) {
  return static_cast<float>(value.Whole) + static_cast<float>(value.Frac) / 65536.0f;
}

PageLayout pageLayoutFor(const TW_IMAGEINFO& info) {
  PageLayout layout;
  layout.xResolution = fix32ToFloat(info.XResolution);
  layout.yResolution = fix32ToFloat(info.YResolution);
  const std::int64_t width = info.ImageWidth;
  layout.bytesPerLine = info.BitsPerPixel == 1 ? (width + 7) / 8 : width * info.SamplesPerPixel;
  layout.colorSpace = info.BitsPerPixel == 24 ? fb::image::ColorSpace::CalibratedRGB
                                              : fb::image::ColorSpace::CalibratedWhite;
  layout.highResolutionPage = layout.xResolution >= kHighResolutionDpi ? 1 : 0;

  const std::int64_t length = info.ImageLength;
  std::int64_t bytes = 0;
  // Two negative factors would multiply to a plausible size, so each is checked on its own.
  if (length > 0 && layout.bytesPerLine > 0 &&
      !__builtin_mul_overflow(length, layout.bytesPerLine, &bytes)) {
    layout.receiveBufferBytes = bytes;
  }
  return layout;
}

bool receiveBufferFits(std::int64_t bytes, std::uint64_t freeMemory) {
  if (bytes < 1) return false;
  if (freeMemory == 0) return true;
  return static_cast<std::uint64_t>(bytes) <= freeMemory;
}

StripCopy copyStrip(const TW_IMAGEMEMXFER& strip, const std::uint8_t* buffer,
                    std::uint64_t bufferBytes, std::int64_t bytesPerLine, PageTarget& target) {
  StripCopy result;
  const TW_UINT32 first = strip.YOffset;
  const TW_UINT32 end = first + strip.Rows;  // wraps as the row counter's comparison does
  const std::int64_t reported = end > first ? static_cast<std::int64_t>(strip.Rows) : 0;
  if (reported == 0) return result;

  // Rows whose bytes lie wholly inside the receive buffer.
  std::int64_t readable = 0;
  if (bytesPerLine > 0 && buffer && static_cast<std::uint64_t>(bytesPerLine) <= bufferBytes) {
    const std::uint64_t slack = bufferBytes - static_cast<std::uint64_t>(bytesPerLine);
    readable = strip.BytesPerRow == 0 ? reported
                                      : static_cast<std::int64_t>(std::min<std::uint64_t>(
                                            slack / strip.BytesPerRow + 1, reported));
  }
  // Rows that still fit below the page's last row.
  const std::int64_t writable = target.pixels && bytesPerLine <= target.bytesPerRow
                                    ? std::max<std::int64_t>(target.rows - target.writeRow, 0)
                                    : 0;
  const std::int64_t rows = std::min({reported, readable, writable});

  // The buffer may be the page itself at its write row (the strip landed in place): rows then
  // move towards the front when the source's stride is wider than the page's and towards the
  // back when it is narrower, and the order keeps every row's bytes until they are moved.
  const bool backwards = static_cast<std::int64_t>(strip.BytesPerRow) < target.bytesPerRow;
  for (std::int64_t n = 0; n < rows; ++n) {
    const std::int64_t i = backwards ? rows - 1 - n : n;
    // i × BytesPerRow stays within the buffer's slack for every readable row.
    const std::uint64_t offset = static_cast<std::uint64_t>(i) * strip.BytesPerRow;
    std::uint8_t* to = target.pixels + (target.writeRow + i) * target.bytesPerRow;
    const std::uint8_t* from = buffer + offset;
    if (to != from) std::memmove(to, from, static_cast<std::size_t>(bytesPerLine));
  }
  target.writeRow += rows;
  result.rowsCopied = rows;
  result.rowsClipped = reported - rows;
  result.bytesCopied = rows * bytesPerLine;
  return result;
}
