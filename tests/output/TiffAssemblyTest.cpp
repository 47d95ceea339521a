/*
 * Tests the merging of a folder of page files into one multi-page TIFF. Pages go into the batch
 * folder, a merge reads them in name order and writes the scratch TmpImage.tif, or a given path in
 * the To variants, and the result is opened again or compared with a reference. The merges differ
 * in two rules: whether pages state a resolution worked out for 300 dpi or the one in their own
 * file, and whether make and model are carried over. The batch folder lies inside the scratch
 * folder, which matters to tests that remove or list the latter.
 */
#include "output/TiffAssembly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "output/FakeOutputServices.h"
#include "output/LocaleScope.h"
#include "output/MetadataRewrite.h"
#include "output/PageFixtures.h"
#include "output/RasterEncoder.h"
#include "platform/image/ImageSource.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Points are pixels × 72 / 300 rounded down, so 2549 pixels (611.76) give 611 and 2551 (612.24)
// give 612. Up to 4 pixels the result is 0 (4 give 0.96), which code that divides by it has to
// handle.
TEST(TiffAssemblySize, PointsAt300DpiTable) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {1700, 408}, {2200, 528}, {2551, 612}, {2550, 612}, {2549, 611}, {4, 0}, {5, 1}, {0, 0}};
  for (auto [pixels, points] : cases) EXPECT_EQ(pointsAt300Dpi(pixels), points) << pixels;
}

class TiffAssembly : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(batch); }

  // A page as the save dispatcher writes it for format 6: TIFF, then the model rewrite.
  void addTiffPage(const std::string& name, std::int64_t width, std::int64_t height, int resolution,
                   int bpp = 8) {
    auto image = fbtest::makeImage(width, height, bpp, static_cast<int>(width));
    std::string path = batch + "/" + name;
    ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypeTIFF, path, dir.str(), resolution), 1);
    // The Ex merge is expected to give this name back as make "Alpha ", with its trailing blank,
    // and model "Beta 300": the split falls after the first word.
    replaceExifInfo(services, path, "Alpha Beta 300");
  }

  std::unique_ptr<fb::image::ImageSource> merged() {
    std::string error;
    auto source = fb::image::ImageSource::open(services.paths().tmpImageTif(), &error);
    EXPECT_TRUE(source) << error;
    return source;
  }

  fbtest::TempDir dir;
  fbtest::FakeOutputServices services{dir.str()};
  std::string batch = services.paths().multiImageFolder();
  std::string batchUrl = batch + "/";
};

TEST_F(TiffAssembly, MergeSetsEveryPageTo300DpiAndExKeepsEachPage) {
  // The size makes both rules come out exact. The page files state 200 dpi, since 1700 pixels at
  // 200 are 612 points; the 300-dpi merge gets 408 points from 1700 pixels and 528 from 2200, and
  // 1700 × 72 / 408 is 300 again.
  for (const char* name : {"Image_00001.tif", "Image_00002.tif", "Image_00003.tif"})
    addTiffPage(name, 1700, 2200, 200);

  const struct {
    const char* name;
    int (*merge)(OutputServices&, const std::string&);
    double dpi;
    const char* make;
    const char* model;
  } cases[] = {
      {"mergeTiffImage", &mergeTiffImage, 300, "", ""},
      // The saved file of the other editions states the scan's own resolution.
      {"mergeTiffImageAtOwnResolution", &mergeTiffImageAtOwnResolution, 200, "", ""},
      {"mergeTiffImageEx", &mergeTiffImageEx, 200, "Alpha ", "Beta 300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's output, so a merge that reports success without writing cannot
    // pass on an older file.
    std::filesystem::remove(services.paths().tmpImageTif());
    ASSERT_EQ(c.merge(services, batchUrl), 1);
    auto source = merged();
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      auto p = source->propertiesAt(i);
      ASSERT_TRUE(p);
      EXPECT_EQ(p->pixelWidth, 1700);
      EXPECT_EQ(p->pixelHeight, 2200);
      ASSERT_TRUE(p->dpiWidth && p->dpiHeight);
      EXPECT_NEAR(*p->dpiWidth, c.dpi, 1e-3);
      EXPECT_NEAR(*p->dpiHeight, c.dpi, 1e-3);
      EXPECT_EQ(p->make, c.make);
      EXPECT_EQ(p->model, c.model);
    }
    if (!fbtest::haveTool("tiffinfo")) continue;
    auto info = fbtest::run("tiffinfo " + fbtest::quoted(services.paths().tmpImageTif()) + " 2>&1");
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Compression Scheme: LZW"), std::string::npos);
    std::string resolution =
        c.dpi == 300 ? "Resolution: 300, 300 pixels/inch" : "Resolution: 200, 200 pixels/inch";
    EXPECT_NE(info->find(resolution), std::string::npos) << *info;
  }
}

