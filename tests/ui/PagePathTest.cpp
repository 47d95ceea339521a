/*
 * Pins how a page's file path becomes the text shown for it. One table feeds the same path to
 * pathExtension and baseNameOf, so both halves of a name are checked against a single split;
 * pageCaption is tested apart, on a ready base name.
 */
#include <gtest/gtest.h>

#include "ui/PageListLoader.h"
#include "ui/PagePath.h"

namespace {

struct PathCase {
  const char* path;
  const char* extension;
  const char* baseName;
};

class PagePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PagePathTest, ExtensionAndBaseNameComeFromTheLastComponent) {
  const PathCase& c = GetParam();
  EXPECT_EQ(pathExtension(c.path), c.extension);
  EXPECT_EQ(baseNameOf(c.path), c.baseName);
}

// The split is at the last dot, so archive.tar.gz gives gz and archive.tar. A dot that opens the
// name starts no extension, and letter case is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, PagePathTest,
    ::testing::Values(PathCase{"/home/u/Scans/Scan_00001.jpg", "jpg", "Scan_00001"},
                      // A folder named with the letters pdf does not make a page a PDF file.
                      PathCase{"/home/u/pdf files.pdf/Scan_00002.jpg", "jpg", "Scan_00002"},
                      PathCase{"/home/u/Scan_00003.PDF", "PDF", "Scan_00003"},
                      PathCase{"/home/u/Batch.tiff", "tiff", "Batch"},
                      PathCase{"/home/u/archive.tar.gz", "gz", "archive.tar"},
                      PathCase{"/home/u/noextension", "", "noextension"},
                      PathCase{"/home/u/.hidden", "", ".hidden"},
                      PathCase{"relative.bmp", "bmp", "relative"}));

TEST(PageCaption, ThePageNumberFollowsOnlyForFilesOfSeveralPages) {
  EXPECT_EQ(pageCaption("Scan_00001", 1, 0), "Scan_00001");
  // The index counts from 0 but is shown from 1.
  EXPECT_EQ(pageCaption("Scan_00001", 4, 0), "Scan_00001(1)");
  EXPECT_EQ(pageCaption("Scan_00001", 4, 3), "Scan_00001(4)");
}

}  // namespace
