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
#include "support/TempDir.h"

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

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
  addTiffPage("Image_00001.tif", 2551, 10, 300, 1);
  ASSERT_EQ(mergeTiffImage(services, batchUrl), 1);
  auto source = merged();
  ASSERT_TRUE(source);
  auto p = source->propertiesAt(0);
  ASSERT_TRUE(p && p->dpiWidth);
  EXPECT_NEAR(*p->dpiWidth, 2551.0 * 72.0 / 612.0, 1e-3);  // 612 points, not 612.24
}

TEST_F(TiffAssembly, TwelvePagesInNumericOrderWithStraysSkipped) {
  for (int i = 12; i >= 1; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "Image_%05d.tif", i);
    addTiffPage(name, 40 + i, 30, 300);
  }
  fbtest::writeFile(batch + "/.DS_Store", "Bud1 index");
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
  std::filesystem::copy(batch, other.path() / "pages");
  std::filesystem::remove_all(services.paths().scratchFolder);
  const std::string pages = (other.path() / "pages/").string();
  EXPECT_EQ(mergeTiffImage(services, pages), -1);
  EXPECT_EQ(mergeTiffImageEx(services, pages), -1);
  EXPECT_FALSE(exists(services.paths().scratchFolder));
}

TEST_F(TiffAssembly, TheResultReplacesTheScratchFileWithoutLeftovers) {
  fbtest::writeFile(services.paths().tmpImageTif(), "an older merge");
  addTiffPage("Image_00001.tif", 20, 20, 300);
  ASSERT_EQ(mergeTiffImage(services, batchUrl), 1);
  EXPECT_EQ(fbtest::readFile(services.paths().tmpImageTif()).substr(0, 2), "II");
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(services.paths().scratchFolder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MultiImage", "TmpImage.tif"}));
}

TEST_F(TiffAssembly, WrittenBytesIgnoreACommaDecimalLocale) {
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

}  // namespace
