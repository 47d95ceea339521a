// TIFF pages for the file transfer, through the platform's encoder.

#include "platform/image/Codec.h"
#include "sources/virtual/PageFile.h"

namespace fb::virtualfeeder {

// Renders the page into an in-memory bitmap of the same depth and encodes it uncompressed; nullopt
// comes with a message in error when the bitmap cannot be used.
std::optional<std::vector<std::uint8_t>> encodePageTiff(const Page& page, std::string* error) {
  const PageGeometry& g = page.geometry();
  auto bitmap = fb::image::Bitmap::createPacked(g.width, g.height, bitsPerPixel(g.pixelType));
  // Rows are rendered straight into the bitmap, so its row size must equal the page's packed line.
  if (!bitmap || bitmap->bytesPerRow() != g.bytesPerLine()) {
    if (error) *error = "not enough memory for the page";
    return std::nullopt;
  }
  for (std::int64_t y = 0; y < g.height; ++y) page.renderRow(y, bitmap->row(y));
  return fb::image::encode(fb::image::Format::TIFF,
                           {.bitmap = bitmap.get(), .dpiX = g.xResolution, .dpiY = g.yResolution},
                           {.compression = fb::image::TiffCompression::None}, error);
}

}  // namespace fb::virtualfeeder
