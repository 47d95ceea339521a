/*
 * Opens the file anew on each call and takes sizes from the image source's per-page properties,
 * keeping nothing between calls. A failed open gives no size in one function and 0 × 0 in the
 * other.
 */
#include "ui/PageMeasure.h"

#include <algorithm>

#include "platform/image/ImageSource.h"

std::optional<PixelSize> pagePixelSize(const std::string& path, std::int64_t index) {
  if (index < 0) return std::nullopt;
  std::unique_ptr<fb::image::ImageSource> source = fb::image::ImageSource::open(path);
  if (!source || static_cast<std::size_t>(index) >= source->count()) return std::nullopt;
  std::optional<fb::image::ImageProperties> props =
      source->propertiesAt(static_cast<std::size_t>(index));
  if (!props) return std::nullopt;
  return PixelSize{props->pixelWidth, props->pixelHeight};
}

PixelSize largestPagePixelSize(const std::string& path) {
  PixelSize largest;
  std::unique_ptr<fb::image::ImageSource> source = fb::image::ImageSource::open(path);
  if (!source) return largest;
  for (std::size_t i = 0; i < source->count(); ++i) {
    std::optional<fb::image::ImageProperties> props = source->propertiesAt(i);
    // A page without readable properties is passed over, so the others still count.
    if (!props) continue;
    // Pages of 600 × 800 and 900 × 500 give 900 × 800, a size neither page has.
    largest.width = std::max(largest.width, props->pixelWidth);
    largest.height = std::max(largest.height, props->pixelHeight);
  }
  return largest;
}
