// The built plugin against SANE's test device: every page equals what scanimage gives for the
// same device settings.

#include <gtest/gtest.h>

#include "LoadedBridge.h"

using namespace fbtest;
using fb::plist::Dictionary;
using fb::plist::Value;

namespace {

// Each row holds the same device settings twice, once as the plugin's plist keys and once as
// scanimage's arguments. The two must be edited together, or the comparison fails although the
// plugin is right. bitsPerPixel is the depth of the rows after 16-bit samples are reduced, so a
// 16-bit colour row still says 24.
struct Setting {
  const char* name;
  Dictionary defaults;               // the bridge's settings
  std::vector<std::string> options;  // scanimage's for the same device settings
  int bitsPerPixel;
};

// scanimage's pages as TWAIN rows.
std::vector<RowsImage> scanimagePages(const LoadedBridge& b, const std::vector<std::string>& args,
                                      int count, const std::string& folderName) {
  // A count of 0 asks runScanimage for one output file instead of a batch. The log is kept because
  // a page that is missing can only be explained by what scanimage printed.
  std::string log;
  std::vector<std::string> files = runScanimage(b.sane(), args, b.scratch(folderName), count, &log);
  std::vector<RowsImage> pages;
  for (const std::string& file : files) {
    std::string error;
    auto image = readPnm(file, &error);
    EXPECT_TRUE(image) << error;
    if (image) pages.push_back(std::move(*image));
  }
  // With count 0 the single output file must still give one page, hence the max: 0 expects 1, 3
  // expects 3. A file that readPnm refused was not added, so it shows up here as well.
  EXPECT_EQ(static_cast<int>(pages.size()), std::max(count, 1)) << log;
  return pages;
}

// The assertions in here return from this helper only, and the calling test goes on. The page
// counts are asserted first because theirs[i] is indexed with the range of ours.
void expectSamePages(const std::vector<Received>& ours, const std::vector<RowsImage>& theirs,
                     int bitsPerPixel) {
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Received& page = ours[i];
    EXPECT_EQ(page.lastCode(), TWRC_XFERDONE);
    EXPECT_FALSE(page.wroteOutsideTheStrip);
    EXPECT_EQ(page.info.BitsPerPixel, bitsPerPixel);
    EXPECT_EQ(page.info.ImageWidth, theirs[i].width);
    EXPECT_EQ(page.info.ImageLength, theirs[i].height);
    EXPECT_EQ(theirs[i].bitsPerPixel, bitsPerPixel);
    ASSERT_EQ(page.bytes.size(), theirs[i].bytes.size());
    // Comparing inside EXPECT_TRUE keeps a failure down to the short message, where EXPECT_EQ
    // would also print values out of both pixel buffers.
    EXPECT_TRUE(page.bytes == theirs[i].bytes) << "the pixels differ";
  }
}