TEST_F(TiffAssembly, A2551PixelPageIs612PointsWide) {
  // The page is 612.24 points wide and the merge rounds down, so the stated resolution becomes
  // about 300.118, slightly above 300.
  addTiffPage("Image_00001.tif", 2551, 10, 300, 1);
  ASSERT_EQ(mergeTiffImage(services, batchUrl), 1);
  auto source = merged();
  ASSERT_TRUE(source);
  auto p = source->propertiesAt(0);
  ASSERT_TRUE(p && p->dpiWidth);
  EXPECT_NEAR(*p->dpiWidth, 2551.0 * 72.0 / 612.0, 1e-3);  // 612 points, not 612.24
}

TEST_F(TiffAssembly, TwelvePagesInNumericOrderWithStraysSkipped) {
  // Files are created last page first, so creation order cannot pass for name order. Page number i
  // is 40 + i pixels wide, which lets the width identify the page: index 0 must be 41 wide and
  // index 11 must be 52.
  for (int i = 12; i >= 1; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "Image_%05d.tif", i);
    addTiffPage(name, 40 + i, 30, 300);
  }
  fbtest::writeFile(batch + "/.DS_Store", "Bud1 index");
  // This entry begins with a valid TIFF signature, so a look at the first bytes alone would accept
  // it. The explicit length 4 keeps the zero byte in the string.
  fbtest::writeFile(batch + "/Image_00005.tif.part", std::string("II*\0", 4) + "broken");
  for (auto merge : {&mergeTiffImage, &mergeTiffImageEx}) {
    std::filesystem::remove(services.paths().tmpImageTif());
    ASSERT_EQ(merge(services, batchUrl), 1);
    auto source = merged();
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
      EXPECT_EQ(source->propertiesAt(i)->pixelWidth, static_cast<std::int64_t>(41 + i)) << i;
  }
}

TEST_F(TiffAssembly, EmptyAndUndecodableFolders) {
  const struct {
    const char* name;
    bool stray;
    // The two merges disagree on an empty folder: mergeTiffImage succeeds and writes nothing,
    // mergeTiffImageEx fails. With one entry that does not decode, both fail.
    int merge, mergeEx;
  } cases[] = {
      {"no entries", false, 1, -1},
      // Nothing decoded is no file produced, not a disk short of space.
      {"only an undecodable entry", true, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(batch);
    std::filesystem::create_directories(batch);
    if (c.stray) fbtest::writeFile(batch + "/Image_00001.tif", "not a tiff");
    EXPECT_EQ(mergeTiffImage(services, batchUrl), c.merge);
    EXPECT_FALSE(exists(services.paths().tmpImageTif()));
    EXPECT_EQ(mergeTiffImageEx(services, batchUrl), c.mergeEx);
    EXPECT_FALSE(exists(services.paths().tmpImageTif()));
  }
  EXPECT_EQ(services.memoryAlerts, 0);
}

// A scratch folder that is gone is no call to free space: -1, not -2.
TEST_F(TiffAssembly, AFailedWriteGivesMinusOneAndLeavesNothing) {
  addTiffPage("Image_00001.tif", 20, 20, 300);
  fbtest::TempDir other;
  // The batch folder is inside the scratch folder, so the pages must be copied out before the
  // removal; otherwise the merges would find no pages and the write would not be tested.
  std::filesystem::copy(batch, other.path() / "pages");
  std::filesystem::remove_all(services.paths().scratchFolder);
  const std::string pages = (other.path() / "pages/").string();
  EXPECT_EQ(mergeTiffImage(services, pages), -1);
  EXPECT_EQ(mergeTiffImageEx(services, pages), -1);
  EXPECT_FALSE(exists(services.paths().scratchFolder));
}

// The merged file is written as its pages go in: a disk that fills up after the first page is a
// disk short of space (-2), and neither the file nor a part of it is left.
TEST_F(TiffAssembly, ADiskThatFillsUpDuringTheMergeGivesMinusTwoAndLeavesNothing) {
  for (const char* name : {"Image_00001.tif", "Image_00002.tif", "Image_00003.tif"})
    addTiffPage(name, 600, 600, 300, 24);
  const auto pageBytes = std::filesystem::file_size(batch + "/Image_00001.tif");
  // Room for one and a half pages, rounded up to whole 4096-byte blocks: pages of 10000 bytes
  // would give 15000, then 16384. The first page has room while all three together do not.
  fbtest::SmallDisk small(dir.file("small"), (pageBytes * 3 / 2 + 4095) / 4096 * 4096);
  if (!small.ok()) GTEST_SKIP() << "mounting a small file system needs root";
  for (auto merge : {&mergeTiffImageTo, &mergeTiffImageExTo}) {
    EXPECT_EQ(merge(services, batchUrl, dir.file("small/Scan_00001.tif")), -2);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("small")));
  }
  EXPECT_EQ(services.memoryAlerts, 0);
}

