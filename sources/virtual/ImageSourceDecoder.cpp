// The folder pages' decoder, backed by the platform's image source.

#include <cstring>

#include "platform/image/ImageSource.h"
#include "sources/virtual/FolderFeed.h"

namespace fb::virtualfeeder {

namespace {

class ImageSourceDecoder final : public ImageDecoder {
 public:
  std::size_t pageCount(const std::string& path, std::string* error) const override {
    auto source = fb::image::ImageSource::open(path, error);
    return source ? source->count() : 0;
  }

  std::optional<DecodedPage> decode(const std::string& path, std::size_t index,
                                    std::string* error) const override {
    auto source = fb::image::ImageSource::open(path, error);
    if (!source || index >= source->count()) return std::nullopt;
    auto bitmap = source->bitmapAt(index, error);
    if (!bitmap) return std::nullopt;
    DecodedPage page;
    page.width = bitmap->pixelsWide();
    page.height = bitmap->pixelsHigh();
    page.bitsPerPixel = bitmap->bitsPerPixel();
    page.bytesPerRow = bitmap->bytesPerRow();
    page.pixels.assign(bitmap->bitmapData(), bitmap->bitmapData() + bitmap->byteCount());
    if (auto props = source->propertiesAt(index)) {
      page.dpiX = props->dpiWidth;
      page.dpiY = props->dpiHeight;
    }
    return page;
  }
};

}  // namespace

std::unique_ptr<ImageDecoder> makeImageDecoder() {
  return std::make_unique<ImageSourceDecoder>();
}

}  // namespace fb::virtualfeeder
