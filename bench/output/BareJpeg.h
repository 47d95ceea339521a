#pragma once
// The reference: libjpeg-turbo's classic API encoding a buffer at quality 25 into memory, with
// nothing else around it.

#include <cstdint>
#include <vector>

#include "platform/image/Bitmap.h"

namespace fbbench {

// 8-bit grey or 24-bit RGB rows; returns the JPEG bytes.
std::vector<std::uint8_t> bareJpeg(const fb::image::Bitmap& page, int quality, int dpi);

}  // namespace fbbench
