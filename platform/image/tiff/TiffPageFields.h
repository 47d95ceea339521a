#pragma once
// The fields of one page's directory as every TIFF this program writes sets them: the encoder's
// pages and the multi-page merge, which copies a page's compressed strips as they are, agree on
// them field for field.

#include <cstddef>
#include <cstdint>
#include <string>

#include <tiffio.h>

namespace fb::image::tiff {

struct PageFields {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitsPerSample = 8;
  int samplesPerPixel = 1;
  int photometric = PHOTOMETRIC_MINISBLACK;
  int compression = COMPRESSION_LZW;
  std::uint32_t rowsPerStrip = 1;
  // Written as 72 dpi when not a positive number.
  double dpiX = 72.0;
  double dpiY = 72.0;
  // Left out when empty.
  std::string make;
  std::string model;
};

// Sets the fields of page `index` of `count` (contiguous planes, inch resolution; a page of a
// multi-page file is marked as such and numbered). False when libtiff refuses one.
bool setPageFields(TIFF* tif, const PageFields& fields, std::size_t index, std::size_t count);

}  // namespace fb::image::tiff
