#pragma once
// A page held whole written into a file for the file transfer: TIFF (uncompressed) or PNG,
// through the platform's encoders. The file appears whole or not at all: the bytes go to a
// private temporary file beside it (mkstemp, so no name can be planted) that then replaces it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/twain/TwainTypes.h"
#include "sources/sane/PixelFormat.h"

namespace fb::sanebridge {

struct HeldPage {
  TwainPixel pixel = TwainPixel::Gray;
  std::int64_t width = 0;
  std::int64_t height = 0;
  double xResolution = 0;
  double yResolution = 0;
  const std::vector<std::uint8_t>* rows = nullptr;  // height × twainBytesPerLine(pixel, width)
};

// TWFF_TIFF and TWFF_PNG.
bool fileFormatSupported(TW_UINT16 format);
const char* fileExtension(TW_UINT16 format);

bool writePageFile(const HeldPage& page, const std::string& path, TW_UINT16 format,
                   std::string* error);

}  // namespace fb::sanebridge
