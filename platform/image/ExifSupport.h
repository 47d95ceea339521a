#pragma once
// Exiv2 for this folder: one-time set-up (its log muted, its XMP parser initialised once) and a
// summary of the tags the image source reports. Exiv2's exceptions never leave these functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fb::image::detail {

void setUpExiv2();

struct ExifSummary {
  std::optional<double> dpiX, dpiY;  // XResolution / YResolution in dots per inch
  std::optional<int> orientation;
  std::string make, model;
};

// The Exif (IFD0) tags of a file in memory; empty fields when it has none or cannot be parsed.
ExifSummary readExifSummary(const std::uint8_t* data, std::size_t size);

}  // namespace fb::image::detail
