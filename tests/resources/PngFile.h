#pragma once
// An independent PNG reader for the tests: checks the signature, every chunk's CRC, that IHDR
// comes first and IEND last, inflates the image data and undoes the row filters. Only what our
// images use is decoded (8-bit grey, RGB, grey+alpha and RGBA, not interlaced); pixels come out
// as RGBA.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fbtest {

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  const uint8_t* pixel(uint32_t x, uint32_t y) const { return &rgba[(y * width + x) * 4]; }
};

// The decoded image, or nullopt with the reason in *error.
std::optional<PngImage> decodePng(const std::string& bytes, std::string* error);

}  // namespace fbtest
