#pragma once
// A scanned A4 page at 300 dpi (2480 × 3508) that looks like a document: white paper, lines of
// dark glyph-like marks, a photo block with smooth shading. The same content at 1, 8 and 24
// bits, made once and shared by every benchmark.

#include <memory>

#include "platform/image/Bitmap.h"

namespace fbbench {

inline constexpr std::int64_t kA4Width = 2480;
inline constexpr std::int64_t kA4Height = 3508;
inline constexpr int kA4Resolution = 300;

// A fresh copy the caller may change (the BMP writer swaps 24-bit pixels in place).
std::shared_ptr<fb::image::Bitmap> a4Page(int bitsPerPixel);
// The page as 8-bit grey or RGB rows for a bare encoder: 1-bit pages expanded to grey.
const fb::image::Bitmap& a4PageForBareJpeg(int bitsPerPixel);

}  // namespace fbbench
