/*
 * Writes generated pages to BMP files and checks the header bytes, the pixel rows and the state of
 * the folder afterwards. The header is tested alone first, then whole files are read back with a
 * separate reader and compared with rows rendered again from the same page. The failure cases
 * check that a refused page leaves neither a partial file nor a changed old one, which the count
 * of folder entries helps to show.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BmpReader.h"
#include "sources/virtual/GeneratedPage.h"
#include "sources/virtual/PageFile.h"
#include "support/TempDir.h"

using namespace fb::virtualfeeder;
namespace fs = std::filesystem;

namespace {
PageGeometry geometry(std::int64_t w, std::int64_t h, PixelType t, double dpi = 300) {
  PageGeometry g;
  g.width = w;
  g.height = h;
  g.pixelType = t;
  g.xResolution = dpi;
  g.yResolution = dpi;
  return g;
}
// Counts the direct entries of the folder, so a leftover temporary file would raise the number.
std::size_t filesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}
}  // namespace

TEST(PageFile, BmpHeadersDescribeEachLayout) {
  struct Case {
    PixelType type;
    int bpp;
    // BMP rows are padded to a multiple of four bytes: 203 pixels take 26 bytes at one bit, 203 at
    // eight and 609 at twenty-four, which become 28, 204 and 612.
    std::int64_t stride;
    std::size_t palette;
  } cases[] = {{PixelType::BlackWhite, 1, 28, 2},
               {PixelType::Gray, 8, 204, 256},
               {PixelType::Rgb, 24, 612, 0}};
  for (const auto& c : cases) {
    auto g = geometry(203, 157, c.type, 300.5);
    EXPECT_EQ(bmpRowStride(g), c.stride);
    auto header = bmpHeader(g);
    ASSERT_TRUE(header);
    std::string h(header->begin(), header->end());
    // A 14-byte file header and a 40-byte info header, then four bytes per palette entry: 62, 1078
    // and 54 bytes for the three layouts.
    ASSERT_EQ(h.size(), 54 + 4 * c.palette);
    EXPECT_EQ(fbtest::le32(h, 2), h.size() + c.stride * 157) << "file size";
    EXPECT_EQ(fbtest::le32(h, 10), h.size()) << "pixels right after the palette";
    EXPECT_EQ(fbtest::le16(h, 28), c.bpp);
    // 300.5 / 0.0254 is 11830.7, so the value is rounded and not cut.
    EXPECT_EQ(fbtest::le32(h, 38), 11831u) << "300.5 dpi in pixels per metre";
    if (c.palette == 2) {
      EXPECT_EQ(fbtest::le32(h, 54), 0u) << "index 0 is black";
      EXPECT_EQ(fbtest::le32(h, 58), 0x00FFFFFFu);
    }
  }
}

TEST(PageFile, ABmpFileHoldsThePageRowsTopDown) {
  fbtest::TempDir dir;
  for (PixelType t : {PixelType::BlackWhite, PixelType::Gray, PixelType::Rgb}) {
    GeneratedPage page(geometry(203, 157, t), 2);
    // The same path serves all three layouts, so the later rounds also replace an existing file.
    std::string path = dir.file("page.bmp");
    std::string error;
    ASSERT_TRUE(writePageFile(page, path, PageFileFormat::Bmp, &error)) << error;
    auto bmp = fbtest::readBmp(fbtest::readFile(path));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width, 203);
    EXPECT_EQ(bmp->height, 157);
    EXPECT_EQ(bmp->bitsPerPixel, bitsPerPixel(t));
    EXPECT_EQ(bmp->xPixelsPerMetre, 11811u);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(page.geometry().bytesPerLine()));
    for (std::int64_t y = 0; y < 157; ++y) {
      page.renderRow(y, row.data());
      // BMP stores blue first, so the rendered row is turned from RGB to BGR before the
      // comparison.
      if (t == PixelType::Rgb)
        for (std::size_t i = 0; i < row.size(); i += 3) std::swap(row[i], row[i + 2]);
      ASSERT_EQ(bmp->rows[static_cast<std::size_t>(y)], row) << "row " << y;
    }
    EXPECT_EQ(filesIn(dir.path()), 1u) << "no temporary file is left behind";
  }
}

TEST(PageFile, AFailedWriteLeavesNothingBehind) {
  fbtest::TempDir dir;
  GeneratedPage small(geometry(20, 20, PixelType::Gray), 1);
  std::string error;
  // The parent folder does not exist, and the writer reports that instead of creating it.
  EXPECT_FALSE(writePageFile(small, dir.file("missing/page.bmp"), PageFileFormat::Bmp, &error));
  EXPECT_FALSE(error.empty());

  // A page beyond what a BMP file can hold is refused before anything is written, and the file
  // already there stays as it was.
  fbtest::writeFile(dir.file("page.bmp"), "old");
  // 900,000 bytes a row times 300,000 rows is 270 billion bytes, far beyond the 32-bit size field
  // in the header.
  GeneratedPage huge(geometry(300000, 300000, PixelType::Rgb), 1);
  EXPECT_FALSE(bmpHeader(huge.geometry()));
  EXPECT_FALSE(writePageFile(huge, dir.file("page.bmp"), PageFileFormat::Bmp, &error));
  EXPECT_EQ(fbtest::readFile(dir.file("page.bmp")), "old");
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(PageFile, AWrittenPageReplacesTheOldFileWhole) {
  fbtest::TempDir dir;
  // The old file is much longer than the new one, which takes 1078 + 32 * 17 = 1622 bytes.
  fbtest::writeFile(dir.file("page.bmp"), std::string(100000, 'x'));
  GeneratedPage page(geometry(31, 17, PixelType::Gray), 1);
  std::string error;
  ASSERT_TRUE(writePageFile(page, dir.file("page.bmp"), PageFileFormat::Bmp, &error)) << error;
  EXPECT_TRUE(fbtest::readBmp(fbtest::readFile(dir.file("page.bmp"))));
}