// base is a copy, so a dictionary shared by several rows stays as it was. On a common key the
// value of more wins, and it replaces a nested DeviceOptions as a whole instead of merging into
// it.
Dictionary merged(Dictionary base, const Dictionary& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

// The origin and the extent of the scan area in millimetres, the counterpart of the plugin's
// PaperSize "A4".
const std::vector<std::string> kA4 = {"-l", "0", "-t", "0", "-x", "210", "-y", "297"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The same three-sheet batch runs in colour, grey and line art. Every page is compared, so a sheet
// that is lost, repeated or out of step with the batch is noticed along with wrong pixels.
TEST(PluginScan, AThreePageFeederBatchAt300DpiEqualsScanimage) {
  // PageLimit has to agree with the count of 3 passed to scanimagePages below; the feeder itself
  // holds more sheets.
  const Dictionary feeder{{"Source", "Automatic Document Feeder"},
                          {"Resolution", 300},
                          {"PaperSize", "A4"},
                          {"PageLimit", 3}};
  const std::vector<std::string> feederArgs =
      joined({"--source", "Automatic Document Feeder", "--resolution", "300"}, kA4);
  // Line art has no mode name of its own here: it is "Gray" at depth 1 on both sides, and gives 1
  // bit per pixel.
  const Setting settings[] = {
      {"colour",
       merged(feeder, {{"Mode", "Color"},
                       {"Depth", 8},
                       {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"}}}}),
       joined(feederArgs, {"--mode", "Color", "--depth", "8", "--test-picture", "Color pattern"}),
       24},
      {"grey",
       merged(feeder, {{"Mode", "Gray"},
                       {"Depth", 8},
                       {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"}}}}),
       joined(feederArgs, {"--mode", "Gray", "--depth", "8", "--test-picture", "Color pattern"}),
       8},
      {"line art",
       merged(feeder, {{"Mode", "Gray"},
                       {"Depth", 1},
                       {"DeviceOptions", Dictionary{{"test-picture", "Grid"}}}}),
       joined(feederArgs, {"--mode", "Gray", "--depth", "1", "--test-picture", "Grid"}), 1},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    LoadedBridge b(s.defaults);
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    std::vector<Received> pages = b.receiveBatch();
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].info.ImageWidth, 2480);  // 210 mm at 300 dpi, whole pixels
    // 297 mm at 300 dpi is 297 / 25.4 * 300 = 3507.9, and the broken row is dropped, not rounded
    // up.
    EXPECT_EQ(pages[0].info.ImageLength, 3507);
    EXPECT_EQ(pages[0].info.XResolution.Whole, 300);
    // The plugin has closed its source before scanimage opens the same device. The bridge object
    // must still be alive, since the configuration and the scratch folder come from it; the
    // setting's name keeps the pages of the three runs apart.
    expectSamePages(pages, scanimagePages(b, s.options, 3, s.name), s.bitsPerPixel);
  }
}

TEST(PluginScan, EveryFrameKindEqualsScanimage) {
  const Dictionary base{{"Resolution", 75}, {"PaperSize", "Letter"}};
  const std::vector<std::string> letter = {"--resolution", "75",    "-l", "0",    "-t", "0",
                                           "-x",           "215.9", "-y", "279.4"};
  // Each row reaches another way of assembling a page. A read limit of 997 bytes is odd, so a read
  // can end between the two bytes of a 16-bit sample; scanimage runs without the limit because it
  // must not change the pixels. For line art, 300 mm at 75 dpi is about 885.8 dots, no multiple of
  // 8, so the last byte of a row carries padding bits.
  const Setting settings[] = {
      {"three passes",
       merged(base, {{"Mode", "Color"},
                     {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"},
                                                  {"three-pass", true},
                                                  {"three-pass-order", "GBR"}}}}),
       joined(letter, {"--mode", "Color", "--test-picture", "Color pattern", "--three-pass=yes",
                       "--three-pass-order", "GBR"}),
       24},
      {"unknown length",
       merged(base, {{"Mode", "Gray"},
                     {"DeviceOptions",
                      Dictionary{{"test-picture", "Color pattern"}, {"hand-scanner", true}}}}),
       joined(letter, {"--mode", "Gray", "--test-picture", "Color pattern", "--hand-scanner=yes"}),
       8},
      {"16-bit colour",
       merged(base, {{"Mode", "Color"},
                     {"Depth", 16},
                     {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"}}}}),
       joined(letter, {"--mode", "Color", "--depth", "16", "--test-picture", "Color pattern"}), 24},
      {"16-bit grey in small reads",
       merged(base, {{"Mode", "Gray"},
                     {"Depth", 16},
                     {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"},
                                                  {"read-limit", true},
                                                  {"read-limit-size", 997}}}}),
       joined(letter, {"--mode", "Gray", "--depth", "16", "--test-picture", "Color pattern"}), 8},
      {"line art, odd width",
       merged(base, {{"Mode", "Gray"},
                     {"Depth", 1},
                     {"PaperSize", "Max"},
                     {"DeviceOptions", Dictionary{{"test-picture", "Grid"}}}}),
       {"--resolution", "75", "-l", "0", "-t", "0", "-x", "300", "-y", "300", "--mode", "Gray",
        "--depth", "1", "--test-picture", "Grid"},
       1},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    LoadedBridge b(s.defaults);
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    std::vector<Received> pages = b.receiveBatch();
    ASSERT_EQ(pages.size(), 1u) << "a flatbed scans one page";
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    // Count 0 makes scanimage write one plain output file, matching the single flatbed page.
    expectSamePages(pages, scanimagePages(b, s.options, 0, "scanimage"), s.bitsPerPixel);
  }
}

TEST(PluginScan, LinesLongerThanTheirPixelsKeepOnlyThePixels) {
  // The device wastes 7 pixels at the end of every line; the page is the same as one without
  // waste, less its last 7 columns. (scanimage itself writes the waste into its file.)
  LoadedBridge b(Dictionary{
      {"Resolution", 75},
      {"PaperSize", "A4"},
      {"Mode", "Color"},
      {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"}, {"ppl-loss", 7}}}});
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  std::vector<Received> pages = b.receiveBatch();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
  std::vector<RowsImage> whole = scanimagePages(
      b, joined({"--resolution", "75", "--mode", "Color", "--test-picture", "Color pattern"}, kA4),
      0, "scanimage");
  ASSERT_EQ(whole.size(), 1u);
  const Received& page = pages[0];
  // The width the plugin reports must already leave the waste out, because the row length below is
  // derived from it.
  ASSERT_EQ(page.info.ImageWidth, whole[0].width - 7);
  ASSERT_EQ(page.info.ImageLength, whole[0].height);
  // The two images have different row lengths, so one comparison of the buffers would drift after
  // the first row. A4 at 75 dpi is 620 pixels wide: 613 * 3 = 1839 bytes here against 620 * 3 =
  // 1860 there.
  const std::size_t ours = static_cast<std::size_t>(page.info.ImageWidth) * 3;
  const std::size_t theirs = static_cast<std::size_t>(whole[0].width) * 3;
  for (std::int64_t y = 0; y < whole[0].height; ++y)
    ASSERT_TRUE(std::equal(page.bytes.begin() + y * ours, page.bytes.begin() + (y + 1) * ours,
                           whole[0].bytes.begin() + y * theirs))
        << "row " << y;
}
