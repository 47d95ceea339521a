// A multi-page TIFF batch of pages of different sizes (the virtual feeder scanning a folder of
// images) through the real program: the saved file and the page list's copy hold every page in
// order with its own size, LZW, its page number and resolution, and the maker and model where
// the edition writes them, as an independent reader (tiffinfo) sees them.
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "output/PageFixtures.h"
#include "output/RasterEncoder.h"
#include "output/TiffAssembly.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

struct PageSize {
  std::int64_t width, height;
};
constexpr PageSize kPages[] = {{300, 200}, {150, 420}, {520, 120}, {300, 200}};

class MultiPageTiff : public CliFixture {
 protected:
  // The feeder scans a folder of image files of the sizes above, in grey.
  void mixedPages() {
    const std::string folder = tmp_.str() + "/pages";
    fs::create_directories(folder);
    int n = 0;
    for (const PageSize& size : kPages) {
      auto page = fbtest::makePage(size.width, size.height, 8, n);
      // Uncompressed TIFF states 200 dpi exactly (PNG's pixels per metre would round it).
      auto file = fb::image::encode(fb::image::Format::TIFF,
                                    {.bitmap = page.get(), .dpiX = 200, .dpiY = 200},
                                    {.compression = fb::image::TiffCompression::None});
      ASSERT_TRUE(file);
      fbtest::writeFile(folder + "/page" + std::to_string(++n) + ".tif",
                        std::string(file->begin(), file->end()));
    }
    smallPages(1);
    feeder({{"ImageFolder", folder}});
  }

  // tiffinfo's description of each directory of a file.
  static std::vector<std::string> directories(const std::string& path) {
    std::vector<std::string> found;
    auto info = fbtest::run("tiffinfo " + fbtest::quoted(path) + " 2>&1");
    EXPECT_TRUE(info) << path;
    if (!info) return found;
    for (std::size_t at = info->find("TIFF Directory"); at != std::string::npos;) {
      std::size_t next = info->find("TIFF Directory", at + 1);
      found.push_back(info->substr(at, next == std::string::npos ? next : next - at));
      at = next;
    }
    return found;
  }
};

TEST_F(MultiPageTiff, MixedPageSizesKeepTheirOrderSizesAndTags) {
  if (!fbtest::haveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
  mixedPages();
  for (const char* program : {"feederbench-cli-e2", "feederbench-cli-e0"}) {
    SCOPED_TRACE(program);
    fs::remove_all(out_);
    const bool makeModel = std::string(program).ends_with("e2");
    CliRun r = run(program, {"format", "6", "folder", out_ + "/Scan", "scan", "state"});
    EXPECT_RAN(r);
    EXPECT_TRUE(r.alerts().empty()) << r.out;
    ASSERT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.tif"}));
    const std::string listed = r.lastState()["globals"]["gBatchScaledFilePath"];
    const struct {
      std::string path;
      bool saved;
    } files[] = {{out_ + "/Scan_00001.tif", true}, {listed, false}};
    for (const auto& file : files) {
      SCOPED_TRACE(file.path);
      const std::vector<std::string> dirs = directories(file.path);
      ASSERT_EQ(dirs.size(), std::size(kPages));
      auto source = fb::image::ImageSource::open(file.path);
      ASSERT_TRUE(source);
      ASSERT_EQ(source->count(), std::size(kPages));
      for (std::size_t i = 0; i < dirs.size(); ++i) {
        const std::string& d = dirs[i];
        const PageSize& size = kPages[i];
        EXPECT_NE(d.find("Image Width: " + std::to_string(size.width) +
                         " Image Length: " + std::to_string(size.height)),
                  std::string::npos)
            << d;
        EXPECT_NE(d.find("Compression Scheme: LZW"), std::string::npos) << d;
        EXPECT_NE(d.find("Bits/Sample: 8"), std::string::npos) << d;
        EXPECT_NE(
            d.find("Page Number: " + std::to_string(i) + "-" + std::to_string(std::size(kPages))),
            std::string::npos)
            << d;
        // Make and model go into the saved file only, in the edition that writes them.
        EXPECT_EQ(d.find("Make: Zelvora") != std::string::npos, makeModel && file.saved) << d;
        auto p = source->propertiesAt(i);
        ASSERT_TRUE(p && p->dpiWidth && p->dpiHeight);
        // The saved file states the scan's resolution as the page's size in whole points
        // gives it; the page list's copy is set to 300 dpi.
        auto expected = [&](std::int64_t pixels) {
          return file.saved ? resolutionForPoints(pixels, pointsForResolution(pixels, 200))
                            : static_cast<double>(pixels) * 72.0 /
                                  static_cast<double>(pointsAt300Dpi(pixels));
        };
        EXPECT_NEAR(*p->dpiWidth, expected(size.width), 1e-3);
        EXPECT_NEAR(*p->dpiHeight, expected(size.height), 1e-3);
        auto bitmap = source->bitmapAt(i);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->pixelsWide(), size.width);
      }
    }
  }
}

}  // namespace
}  // namespace e2e
