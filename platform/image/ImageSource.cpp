// Opening a file or bytes: the codec table picks the decoder by content.

#include "platform/image/ImageSource.h"

#include <new>

#include "platform/image/Codec.h"
#include "platform/image/CodecSupport.h"
#include "platform/image/FileIo.h"

namespace fb::image {

// Reads the file whole and moves its bytes into openData(), so the path's extension plays no part
// in choosing the decoder.
std::unique_ptr<ImageSource> ImageSource::open(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!detail::readWholeFile(path, bytes, error)) return nullptr;
  return openData(std::move(bytes), error);
}

std::unique_ptr<ImageSource> ImageSource::openData(std::vector<std::uint8_t> bytes,
                                                   std::string* error) {
  if (bytes.empty()) {
    detail::fail(error, "the file is empty");
    return nullptr;
  }
  // An unknown format has no row, so the null check below covers it, and the catch further down
  // can rely on codec.
  const Codec* codec = codecFor(sniffFormat(bytes.data(), bytes.size()));
  if (!codec) {
    detail::fail(error, "the file is not an image of a known format");
    return nullptr;
  }
  try {
    return codec->open(std::move(bytes), error);
  } catch (const std::bad_alloc&) {
    detail::fail(error, std::string(codec->name) + ": not enough memory");
    return nullptr;
  }
}

// The fallback ignores the requested minimum, since it returns the full page. On failure the
// bitmap is null and both sizes stay 0.
ReducedPage ImageSource::reducedPageAt(std::size_t index, std::int64_t, std::int64_t,
                                       std::string* error) const {
  ReducedPage page{bitmapAt(index, error)};
  if (page.bitmap) {
    page.fullWidth = page.bitmap->pixelsWide();
    page.fullHeight = page.bitmap->pixelsHigh();
  }
  return page;
}

bool ImageSource::rowsAt(std::size_t index, const RowSink& sink, std::string* error) const {
  const std::optional<ImageProperties> props = propertiesAt(index);
  std::unique_ptr<Bitmap> page = bitmapAt(index, error);
  if (!page) return false;
  // Checked before the first row goes out, because the sink reads rows by the stated width and
  // depth.
  if (!props || page->pixelsWide() != props->pixelWidth ||
      page->pixelsHigh() != props->pixelHeight || page->bitsPerPixel() != props->bitsPerPixel)
    return detail::fail(error, "the page decodes to another size or layout than it states");
  for (std::int64_t y = 0; y < page->pixelsHigh(); ++y) sink(y, page->row(y));
  return true;
}

// Matches the base rowsAt(), which decodes the page whole; a source whose rowsAt() works in parts
// overrides this too.
bool ImageSource::decodesInParts(std::size_t) const {
  return false;
}

}  // namespace fb::image
