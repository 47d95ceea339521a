#pragma once
// One sheet in the feeder: its geometry and its rows, rendered on demand in any order, so that
// neither a strip nor a file needs the whole page in memory. Rows at or beyond `height` are the
// extra rows of a misbehaving source: a pattern that shows clearly where it lands.

#include <cstdint>
#include <memory>
#include <string>

#include "sources/virtual/PixelLayout.h"

namespace fb::virtualfeeder {

struct PageGeometry {
  std::int64_t width = 0;
  std::int64_t height = 0;
  PixelType pixelType = PixelType::Rgb;
  double xResolution = 300;
  double yResolution = 300;

  std::int64_t bytesPerLine() const { return fb::virtualfeeder::bytesPerLine(pixelType, width); }
};

class Page {
 public:
  virtual ~Page() = default;
  virtual const PageGeometry& geometry() const = 0;
  // Writes bytesPerLine() bytes of row y (0 is the top) into `out`.
  virtual void renderRow(std::int64_t y, std::uint8_t* out) const = 0;
};

// The rows a page has beyond its height (ExtraRows): alternating dark and light stripes.
void renderOverrunRow(const PageGeometry& g, std::int64_t y, std::uint8_t* out);

// The pages of one enable, opened one at a time in feeder order.
class PageFeed {
 public:
  virtual ~PageFeed() = default;
  virtual std::size_t count() const = 0;
  // nullptr with a message when the page cannot be produced (its file changed meanwhile).
  virtual std::unique_ptr<Page> open(std::size_t index, std::string* error) const = 0;
};

}  // namespace fb::virtualfeeder
