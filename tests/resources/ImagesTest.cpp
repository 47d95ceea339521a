// The bundle's images: each is a valid PNG of its stated size with real drawing in it, the
// cursor's tip sits on its hot spot, and the committed files are what the generator draws.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>

#include <fcntl.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "resources/PngFile.h"
#include "support/TempDir.h"

// Handed to posix_spawnp below so that python3 runs with the test's own environment.
extern char** environ;

namespace fbtest {
namespace {

struct ImageCase {
  const char* name;
  uint32_t size;  // width and height
};

const ImageCase kImages[] = {
    {"ZFB.png", 256},
    {"ZFB_16.png", 16},
    {"ZFB_22.png", 22},
    {"ZFB_24.png", 24},
    {"ZFB_32.png", 32},
    {"ZFB_48.png", 48},
    {"ZFB_64.png", 64},
    {"ZFB_128.png", 128},
    {"Floppy.png", 32},
    {"Floppy_PushDown.png", 32},
    {"CollapsePagesPanel.png", 32},
    {"CollapsePagesPanel_PushDown.png", 32},
    {"eyedropper.png", 24},
    {"Setup.png", 32},
    {"Scan.png", 32},
    {"Folder.png", 32},
    {"FitPage.png", 32},
    {"ActualPage.png", 32},
    {"FileFormat.png", 32},
    {"Setup@2x.png", 64},
    {"Scan@2x.png", 64},
    {"Folder@2x.png", 64},
    {"FitPage@2x.png", 64},
    {"ActualPage@2x.png", 64},
    {"FileFormat@2x.png", 64},
    {"Floppy@2x.png", 64},
    {"Floppy_PushDown@2x.png", 64},
    {"CollapsePagesPanel@2x.png", 64},
    {"CollapsePagesPanel_PushDown@2x.png", 64},
    {"Setup@3x.png", 96},
    {"Scan@3x.png", 96},
    {"Folder@3x.png", 96},
    {"FitPage@3x.png", 96},
    {"ActualPage@3x.png", 96},
    {"FileFormat@3x.png", 96},
    {"Floppy@3x.png", 96},
    {"Floppy_PushDown@3x.png", 96},
    {"CollapsePagesPanel@3x.png", 96},
    {"CollapsePagesPanel_PushDown@3x.png", 96},
};

std::string imagesFolder() {
  return std::string(FB_TEST_SOURCE_TREE) + "/resources/images";
}

// A decoding failure is recorded without ending the test, and an empty image is returned in its
// place. Callers therefore compare sizes before they index any pixels.
PngImage load(const std::string& path) {
  std::string error;
  std::optional<PngImage> img = decodePng(readFile(path), &error);
  if (!img) ADD_FAILURE() << path << ": " << error;
  return img.value_or(PngImage{});
}

class BundleImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BundleImage, IsAPngOfItsSizeWithADrawingOnAClearGround) {
  const ImageCase& c = GetParam();
  std::string path = imagesFolder() + "/" + c.name;
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
  PngImage img = load(path);
  ASSERT_EQ(img.width, c.size);
  ASSERT_EQ(img.height, c.size);
  EXPECT_EQ(img.bitDepth, 8);
  EXPECT_EQ(img.colorType, 6) << "RGBA, so the ground can be clear";

  std::set<uint32_t> colours;
  size_t opaque = 0;
  for (uint32_t y = 0; y < img.height; ++y) {
    for (uint32_t x = 0; x < img.width; ++x) {
      const uint8_t* p = img.pixel(x, y);
      if (p[3] == 255) ++opaque;
      // Packs the four channels into one number, so pixels that differ in alpha alone count as
      // separate colours. Red is widened first because shifting a promoted int by 24 could reach
      // the sign bit.
      colours.insert(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    }
  }
  // Only these two corners can be required clear for every image: the eyedropper's tip has to
  // cover the top-left one.
  EXPECT_EQ(img.pixel(0, img.height - 1)[3], 0) << "bottom-left corner is clear";
  EXPECT_EQ(img.pixel(img.width - 1, 0)[3], 0) << "top-right corner is clear";
  // More than an eighth of the pixels must be fully opaque: over 128 of the 1024 in a 32-pixel
  // image, over 32 of the 256 in a 16-pixel one.
  EXPECT_GT(opaque, size_t(img.width) * img.height / 8) << "something solid is drawn";
  EXPECT_GT(colours.size(), 16u) << "shaded, anti-aliased drawing rather than a flat block";
}

INSTANTIATE_TEST_SUITE_P(Resources, BundleImage, ::testing::ValuesIn(kImages),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '@', '_');
                           return name;
                         });

