// The scan's resolution in the saved files, through the real program: pages scanned at
// 200 × 100 dpi keep both resolutions in every format that can state both (a PDF page as its
// size in points), and the multi-page TIFF of every edition states the scan's own resolution;
// only the page list's scaled copy is set to 300 dpi.
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

struct ResolutionCase {
  std::string name;
  std::string program;
  int format;
  std::string file;  // the first file of the batch
  bool pdf;          // the page is measured in points: 400 × 500 pixels at 200 × 100 dpi
  friend void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }
};

class UnequalResolutionTest : public CliFixture,
                              public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(UnequalResolutionTest, BothResolutionsAreKept) {
  const ResolutionCase& c = GetParam();
  smallPages();
  feeder({{"YResolution", 100.0}});
  CliRun r = run(c.program, {"format", std::to_string(c.format), "folder", out_ + "/Scan", "scan"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  std::string error;
  auto source = fb::image::ImageSource::open(out_ + "/" + c.file, &error);
  ASSERT_TRUE(source) << error;
  for (std::size_t i = 0; i < source->count(); ++i) {
    auto props = source->propertiesAt(i);
    ASSERT_TRUE(props);
    if (c.pdf) {
      EXPECT_EQ(props->pixelWidth, 144) << "page " << i;
      EXPECT_EQ(props->pixelHeight, 360) << "page " << i;
    } else {
      ASSERT_TRUE(props->dpiWidth && props->dpiHeight);
      EXPECT_NEAR(*props->dpiWidth, 200, 0.5) << "page " << i;
      EXPECT_NEAR(*props->dpiHeight, 100, 0.5) << "page " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UnequalResolutionTest,
    ::testing::Values(
        ResolutionCase{"BMP", "feederbench-cli-e2", 0, "Scan_00001.bmp", false},
        ResolutionCase{"JPEG", "feederbench-cli-e2", 1, "Scan_00001.jpg", false},
        ResolutionCase{"PDF", "feederbench-cli-e2", 3, "Scan_00001.pdf", true},
        ResolutionCase{"MultiPagePDF", "feederbench-cli-e2", 4, "Scan_00001.pdf", true},
        ResolutionCase{"TIFF", "feederbench-cli-e2", 5, "Scan_00001.tif", false},
        ResolutionCase{"MultiPageTIFF", "feederbench-cli-e2", 6, "Scan_00001.tif", false},
        ResolutionCase{"MultiPageTIFF_edition0", "feederbench-cli-e0", 6, "Scan_00001.tif", false},
        ResolutionCase{"PNG", "feederbench-cli-e5", 7, "Scan_00001.png", false}),
    [](const auto& info) { return info.param.name; });

using MultiPageTiffResolution = CliFixture;

// 408 × 528 points would be 300 dpi and print the 200-dpi pages two thirds too small.
TEST_F(MultiPageTiffResolution, TheSavedFileIsTrueAndOnlyTheListedCopyIs300Dpi) {
  smallPages();
  CliRun r = run("feederbench-cli-e0", {"format", "6", "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  auto saved = fb::image::ImageSource::open(out_ + "/Scan_00001.tif");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->count(), 3u);
  const std::string listed = r.lastState()["fields"]["imageFilePath"][0];
  auto copy = fb::image::ImageSource::open(listed);
  ASSERT_TRUE(copy) << listed;
  ASSERT_EQ(copy->count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(*saved->propertiesAt(i)->dpiWidth, 200, 0.5) << i;
    EXPECT_NEAR(*saved->propertiesAt(i)->dpiHeight, 200, 0.5) << i;
    EXPECT_NEAR(*copy->propertiesAt(i)->dpiWidth, 300, 1) << i;
  }
}

}  // namespace
}  // namespace e2e
