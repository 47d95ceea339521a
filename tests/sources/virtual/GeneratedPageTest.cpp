/*
 * Renders generated test pages row by row and checks what a viewer of a scan relies on: repeatable
 * pixels, a marker that shows the orientation, a readable page number and text-like lines. Most
 * checks run over all three pixel layouts, with renderAll() collecting a whole page and grayAt()
 * reducing a single pixel to grey so that one expectation fits each layout. The positions of
 * marker and digits are taken from the page itself, then compared with the pixels it draws. Rows
 * past the end of the page and very small pages are covered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sources/virtual/GeneratedPage.h"

using namespace fb::virtualfeeder;

namespace {

PageGeometry geometry(std::int64_t w, std::int64_t h, PixelType t) {
  PageGeometry g;
  g.width = w;
  g.height = h;
  g.pixelType = t;
  return g;
}

// Rows lie back to back at bytesPerLine(), so row y starts at y * bytesPerLine() in the result.
std::vector<std::uint8_t> renderAll(const Page& page) {
  const auto& g = page.geometry();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(g.bytesPerLine() * g.height));
  for (std::int64_t y = 0; y < g.height; ++y) page.renderRow(y, out.data() + y * g.bytesPerLine());
  return out;
}

// The pixel at (x, y) as grey, whatever the layout.
int grayAt(const Page& page, std::int64_t x, std::int64_t y) {
  const auto& g = page.geometry();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(g.bytesPerLine()));
  page.renderRow(y, row.data());
  switch (g.pixelType) {
    case PixelType::BlackWhite:
      // The leftmost pixel is the top bit and a set bit is white: x = 10 reads byte 1 with mask
      // 0x20.
      return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    case PixelType::Gray:
      return row[x];
    case PixelType::Rgb:
      return Ink{row[3 * x], row[3 * x + 1], row[3 * x + 2]}.gray();
  }
  return -1;
}

const PixelType kAllTypes[] = {PixelType::BlackWhite, PixelType::Gray, PixelType::Rgb};

}  // namespace

TEST(GeneratedPage, TheSamePageNumberAlwaysGivesTheSamePixels) {
  for (PixelType t : kAllTypes) {
    auto g = geometry(203, 157, t);
    EXPECT_EQ(renderAll(GeneratedPage(g, 4)), renderAll(GeneratedPage(g, 4)));
    EXPECT_NE(renderAll(GeneratedPage(g, 1)), renderAll(GeneratedPage(g, 2)));
    // 1 and 11 share their last digit, so the pixels must depend on the whole number.
    EXPECT_NE(renderAll(GeneratedPage(g, 1)), renderAll(GeneratedPage(g, 11)));
  }
}

TEST(GeneratedPage, AMarkerAtTheTopLeftShowsTheOrientation) {
  for (PixelType t : kAllTypes) {
    GeneratedPage page(geometry(400, 560, t), 3);
    // The rectangle is half open: x1 and y1 are the first column and row outside it, which is why
    // the pixel at (x1, y1) is expected to be paper below.
    const Rect& m = page.marker();
    ASSERT_GT(m.x1 - m.x0, 2);
    ASSERT_EQ(m.x1 - m.x0, m.y1 - m.y0);
    EXPECT_LT(m.x1, 400 / 4);
    EXPECT_LT(m.y1, 560 / 4);
    // Solid: every pixel of it is black; where the page turned half round would put it, it is not.
    std::int64_t turnedBlack = 0;
    for (std::int64_t y = m.y0; y < m.y1; ++y)
      for (std::int64_t x = m.x0; x < m.x1; ++x) {
        ASSERT_EQ(grayAt(page, x, y), 0) << x << "," << y;
        // A half turn moves (x, y) to (399 - x, 559 - y). Text may put some black there, so the
        // limit is under three quarters black rather than none.
        turnedBlack += grayAt(page, 400 - 1 - x, 560 - 1 - y) == 0;
      }
    EXPECT_LT(turnedBlack, (m.x1 - m.x0) * (m.y1 - m.y0) * 3 / 4);
    // Paper around it and at every corner.
    EXPECT_EQ(grayAt(page, m.x1, m.y1), 255);
    for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {0, 559}, {399, 559}})
      EXPECT_EQ(grayAt(page, x, y), 255) << x << "," << y;
  }
}

TEST(GeneratedPage, ThePageNumberIsDrawnLargeAtTheTopRight) {
  auto g = geometry(400, 560, PixelType::Rgb);
  struct Case {
    std::uint64_t number;
    // Digits are built from seven segments: 1 has 2 and 8 has 7, 12 needs 2 + 5, and 100 needs 2 +
    // 6 + 6 = 14.
    std::size_t segments;
  } cases[] = {{1, 2}, {8, 7}, {12, 7}, {100, 14}};
  for (const auto& c : cases) {
    GeneratedPage page(g, c.number);
    ASSERT_EQ(page.numberSegments().size(), c.segments) << c.number;
    // Starts above any row of the page, so the first segment replaces it.
    std::int64_t top = 1 << 30, bottom = 0;
    for (const Rect& r : page.numberSegments()) {
      EXPECT_GT(r.x0, 400 / 2) << c.number;
      top = std::min(top, r.y0);
      bottom = std::max(bottom, r.y1);
      std::vector<std::uint8_t> row(400 * 3);
      // Samples the middle of the segment, away from its edges.
      page.renderRow((r.y0 + r.y1) / 2, row.data());
      std::int64_t x = (r.x0 + r.x1) / 2;
      EXPECT_EQ(row[3 * x], kNumberInk.r);
      EXPECT_EQ(row[3 * x + 2], kNumberInk.b);
    }
    // The height spans the segments of all digits together; for 560 rows it must reach 70.
    EXPECT_GE(bottom - top, 560 / 8) << "large: at least an eighth of the page";
  }
}

TEST(GeneratedPage, LooksLikeAPrintedDocument) {
  GeneratedPage page(geometry(620, 877, PixelType::Rgb), 2);
  auto pixels = renderAll(page);
  std::size_t paper = 0, text = 0;
  // RGB rows are unpadded, so the page can be walked as one run of three-byte pixels.
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    Ink ink{pixels[i], pixels[i + 1], pixels[i + 2]};
    if (ink.r == 255 && ink.g == 255 && ink.b == 255) ++paper;
    if (ink.r == kTextInk.r && ink.g == kTextInk.g && ink.b == kTextInk.b) ++text;
  }
  const std::size_t total = pixels.size() / 3;
  EXPECT_GT(paper, total * 6 / 10);
  EXPECT_GT(text, total / 20);
  // Text rows come in lines with white gaps between them.
  int lines = 0;
  bool inLine = false;
  // Begins at row 292, a third of the way down. A line is counted where an inked row follows a
  // blank one, so the several rows of one text line count once, and lines running together would
  // lower the count.
  for (std::int64_t y = 877 / 3; y < 877; ++y) {
    bool inked = false;
    for (std::int64_t x = 0; x < 620 && !inked; ++x)
      inked = Ink{pixels[(y * 620 + x) * 3], pixels[(y * 620 + x) * 3 + 1],
                  pixels[(y * 620 + x) * 3 + 2]}
                  .isBlackInLineArt();
    if (inked && !inLine) ++lines;
    inLine = inked;
  }
  EXPECT_GT(lines, 10);
}

TEST(GeneratedPage, LineArtIsBlackOnWhiteAndGreyKeepsTheInks) {
  auto bw = geometry(203, 157, PixelType::BlackWhite);
  GeneratedPage lineArt(bw, 1);
  // 203 pixels need 26 bytes, which leaves 5 unused bits in the last one; they must be set as well
  // for the row to be all 0xFF.
  std::vector<std::uint8_t> row(26);
  lineArt.renderRow(0, row.data());  // the top margin: paper only, unused bits white too
  EXPECT_EQ(row, std::vector<std::uint8_t>(26, 0xFF));
  const Rect& m = lineArt.marker();
  lineArt.renderRow(m.y0, row.data());
  // A clear bit is black, so the marker's top left pixel gives 0 here.
  EXPECT_EQ(row[m.x0 >> 3] & (0x80 >> (m.x0 & 7)), 0);

  GeneratedPage grey(geometry(203, 157, PixelType::Gray), 1);
  EXPECT_EQ(grayAt(grey, m.x0, m.y0), 0);
  EXPECT_EQ(grayAt(grey, 0, 0), 255);
  const Rect& digit = grey.numberSegments().front();
  EXPECT_EQ(grayAt(grey, digit.x0, digit.y0), kNumberInk.gray());
}

TEST(GeneratedPage, RowsBeyondThePageAreAStripedOverrun) {
  for (PixelType t : kAllTypes) {
    auto g = geometry(64, 40, t);
    GeneratedPage page(g, 1);
    std::vector<std::uint8_t> a(static_cast<std::size_t>(g.bytesPerLine()));
    std::vector<std::uint8_t> b(a.size()), last(a.size());
    // With 40 rows, row 39 is the last real one and row 40 the first beyond. Rows 40 and 44 must
    // differ, which is what makes the overrun striped.
    page.renderRow(40, a.data());
    page.renderRow(44, b.data());
    page.renderRow(39, last.data());
    EXPECT_NE(a, b);
    EXPECT_NE(a, last);
    std::vector<std::uint8_t> again(a.size());
    // The free function must give the same bytes as the page does for a row past its end.
    renderOverrunRow(g, 40, again.data());
    EXPECT_EQ(a, again);
  }
}

TEST(GeneratedPage, TinyAndOddPagesRenderSafely) {
  struct Case {
    std::int64_t w, h;
  } cases[] = {{1, 1}, {2, 3}, {7, 3}, {9, 100}, {100, 9}, {3000, 5}};
  for (const auto& c : cases)
    for (PixelType t : kAllTypes) {
      // Six digits need far more room than a page one pixel wide has, so the drawing must cope
      // with a layout that does not fit.
      GeneratedPage page(geometry(c.w, c.h, t), 123456);
      auto pixels = renderAll(page);
      EXPECT_EQ(pixels.size(), static_cast<std::size_t>(bytesPerLine(t, c.w) * c.h));
    }
}

TEST(GeneratedFeed, OpensPagesNumberedFromOne) {
  GeneratedFeed feed(geometry(120, 90, PixelType::Gray), 3);
  EXPECT_EQ(feed.count(), 3u);
  std::string error;
  // Positions in the feed count from zero and page numbers from one, so index 1 is page 2.
  auto second = feed.open(1, &error);
  ASSERT_TRUE(second);
  EXPECT_EQ(renderAll(*second), renderAll(GeneratedPage(second->geometry(), 2)));
}
