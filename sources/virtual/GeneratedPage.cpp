/*
 * Lays out a synthetic document page once and then paints any row of it from that layout. The
 * constructor places the marker and the page number and hands the space below them to layOutText,
 * which fills a list of lines with word blocks. renderRow only reads this layout, so rows can be
 * asked for in any order and repeatedly. Rows outside the page go to the stripe painter, which the
 * folder pages use as well.
 */
#include "sources/virtual/GeneratedPage.h"

#include <algorithm>
#include <string>

namespace fb::virtualfeeder {

namespace {

// A fixed-seed mixer (splitmix64): the same page number always lays out the same text.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

GeneratedPage::GeneratedPage(const PageGeometry& geometry, std::uint64_t pageNumber)
    : geometry_(geometry) {
  const std::int64_t w = geometry_.width, h = geometry_.height;
  // Sizes scale with the page, and the lower bounds keep them above zero on tiny ones. For 2480 by
  // 3508 pixels the margin is 155, the marker side 177 and the digit height 501, so the text
  // starts at row 811.
  const std::int64_t margin = std::max<std::int64_t>(1, std::min(w, h) / 16);
  const std::int64_t side = std::max<std::int64_t>(2, std::min(w, h) / 14);
  marker_ = {margin, margin, margin + side, margin + side};

  const std::int64_t digitHeight = std::max<std::int64_t>(8, h / 7);
  const int digits = static_cast<int>(std::to_string(pageNumber).size());
  const std::int64_t numberLeft = w - margin - numberWidth(digits, digitHeight);
  number_ = numberRects(pageNumber, numberLeft, margin, digitHeight);

  layOutText(pageNumber, margin + std::max(side, digitHeight) + margin);
}

void GeneratedPage::layOutText(std::uint64_t pageNumber, std::int64_t top) {
  const std::int64_t w = geometry_.width, h = geometry_.height;
  const std::int64_t margin = std::max<std::int64_t>(1, std::min(w, h) / 16);
  // A page 3508 rows high gets a pitch of 73 and blocks of 40 rows. With a pitch of at least 3 a
  // block is always shorter than the pitch, so lines cannot overlap; the search in renderRow
  // depends on that.
  const std::int64_t pitch = std::max<std::int64_t>(3, h / 48);
  const std::int64_t blockHeight = std::max<std::int64_t>(1, pitch * 5 / 9);
  const std::int64_t charWidth = std::max<std::int64_t>(1, pitch / 2);
  const std::int64_t right = w - margin;

  std::uint64_t state = mix(pageNumber * 0x100000001b3ull);
  int lineInParagraph = 0;
  int paragraphLength = 3 + static_cast<int>(mix(state) % 5);
  for (std::int64_t y = top; y + blockHeight <= h - margin; y += pitch) {
    state = mix(state);
    if (lineInParagraph == paragraphLength) {  // a blank line between paragraphs
      lineInParagraph = 0;
      paragraphLength = 3 + static_cast<int>(state % 5);
      continue;
    }
    TextLine line{y, y + blockHeight, {}};
    // The last line of a paragraph ends early, as text does.
    std::int64_t end = right;
    // The closing line of a paragraph spans 30 to 79 percent of the text width.
    if (lineInParagraph + 1 == paragraphLength)
      end = margin + (right - margin) * static_cast<std::int64_t>(30 + state % 50) / 100;
    std::int64_t x = margin + (lineInParagraph == 0 ? 3 * charWidth : 0);
    // Words draw from a copy of the state, so the number of words that fit on this line does not
    // alter the lines after it.
    std::uint64_t wordState = state;
    while (x < end) {
      wordState = mix(wordState);
      std::int64_t len = charWidth * static_cast<std::int64_t>(2 + wordState % 9);
      std::int64_t x1 = std::min(x + len, end);
      if (x1 > x) line.words.emplace_back(x, x1);
      // The gap is one and a half characters plus a pixel, 55 pixels for a character width of 36;
      // x grows each time round, which ends the loop.
      x = x1 + charWidth + charWidth / 2 + 1;
    }
    lines_.push_back(std::move(line));
    ++lineInParagraph;
  }
}

void GeneratedPage::renderRow(std::int64_t y, std::uint8_t* out) const {
  if (y < 0 || y >= geometry_.height) {
    renderOverrunRow(geometry_, y, out);
    return;
  }
  RowPainter painter(geometry_.pixelType, geometry_.width, out);
  painter.clear(kPaper);
  if (marker_.containsRow(y)) painter.fill(marker_.x0, marker_.x1, kMarkerInk);
  for (const Rect& r : number_)
    if (r.containsRow(y)) painter.fill(r.x0, r.x1, kNumberInk);
  // Finds the first line that ends below y, then checks that it has begun. With lines at rows 811
  // to 850 and 884 to 923, row 851 finds the second line but stays paper, as it lies before 884.
  auto it = std::upper_bound(lines_.begin(), lines_.end(), y,
                             [](std::int64_t v, const TextLine& l) { return v < l.y1; });
  if (it != lines_.end() && y >= it->y0)
    for (auto [x0, x1] : it->words) painter.fill(x0, x1, kTextInk);
}

void renderOverrunRow(const PageGeometry& g, std::int64_t y, std::uint8_t* out) {
  RowPainter painter(g.pixelType, g.width, out);
  // The stripes are four rows high and follow the absolute row number: on a page of 3508 rows, the
  // first four extra rows are light and the next four dark.
  bool dark = (y / 4) % 2 == 0;
  painter.clear(dark ? Ink{200, 0, 200} : Ink{0, 220, 0});
  if (g.pixelType == PixelType::BlackWhite)  // both inks threshold alike; stripe the bits instead
    for (std::int64_t i = 0; i < g.bytesPerLine(); ++i) out[i] = dark ? 0x55 : 0xAA;
}

std::unique_ptr<Page> GeneratedFeed::open(std::size_t index, std::string*) const {
  // Feed positions count from 0, printed page numbers from 1.
  return std::make_unique<GeneratedPage>(geometry_, static_cast<std::uint64_t>(index) + 1);
}

}  // namespace fb::virtualfeeder