TEST_F(TiffAssembly, TheResultReplacesTheScratchFileWithoutLeftovers) {
  fbtest::writeFile(services.paths().tmpImageTif(), "an older merge");
  addTiffPage("Image_00001.tif", 20, 20, 300);
  ASSERT_EQ(mergeTiffImage(services, batchUrl), 1);
  EXPECT_EQ(fbtest::readFile(services.paths().tmpImageTif()).substr(0, 2), "II");
  std::vector<std::string> names;
  // The listing covers the whole scratch folder, so a temporary file left there under another name
  // fails the test. MultiImage is the batch folder itself. Directory order is unspecified, hence
  // the sort.
  for (auto& e : std::filesystem::directory_iterator(services.paths().scratchFolder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MultiImage", "TmpImage.tif"}));
}

TEST_F(TiffAssembly, WrittenBytesIgnoreACommaDecimalLocale) {
  // Both pages are wide enough to give fractional resolutions under either rule: the first states
  // 299.597 in its own file and 300.101 in the 300-dpi merge (2480 × 72 / 595).
  addTiffPage("Image_00001.tif", 2480, 20, 300);
  addTiffPage("Image_00002.tif", 2551, 20, 200, 24);
  for (auto merge : {&mergeTiffImage, &mergeTiffImageEx}) {
    ASSERT_EQ(merge(services, batchUrl), 1);
    std::string plain = fbtest::readFile(services.paths().tmpImageTif());
    {
      fbtest::CommaDecimalLocale locale;
      if (!locale.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
      ASSERT_EQ(merge(services, batchUrl), 1);
    }
    EXPECT_EQ(fbtest::readFile(services.paths().tmpImageTif()), plain);
  }
}

TEST_F(TiffAssembly, CorruptPagesAreSkippedCleanly) {
  // The good JPEG stays outside the batch folder, because there it would count as a page. The
  // broken variants made from it are stored under a .tif name, one at a time.
  std::string jpegPath = dir.file("good.jpg");
  ASSERT_EQ(saveAsJpegWithName(services, fbtest::makeImage(300, 300, 8), kImageTypeJPEG, jpegPath,
                               dir.str(), 72),
            1);
  for (const auto& c : fbtest::corruptPageFiles(fbtest::readFile(jpegPath))) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(batch);
    std::filesystem::create_directories(batch);
    fbtest::writeFile(batch + "/Image_00001.tif", c.content);
    EXPECT_EQ(mergeTiffImage(services, batchUrl), -1);
    EXPECT_EQ(mergeTiffImageEx(services, batchUrl), -1);
    EXPECT_FALSE(exists(services.paths().tmpImageTif()));
  }
  EXPECT_EQ(services.memoryAlerts, 0);
}

// What the merges wrote before they copied strips: every page decoded and the whole batch
// encoded at once. The merged file must be byte for byte that file.
struct OldMerge {
  // True takes the resolution stated in the page file; false derives it from the page's size in
  // points at 300 dpi.
  bool ownResolution;
  bool makeAndModel;
};

fb::image::Bytes encodedAtOnce(const std::vector<std::string>& paths, OldMerge rule) {
  // EncodePage holds a plain pointer to the pixels, so the bitmaps must be kept here until encode
  // has run. Moving a unique_ptr into the vector, or growing the vector, leaves the bitmap's
  // address unchanged.
  std::vector<std::unique_ptr<fb::image::Bitmap>> bitmaps;
  std::vector<fb::image::EncodePage> pages;
  for (const std::string& path : paths) {
    auto source = fb::image::ImageSource::open(path);
    EXPECT_TRUE(source) << path;
    // EXPECT only records the failure, so the return is needed to avoid using a null source.
    // ASSERT cannot be used in a function that returns a value.
    if (!source) return {};
    auto bitmap = source->bitmapAt(0);
    auto p = source->propertiesAt(0);
    EXPECT_TRUE(bitmap && p) << path;
    if (!bitmap || !p) return {};
    fb::image::EncodePage page{bitmap.get()};
    if (rule.ownResolution) {
      page.dpiX = p->dpiWidth.value_or(72);
      page.dpiY = p->dpiHeight.value_or(72);
    } else {
      // Turns the rounded-down points back into a resolution: 2551 pixels are 612 points and give
      // 300.118. The 64 × 1 page of the test below has a height of 0 points, so without the
      // fallback to 300 this would divide by zero.
      const auto at300 = [](std::int64_t pixels) {
        const std::int64_t points = pointsAt300Dpi(pixels);
        return points > 0 ? static_cast<double>(pixels) * 72.0 / static_cast<double>(points)
                          : 300.0;
      };
      page.dpiX = at300(bitmap->pixelsWide());
      page.dpiY = at300(bitmap->pixelsHigh());
    }
    if (rule.makeAndModel) page.make = p->make, page.model = p->model;
    pages.push_back(page);
    bitmaps.push_back(std::move(bitmap));
  }
  std::string error;
  auto bytes = fb::image::encode(fb::image::Format::TIFF, pages,
                                 {.compression = fb::image::TiffCompression::LZW}, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(fb::image::Bytes{});
}

const struct MergeCase {
  const char* name;
  int (*merge)(OutputServices&, const std::string&);
  OldMerge rule;
} kMerges[] = {
    {"mergeTiffImage", &mergeTiffImage, {false, false}},
    {"mergeTiffImageAtOwnResolution", &mergeTiffImageAtOwnResolution, {true, false}},
    {"mergeTiffImageEx", &mergeTiffImageEx, {true, true}},
};

// Pages of mixed sizes, depths and resolutions, as the dispatcher writes them, and pages in
// forms the program does not write itself (uncompressed TIFF, a PNG under a .tif name): the
// merged file is the one that decoding and encoding every page gave.
TEST_F(TiffAssembly, EachMergeIsTheFileTheWholeBatchEncodedAtOnceGave) {
  addTiffPage("Image_00001.tif", 1700, 2200, 200, 8);
  addTiffPage("Image_00002.tif", 2551, 41, 300, 1);
  addTiffPage("Image_00003.tif", 333, 1000, 150, 24);
  addTiffPage("Image_00004.tif", 64, 1, 600, 8);
  {
    auto page = fbtest::makePage(90, 70, 8, 4);
    auto bytes = fb::image::encode(fb::image::Format::TIFF, {.bitmap = page.get(), .dpiX = 100},
                                   {.compression = fb::image::TiffCompression::None});
    ASSERT_TRUE(bytes);
    fbtest::writeFile(batch + "/Image_00005.tif", std::string(bytes->begin(), bytes->end()));
  }
  ASSERT_EQ(saveAsJpegWithName(services, fbtest::makeImage(50, 80, 24, 5), kImageTypePNG,
                               batch + "/Image_00006.tif", dir.str(), 240),
            1);
  std::vector<std::string> paths;
  for (int i = 1; i <= 6; ++i) paths.push_back(batch + "/Image_0000" + std::to_string(i) + ".tif");

  for (const auto& c : kMerges) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(services.paths().tmpImageTif());
    ASSERT_EQ(c.merge(services, batchUrl), 1);
    const fb::image::Bytes expected = encodedAtOnce(paths, c.rule);
    const std::string merged = fbtest::readFile(services.paths().tmpImageTif());
    EXPECT_EQ(merged.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both binary files; the size
    // check above gives a first hint.
    EXPECT_TRUE(merged == std::string(expected.begin(), expected.end()));
  }
}

// tiffinfo's output split at its directory headings.
std::vector<std::string> directoriesOf(const std::string& out) {
  std::vector<std::string> directories;
  const std::string heading = "=== TIFF directory";
  // Text before the first heading, such as warnings, is dropped. Searching from at + 1 steps past
  // the current heading, and when no other follows, substr with npos takes the rest of the output.
  for (std::size_t at = out.find(heading); at != std::string::npos;) {
    std::size_t next = out.find(heading, at + 1);
    directories.push_back(out.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  return directories;
}

// tiffinfo's decoded strips of every directory of a file, as it prints them.
std::vector<std::string> decodedStrips(const std::string& path) {
  std::vector<std::string> data;
  auto out = fbtest::run("tiffinfo -D -d " + fbtest::quoted(path) + " 2>&1");
  EXPECT_TRUE(out) << path;
  if (!out) return data;
  for (const std::string& directory : directoriesOf(*out)) {
    // Cutting at the first strip drops the tags, which can differ between a merged page and its
    // page file. A directory without strips adds an empty string, so indexes still match the
    // pages.
    std::size_t strips = directory.find("Strip ");
    data.push_back(strips == std::string::npos ? "" : directory.substr(strips));
  }
  return data;
}

// The text of the line that starts with `key` (leading blanks aside) in tiffinfo's output.
std::string lineOf(const std::string& text, const std::string& key) {
  std::size_t at = text.find("  " + key);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

// The merged file of mixed page sizes as independent readers see it: every page in order with
// its size, LZW, its resolution, its page number and (in the Ex merge) make and model.
TEST_F(TiffAssembly, IndependentReadersSeeEveryPageOfAMixedBatch) {
  if (!fbtest::haveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
  const struct {
    std::int64_t width, height;
    // Even the page already at 300 dpi must differ from its form in the 300-dpi merge: its 40 rows
    // are 9.6 points, rounded up to 10 in the page file (288 dpi) and down to 9 by the merge (320
    // dpi).
    int dpi, bpp;
  } pages[] = {{120, 90, 200, 24}, {300, 40, 300, 1}, {75, 200, 150, 8}, {120, 90, 200, 24}};
  int n = 0;
  for (const auto& p : pages) {
    char name[32];
    std::snprintf(name, sizeof name, "Image_%05d.tif", ++n);
    addTiffPage(name, p.width, p.height, p.dpi, p.bpp);
  }
  for (const auto& c : kMerges) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.merge(services, batchUrl), 1);
    auto info =
        fbtest::run("tiffinfo -D " + fbtest::quoted(services.paths().tmpImageTif()) + " 2>&1");
    ASSERT_TRUE(info);
    const std::vector<std::string> directories = directoriesOf(*info);
    ASSERT_EQ(directories.size(), std::size(pages)) << *info;
    for (std::size_t i = 0; i < directories.size(); ++i) {
      const std::string& d = directories[i];
      const auto& p = pages[i];
      auto has = [&](const std::string& text) {
        EXPECT_NE(d.find(text), std::string::npos) << "page " << i << " lacks " << text << "\n"
                                                   << d;
      };
      has("Image Width: " + std::to_string(p.width) + " Image Length: " + std::to_string(p.height));
      has("Compression Scheme: LZW");
      has("Bits/Sample: " + std::string(p.bpp == 1 ? "1" : "8"));
      has("Samples/Pixel: " + std::string(p.bpp == 24 ? "3" : "1"));
      // The page index counts from 0 and is followed by the total, so the first of the four pages
      // reads 0-4.
      has("Page Number: " + std::to_string(i) + "-" + std::to_string(std::size(pages)));
      // The page file's own resolution, or the 300-dpi size's.
      char name[32];
      std::snprintf(name, sizeof name, "/Image_%05zu.tif", i + 1);
      auto pageInfo = fbtest::run("tiffinfo " + fbtest::quoted(batch + name) + " 2>&1");
      ASSERT_TRUE(pageInfo);
      // Tested both ways: the lines must be equal for the merges that keep the page's resolution
      // and must differ for the one that does not.
      EXPECT_EQ(lineOf(d, "Resolution:") == lineOf(*pageInfo, "Resolution:"), c.rule.ownResolution)
          << d << *pageInfo;
      EXPECT_EQ(d.find("Make: Alpha") != std::string::npos, c.rule.makeAndModel) << d;
      EXPECT_EQ(d.find("Model: Beta 300") != std::string::npos, c.rule.makeAndModel) << d;
    }
    // The pixels as tiffinfo decodes them: every page as its page file holds it.
    const auto mergedData = decodedStrips(services.paths().tmpImageTif());
    ASSERT_EQ(mergedData.size(), std::size(pages));
    for (std::size_t i = 0; i < std::size(pages); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/Image_%05zu.tif", i + 1);
      const auto pageData = decodedStrips(batch + name);
      ASSERT_EQ(pageData.size(), 1u);
      // Without this, two pages whose strips were not printed would compare as equal empty
      // strings.
      EXPECT_FALSE(pageData[0].empty());
      EXPECT_TRUE(mergedData[i] == pageData[0]) << "page " << i;
    }
  }
}

}  // namespace
