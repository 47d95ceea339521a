// The numbered names of saved pages and the choice of the next free one.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <set>
#include <string>

#include "output/SaveDispatcher.h"
#include "support/TempDir.h"

namespace {

struct NamingCase {
  std::string name;
  std::int32_t format;
  std::int32_t counter;
  bool firstPage;
  std::set<std::string> existing;  // names in the folder
  std::string path;                // expected, under "/s"
  std::int32_t counterAfter;
  bool firstPageAfter;
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }
};

class NamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamingTest, ChoosesTheNextFreeName) {
  const NamingCase& c = GetParam();
  auto exists = [&](const std::string& p) {
    return p.rfind("/s/", 0) == 0 && c.existing.count(p.substr(3)) > 0;
  };
  PageName n = choosePageName("/s", "Scan", c.format, c.counter, c.firstPage, exists);
  EXPECT_EQ(n.path, "/s/" + c.path) << c.name;
  EXPECT_EQ(n.currentPage, c.counterAfter) << c.name;
  EXPECT_EQ(n.firstPageOfBatch, c.firstPageAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamingTest,
    ::testing::Values(
        NamingCase{"two existing files skipped",
                   1,
                   7,
                   true,
                   {"Scan_00007.jpg", "Scan_00008.jpg"},
                   "Scan_00009.jpg",
                   9,
                   true},
        NamingCase{"other extensions do not count",
                   1,
                   7,
                   true,
                   {"Scan_00007.tif"},
                   "Scan_00007.jpg",
                   7,
                   true},
        NamingCase{"six digits past 99999", 0, 100000, true, {}, "Scan_100000.bmp", 100000, true},
        NamingCase{"skipping into six digits",
                   7,
                   99999,
                   true,
                   {"Scan_99999.png"},
                   "Scan_100000.png",
                   100000,
                   true},
        NamingCase{"multi-page TIFF settles the batch",
                   6,
                   12,
                   true,
                   {"Scan_00012.tif"},
                   "Scan_00013.tif",
                   13,
                   false},
        NamingCase{
            "multi-page PDF settles the batch", 4, 12, true, {}, "Scan_00012.pdf", 12, false},
        NamingCase{"later pages are not compared again",
                   6,
                   13,
                   false,
                   {"Scan_00013.tif"},
                   "Scan_00013.tif",
                   13,
                   false},
        NamingCase{"single-page PDF keeps comparing",
                   3,
                   1,
                   true,
                   {"Scan_00001.pdf"},
                   "Scan_00002.pdf",
                   2,
                   true},
        NamingCase{"GIF", 2, 3, true, {}, "Scan_00003.gif", 3, true},
        NamingCase{"TIFF", 5, 3, true, {}, "Scan_00003.tif", 3, true},
        NamingCase{"a code outside 0 to 7 is BMP", 9, 1, true, {}, "Scan_00001.bmp", 1, true}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(PageNaming, NumberedBaseNameAndBatchPages) {
  EXPECT_EQ(numberedBaseName("/Users/x/Scans", "Scan", 7), "/Users/x/Scans/Scan_00007");
  EXPECT_EQ(numberedBaseName("/x/Scans/", "Image", 1), "/x/Scans//Image_00001");
  EXPECT_EQ(batchPageName("/t/MultiImage", 3, ".jpg"), "/t/MultiImage/Image_00003.jpg");
  EXPECT_EQ(batchPageName("/t", 123456, ".tif"), "/t/Image_123456.tif");
}

TEST(PageNaming, CounterStopsAtItsLargestValue) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  PageName n =
      choosePageName("/s", "Scan", 0, max - 1, true, [](const std::string&) { return true; });
  EXPECT_EQ(n.currentPage, max);
  EXPECT_EQ(n.path, "/s/Scan_2147483647.bmp");
}

TEST(PageNaming, AnyEntryTakesTheName) {
  namespace fs = std::filesystem;
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("file"), "x");
  fs::create_directory(dir.file("folder"));
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  EXPECT_TRUE(nameIsTaken(dir.file("file")));
  EXPECT_TRUE(nameIsTaken(dir.file("folder")));
  EXPECT_TRUE(nameIsTaken(dir.file("dangling")));
  EXPECT_FALSE(nameIsTaken(dir.file("free")));
}

TEST(PageNaming, ExtensionsAndEffectiveFormats) {
  const char* expected[] = {".bmp", ".jpg", ".gif", ".pdf", ".pdf", ".tif", ".tif", ".png"};
  for (std::int32_t code = 0; code < 8; ++code) {
    EXPECT_STREQ(extensionForFormat(code), expected[code]) << code;
    EXPECT_EQ(effectiveFormat(code), code);
  }
  EXPECT_EQ(effectiveFormat(-1), 0);
  EXPECT_EQ(effectiveFormat(8), 0);
}

}  // namespace
