// Builds without the platform's image library write BMP files only.

#include "sources/virtual/PageFile.h"

namespace fb::virtualfeeder {

bool tiffEncodingAvailable() {
  return false;
}

std::optional<std::vector<std::uint8_t>> encodePageTiff(const Page&, std::string* error) {
  if (error) *error = "this build writes no TIFF files";
  return std::nullopt;
}

}  // namespace fb::virtualfeeder
