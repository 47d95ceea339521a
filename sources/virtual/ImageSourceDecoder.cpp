// The folder pages' decoder, backed by the platform's image source.

#include <cstring>

#include "platform/image/ImageSource.h"
#include "sources/virtual/FolderFeed.h"

namespace fb::virtualfeeder {

namespace {

class ImageSourceDecoder final : public ImageDecoder {
 public:
  std::size_t pageCount(const std::string& path, std::string* error) const override {
    const fb::image::ImageSource* source = sourceFor(path, error);
    return source ? source->count() : 0;
  }

  std::optional<DecodedPage> decode(const std::string& path, std::size_t index,
                                    std::string* error) const override {
    const fb::image::ImageSource* source = sourceFor(path, error);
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

 private:
  // The file read last stays open: the pages of a multi-page file are asked for one after the
  // other, and opening (parsing) it again for each would take time quadratic in its pages.
  const fb::image::ImageSource* sourceFor(const std::string& path, std::string* error) const {
    if (!source_ || path != sourcePath_) {
      source_.reset();
      sourcePath_ = path;
      source_ = fb::image::ImageSource::open(path, error);
      ++opens_;
    }
    if (!source_ && error && error->empty()) *error = "not an image";
    return source_.get();
  }

  mutable std::string sourcePath_;
  mutable std::unique_ptr<fb::image::ImageSource> source_;
  mutable std::size_t opens_ = 0;

 public:
  std::size_t fileOpens() const override { return opens_; }
};

}  // namespace

std::unique_ptr<ImageDecoder> makeImageDecoder() {
  return std::make_unique<ImageSourceDecoder>();
}

}  // namespace fb::virtualfeeder
