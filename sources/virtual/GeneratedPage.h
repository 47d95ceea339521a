#pragma once
// Generated document pages: white paper, paragraphs of text-like dark blocks, the page number in
// large seven-segment digits at the top right and a solid black marker at the top left, so a
// page turned the wrong way shows at a glance. The content depends only on the page number and
// the geometry (no clock, no unseeded randomness); pages of different numbers differ.

#include <cstdint>
#include <vector>

#include "sources/virtual/Page.h"
#include "sources/virtual/RowPainter.h"
#include "sources/virtual/SegmentFont.h"

namespace fb::virtualfeeder {

// Ink of the text blocks, the page number and the orientation marker.
inline constexpr Ink kTextInk{28, 34, 80};
inline constexpr Ink kNumberInk{170, 20, 20};
inline constexpr Ink kMarkerInk = kBlack;

class GeneratedPage final : public Page {
 public:
  GeneratedPage(const PageGeometry& geometry, std::uint64_t pageNumber);

  const PageGeometry& geometry() const override { return geometry_; }
  void renderRow(std::int64_t y, std::uint8_t* out) const override;

  // The layout, for tests.
  const Rect& marker() const { return marker_; }
  const std::vector<Rect>& numberSegments() const { return number_; }

 private:
  struct TextLine {
    std::int64_t y0, y1;
    std::vector<std::pair<std::int64_t, std::int64_t>> words;  // [x0, x1)
  };
  void layOutText(std::uint64_t pageNumber, std::int64_t top);

  PageGeometry geometry_;
  Rect marker_;
  std::vector<Rect> number_;
  std::vector<TextLine> lines_;  // top to bottom, not overlapping
};

// Generated pages 1 to `count`, all of one geometry.
class GeneratedFeed final : public PageFeed {
 public:
  GeneratedFeed(const PageGeometry& geometry, std::size_t count)
      : geometry_(geometry), count_(count) {}
  std::size_t count() const override { return count_; }
  std::unique_ptr<Page> open(std::size_t index, std::string* error) const override;

 private:
  PageGeometry geometry_;
  std::size_t count_;
};

}  // namespace fb::virtualfeeder
