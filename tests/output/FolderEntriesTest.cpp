/*
 * Checks the helpers that turn a folder into a list of page paths: folderEntryNames lists the
 * names, sortArray orders them and entryPath joins one to its folder. The order of a listing is
 * not relied on, so sorting is a step of its own.
 */
#include "output/FolderEntries.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDir.h"

namespace {

using Names = std::vector<std::string>;

// Names are compared byte by byte as unsigned values, so "p100" comes before "p9" because '1' is
// below '9'. Page numbers therefore sort in scan order only while they have the same number of
// digits: 100000 lands before 99999.
TEST(SortArray, PlainByteWiseOrderTable) {
  const struct {
    const char* name;
    Names input, sorted;
  } cases[] = {
      {"five-digit page names sort in scan order",
       {"Image_00010.jpg", "Image_00002.jpg", "Image_00001.jpg"},
       {"Image_00001.jpg", "Image_00002.jpg", "Image_00010.jpg"}},
      {"digits are not read as numbers", {"p10", "p9", "p100"}, {"p10", "p100", "p9"}},
      {"upper case before lower case", {"b", "a", "B", "A"}, {"A", "B", "a", "b"}},
      {"hidden names first", {"Image_00001.tif", ".DS_Store"}, {".DS_Store", "Image_00001.tif"}},
      {"six digits after 99999",
       {"Image_100000.jpg", "Image_99999.jpg"},
       {"Image_100000.jpg", "Image_99999.jpg"}},
      {"bytes above 127 after ASCII", {"\xc3\xa9t\xc3\xa9", "zz"}, {"zz", "\xc3\xa9t\xc3\xa9"}},
      {"a prefix first", {"Image_1x", "Image_1"}, {"Image_1", "Image_1x"}},
      {"duplicates kept", {"b", "a", "b"}, {"a", "b", "b"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Names input = c.input;
    EXPECT_EQ(sortArray(input), c.sorted);
    EXPECT_EQ(input, c.input);  // a new list; the given one is left alone
  }
}

// A subfolder is listed by name but not entered. A missing folder and a path to a plain file both
// give an empty list, so a caller cannot tell them from an empty folder.
TEST(FolderEntries, ListsEveryEntryIncludingHiddenOnes) {
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("Image_00001.jpg"), "a");
  fbtest::writeFile(dir.file(".hidden"), "b");
  fbtest::writeFile(dir.file("sub/inner.jpg"), "c");
  Names names = folderEntryNames(dir.str());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{".hidden", "Image_00001.jpg", "sub"}));
  EXPECT_TRUE(folderEntryNames(dir.file("missing")).empty());
  EXPECT_TRUE(folderEntryNames(dir.file("Image_00001.jpg")).empty());
}

TEST(FolderEntries, EntryPathWithOrWithoutTheTrailingSlash) {
  EXPECT_EQ(entryPath("/tmp/x/MultiImage/", "Image_00001.jpg"),
            "/tmp/x/MultiImage/Image_00001.jpg");
  EXPECT_EQ(entryPath("/tmp/x/MultiImage", "Image_00001.jpg"), "/tmp/x/MultiImage/Image_00001.jpg");
}

}  // namespace
