/*
 * Feeds the source from a folder of image files instead of generated pages. The folders are filled
 * with writePageFile from pages of known number and geometry, so the rows received can be compared
 * with the generator's own. The folder is named in the settings and its effect shows at enable:
 * how many sheets are pending, or that there is no media.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PluginHarness.h"
#include "sources/virtual/GeneratedPage.h"
#include "sources/virtual/PageFile.h"

using namespace fbtest;
using namespace fb::virtualfeeder;
using fb::plist::Dictionary;

namespace {

PageGeometry geometry(std::int64_t w, std::int64_t h, PixelType t, double dpi) {
  PageGeometry g;
  g.width = w;
  g.height = h;
  g.pixelType = t;
  g.xResolution = g.yResolution = dpi;
  return g;
}

// Lays out a folder of pages written by the feeder's own BMP writer, plus files that are none.
std::string makeFolder(const TempDir& dir) {
  // The later name is written first, so the order of creation cannot pass for name order. Numbers
  // 7 and 9 differ from the feeder's usual 1 and 2, which tells file pages from generated ones.
  std::string folder = dir.file("pages");
  std::filesystem::create_directories(folder);
  std::string error;
  EXPECT_TRUE(writePageFile(GeneratedPage(geometry(60, 40, PixelType::Rgb, 150), 7),
                            folder + "/b.bmp", PageFileFormat::Bmp, &error))
      << error;
  EXPECT_TRUE(writePageFile(GeneratedPage(geometry(33, 21, PixelType::Gray, 200), 9),
                            folder + "/a.bmp", PageFileFormat::Bmp, &error))
      << error;
  // Begins like a BMP but cannot be decoded, so it must be reported and skipped.
  writeFile(folder + "/c.bmp", "BM this is no image at all");
  writeFile(folder + "/.hidden.bmp", "BM hidden");
  return folder;
}

}  // namespace

TEST(PluginImageFolder, FolderPagesArriveInNameOrderInTheConfiguredLayout) {
  TempDir pages;
  std::string folder = makeFolder(pages);
  // Capturing starts before the feeder is loaded, so no message of the scan is missed.
  StderrCapture err;
  LoadedFeeder f(
      Dictionary{{"ImageFolder", folder}, {"PixelType", 1}, {"PageCount", 9}, {"RowsPerStrip", 8}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  EXPECT_EQ(f.pendingCount(), 2) << "two files decode; the page count does not apply";
  std::string text = err.text();
  EXPECT_NE(text.find("c.bmp"), std::string::npos) << text;
  // A dot file is passed over without a message, unlike c.bmp.
  EXPECT_EQ(text.find("hidden"), std::string::npos) << text;

  struct Expected {
    std::int64_t w, h;
    double dpi;
    PixelType stored;
    std::uint64_t number;
  } expected[] = {{33, 21, 200, PixelType::Gray, 9}, {60, 40, 150, PixelType::Rgb, 7}};
  for (const auto& e : expected) {
    ReceivedPage p = f.receivePage();
    EXPECT_EQ(p.info.ImageWidth, e.w);
    EXPECT_EQ(p.info.ImageLength, e.h);
    EXPECT_EQ(p.info.PixelType, TWPT_GRAY);
    EXPECT_EQ(p.info.BitsPerPixel, 8);
    // BMP keeps whole pixels per metre, so 150 dpi (5905.5) comes back as about 150.01 or 149.99.
    EXPECT_NEAR(fix32(p.info.XResolution), e.dpi, 0.05) << "the file's own resolution";
    EXPECT_EQ(p.lastCode(), TWRC_XFERDONE);
    // Converted to grey from what the file holds.
    auto grey = expectedRows(geometry(e.w, e.h, PixelType::Gray, e.dpi), e.number);
    // The colour file must convert to exactly the grey that the generator makes for the same page
    // number.
    EXPECT_EQ(p.rows, grey);
    ASSERT_EQ(f.endXfer(), TWRC_SUCCESS);
  }
  EXPECT_EQ(f.pendingCount(), 0);
}

TEST(PluginImageFolder, AFolderWithoutPagesIsAnEmptyFeeder) {
  TempDir dir;
  writeFile(dir.file("empty/readme.txt"), "nothing here");
  for (std::string folder : {dir.file("empty"), dir.file("missing")}) {
    SCOPED_TRACE(folder);
    LoadedFeeder f(Dictionary{{"ImageFolder", folder}});
    // Opening succeeds even for a missing folder; only enabling fails, and without a
    // transfer-ready message.
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    EXPECT_EQ(f.enable(), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_NOMEDIA);
    EXPECT_TRUE(notifications().empty());
  }
}

// More sheets than a TWAIN count holds: the count says "an unknown number" (0xFFFF, -1 as a
// signed count) until the real number fits, and never wraps round to a small number or 0.
TEST(PluginImageFolder, APendingCountBeyondSixteenBitsNeverWraps) {
  TempDir pages;
  const std::string folder = pages.file("pages");
  std::filesystem::create_directories(folder);
  std::string error;
  // 65,537 sheets: links to two small page files (a file takes at most 65,000 links).
  const std::string originals[] = {pages.file("a.bmp"), pages.file("b.bmp")};
  for (const std::string& original : originals)
    ASSERT_TRUE(writePageFile(GeneratedPage(geometry(2, 2, PixelType::Gray, 100), 1), original,
                              PageFileFormat::Bmp, &error))
        << error;
  char name[32];
  for (int i = 0; i < 65537; ++i) {
    // The name starts with a slash because it is appended straight to the folder.
    std::snprintf(name, sizeof name, "/p%05d.bmp", i);
    std::filesystem::create_hard_link(originals[i % 2], folder + name);
  }
  LoadedFeeder f(Dictionary{{"ImageFolder", folder}, {"PixelType", 1}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  // Cut to 16 bits, 65537 would read as 1, and the 65536 left after the first page as 0, which
  // would end the scan early.
  EXPECT_EQ(f.pendingCount(), 0xFFFF);
  f.receivePage();
  TW_UINT16 count = 0;
  f.endXfer(&count);
  EXPECT_EQ(count, 0xFFFF) << "65,536 sheets left";
  f.receivePage();
  f.endXfer(&count);
  // Now the real number fits: 65535 is the largest value of the field and has the same bits as
  // 0xFFFF.
  EXPECT_EQ(count, 65535);
}
