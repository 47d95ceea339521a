/*
 * Copies a bitmap page into a packed buffer that no longer depends on the bitmap. Unsupported
 * layouts and empty pages are refused before memory is taken. Rows of 1 or 8 bits are copied
 * unchanged, while 24-bit pixels are converted to grey one by one.
 */
#include "ocr/PageImage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ocr {

std::optional<PageImage> pageImageFor(const fb::image::Bitmap& page, double dpi) {
  const int bpp = page.bitsPerPixel();
  if (bpp != 1 && bpp != 8 && bpp != 24) return std::nullopt;
  if (page.pixelsWide() <= 0 || page.pixelsHigh() <= 0 || !page.bitmapData()) return std::nullopt;
  PageImage image;
  image.width = page.pixelsWide();
  image.height = page.pixelsHigh();
  image.bitsPerPixel = bpp == 1 ? 1 : 8;
  // A 1-bit row is rounded up to whole bytes: 1001 pixels take 126 bytes.
  image.bytesPerRow = bpp == 1 ? (image.width + 7) / 8 : image.width;
  // Recognition needs a plausible resolution; an unstated one is taken as 300 dpi.
  image.dpi = dpi >= 50 && dpi <= 4800 ? static_cast<int>(std::lround(dpi)) : 300;
  try {
    image.pixels.resize(static_cast<std::size_t>(image.bytesPerRow * image.height));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (std::int64_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = page.row(y);
    // Only the target is known to be packed; the source row is asked of the bitmap each time.
    std::uint8_t* dst = image.pixels.data() + y * image.bytesPerRow;
    if (bpp != 24) {
      std::copy_n(src, image.bytesPerRow, dst);
      continue;
    }
    // The weights add up to 256, so white gives (255 * 256 + 128) >> 8 = 255 and the result fits a
    // byte.
    for (std::int64_t x = 0; x < image.width; ++x, src += 3) {
      // Rec. 601 luma in integers: 0.299 R + 0.587 G + 0.114 B.
      dst[x] = static_cast<std::uint8_t>((src[0] * 77 + src[1] * 150 + src[2] * 29 + 128) >> 8);
    }
  }
  return image;
}

}  // namespace ocr
