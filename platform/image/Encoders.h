#pragma once
// Bitmap encoders. Each returns the encoded file bytes, or nullopt with a message in *error.
// Every encoder writes the resolution it is given (JFIF density, TIFF X/YResolution, PNG pHYs;
// GIF carries none). Numbers in files never follow the user's locale. A 1-bit page becomes
// 8-bit grey where a format cannot hold 1 bit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"

namespace fb::image {

using Bytes = std::vector<std::uint8_t>;

// quality 1-100 (the system's compression factor 0.25 is quality 25).
std::optional<Bytes> encodeJpeg(const Bitmap& bitmap, double dpiX, double dpiY, int quality,
                                std::string* error = nullptr);
// zlib level 1-3: level 6 is several times slower on a scanned page.
std::optional<Bytes> encodePng(const Bitmap& bitmap, double dpiX, double dpiY,
                               std::string* error = nullptr);
// 2 palette entries at 1 bit, 256 greys at 8 bits, 24-bit pages quantised to 256 colours with
// dithering.
std::optional<Bytes> encodeGif(const Bitmap& bitmap, std::string* error = nullptr);

enum class TiffCompression { None, LZW };

struct TiffPage {
  const Bitmap* bitmap = nullptr;
  double dpiX = 72;
  double dpiY = 72;
  // Written as the TIFF Make and Model tags when not empty.
  std::string make;
  std::string model;
};
// One TIFF file holding the pages in order.
std::optional<Bytes> encodeTiff(std::span<const TiffPage> pages, TiffCompression compression,
                                std::string* error = nullptr);

}  // namespace fb::image
