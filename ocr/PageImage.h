#pragma once
// The picture of one page as text recognition takes it: its own copy, 1-bit (0 is black) or
// 8-bit grey, rows top-down and packed, so that a worker thread can read it while the batch
// goes on with the next page.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image/Bitmap.h"

namespace ocr {

struct PageImage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitsPerPixel = 8;  // 1 or 8
  std::int64_t bytesPerRow = 0;
  std::vector<std::uint8_t> pixels;
  int dpi = 300;
};

// A copy of the page: line art and grey as they are, colour as grey by luminance (which is
// what recognition would make of it). nullopt for any other layout, or when memory fails.
std::optional<PageImage> pageImageFor(const fb::image::Bitmap& page, double dpi);

}  // namespace ocr