TEST(BundleImages, EyedropperTipIsAtItsHotSpot) {
  PngImage img = load(imagesFolder() + "/eyedropper.png");
  ASSERT_EQ(img.width, 24u);
  // The pointer's hot spot is (0, 0): the tip must cover the top-left pixels.
  EXPECT_GT(img.pixel(0, 0)[3], 0);
  EXPECT_GT(img.pixel(1, 1)[3], 128);
  // It points from the bottom-right to the top-left.
  EXPECT_GT(img.pixel(18, 18)[3], 128);
  // These two points lie far off the diagonal. With the solid points above they show a shape
  // running corner to corner rather than a filled square.
  EXPECT_EQ(img.pixel(2, 20)[3], 0);
  EXPECT_EQ(img.pixel(20, 2)[3], 0);
}

TEST(BundleImages, PressedTogglesDifferFromTheirUpState) {
  for (const auto& [up, down] :
       {std::pair{"Floppy.png", "Floppy_PushDown.png"},
        std::pair{"CollapsePagesPanel.png", "CollapsePagesPanel_PushDown.png"}}) {
    PngImage a = load(imagesFolder() + "/" + up), b = load(imagesFolder() + "/" + down);
    // Equal sizes let one index address the same pixel in both images.
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    size_t differing = 0;
    // Steps over one RGBA pixel at a time, so a pixel counts once however many of its channels
    // differ.
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
      if (std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0) ++differing;
    }
    // The first division turns bytes into pixels, the second takes a quarter: 32 x 32 gives 4096
    // bytes, 1024 pixels, and more than 256 of them must differ.
    EXPECT_GT(differing, a.rgba.size() / 4 / 4) << up << " and " << down << " look alike";
  }
}

TEST(BundleImages, AreWhatTheGeneratorDraws) {
  TempDir out;
  std::string script = imagesFolder() + "/make_images.py";
  std::string folder = out.str();
  // The array borrows its text from script and folder, which must outlive the spawn, and it has to
  // end with a null pointer.
  const char* argv[] = {"python3", script.c_str(), folder.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Silences only standard output; standard error stays connected, so a Python traceback still
  // reaches the test log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Searches PATH for python3 and returns an error number directly rather than setting errno.
  int rc = posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
  // Released before the assertion below, which may leave the function early.
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(rc, 0) << "python3 could not be started";
  int status = 0;
  // Waiting for the child to end guarantees that its files are complete before they are compared.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "make_images.py failed";
  for (const auto& c : kImages) {
    EXPECT_EQ(readFile(out.file(c.name)), readFile(imagesFolder() + "/" + c.name))
        << c.name << " differs from what make_images.py draws; run it and commit the result";
  }
  // The scalable icon of the desktop theme comes from the same drawing.
  const std::string svg = readFile(imagesFolder() + "/ZFB.svg");
  EXPECT_EQ(readFile(out.file("ZFB.svg")), svg)
      << "ZFB.svg differs from what make_images.py draws; run it and commit the result";
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
}

// The reader above must reject broken files, or the checks built on it could not fail.
TEST(PngReader, RejectsBrokenFiles) {
  std::string good = readFile(imagesFolder() + "/Floppy.png");
  // The intact file has to decode first; otherwise the rejections below would prove nothing about
  // the damage.
  ASSERT_TRUE(decodePng(good, nullptr).has_value());
  struct Broken {
    const char* what;
    std::string bytes;
  };
  std::string badCrc = good;
  badCrc[good.size() / 2] ^= 0x40;  // inside the image data
  std::string badSignature = good;
  badSignature[1] = 'Q';
  // Keeps the 8-byte signature and drops the IHDR chunk after it: 4 bytes of length, 4 of type, 13
  // of data and 4 of CRC make 25.
  std::string noHeader = good.substr(0, 8) + good.substr(8 + 25);
  // An empty IEND chunk takes 12 bytes, so cutting 20 removes it and also damages the chunk before
  // it.
  for (const Broken& b : {Broken{"truncated", good.substr(0, good.size() - 20)},
                          Broken{"flipped data bit", badCrc}, Broken{"bad signature", badSignature},
                          Broken{"IHDR missing", noHeader}, Broken{"empty", ""}}) {
    std::string error;
    EXPECT_FALSE(decodePng(b.bytes, &error).has_value()) << b.what;
    EXPECT_FALSE(error.empty()) << b.what;
  }
}

}  // namespace
}  // namespace fbtest
