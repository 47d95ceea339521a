#pragma once
// Converts one row between the decoder's layouts (1-bit with 0 black, 8-bit grey, 24-bit RGB)
// and the feeder's configured pixel type: RGB to grey by luminance, grey to line art by a
// threshold at half, line art to grey as 0 and 255.

#include <cstdint>

#include "sources/virtual/PixelLayout.h"

namespace fb::virtualfeeder {

// false when srcBitsPerPixel is not 1, 8 or 24 (nothing is written then).
bool convertRow(const std::uint8_t* src, int srcBitsPerPixel, std::int64_t width, PixelType dst,
                std::uint8_t* out);

}  // namespace fb::virtualfeeder
