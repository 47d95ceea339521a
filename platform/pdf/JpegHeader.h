#pragma once
// The few facts a PDF image object needs from a JPEG file, read from its markers without
// decoding the scan data: frame size, component count and the Adobe colour-transform marker.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace fb::pdf {

struct JpegHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;
  int components = 0;        // 1 grey, 3 YCbCr/RGB, 4 CMYK/YCCK
  int bitsPerSample = 8;     // the frame's sample precision
  bool adobeMarker = false;  // an APP14 "Adobe" segment (inverted CMYK by convention)
};

// nullopt unless the bytes start with SOI and hold a frame header (SOFn) followed by a complete
// start-of-scan header, with a non-zero size and 1, 3 or 4 components. Every read is
// bounds-checked.
std::optional<JpegHeader> readJpegHeader(const std::uint8_t* bytes, std::size_t length);

// True when the file ends with the end-of-image marker: a file cut short lacks it.
bool jpegIsComplete(const std::uint8_t* bytes, std::size_t length);

}  // namespace fb::pdf
