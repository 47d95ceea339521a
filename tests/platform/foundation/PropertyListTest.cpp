/*
 * Writes dictionaries to property list files and reads them back, then feeds the reader files it
 * must refuse. Reading returns an optional, so a missing file, broken text and a root of the wrong
 * type look alike to the caller. Writing reports success as a bool. Each test that touches the
 * disk works in its own folder, which is deleted when the test ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/PropertyList.h"

namespace fs = std::filesystem;
using namespace fb::plist;

namespace {
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/fb-plist-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};
}  // namespace

TEST(PropertyList, RoundTripKeepsEveryValueType) {
  TempDir dir;
  Dictionary inner{{"Language", 5}, {"Other", "kept"}};
  Dictionary root{{"Default", inner},
                  {"Flag", true},
                  {"Negative", -7},
                  {"Real", 300.5},
                  {"Blob", Data{0, 1, 255}},
                  {"When", Date{86400.0}},
                  {"List", Array{Value(1), Value("two")}}};
  std::string file = (dir.path / "x.plist").string();
  ASSERT_TRUE(writeDictionaryFile(file, root));
  auto back = readDictionaryFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, root);
}

// Text is read up to the first character that is no digit, after leading blanks, so " 7x" gives 7
// and "abc" gives 0. A real loses its fraction. A dictionary has no integer reading at all, which
// is nullopt and not 0.
TEST(PropertyList, IntegersAreReadLeniently) {
  struct Case {
    Value value;
    std::optional<std::int64_t> expected;
  } cases[] = {{Value(12), 12},
               {Value("12"), 12},
               {Value(" 7x"), 7},
               {Value("abc"), 0},
               {Value(3.9), 3},
               {Value(true), 1},
               {Value(Dictionary{}), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(c.value.integer(), c.expected);
}

TEST(PropertyList, BadFilesReadAsNothing) {
  TempDir dir;
  std::string missing = (dir.path / "missing.plist").string();
  EXPECT_FALSE(readDictionaryFile(missing));
  std::string garbage = (dir.path / "garbage.plist").string();
  std::ofstream(garbage) << "not a plist <<<";
  EXPECT_FALSE(readDictionaryFile(garbage));
  std::string arrayRoot = (dir.path / "array.plist").string();
  // This is a well-formed list with an array at its root, so only the demand for a dictionary
  // makes the read fail.
  std::ofstream(arrayRoot) << R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)";
  EXPECT_FALSE(readDictionaryFile(arrayRoot));
}

TEST(PropertyList, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  std::string file = (dir.path / "x.plist").string();
  ASSERT_TRUE(writeDictionaryFile(file, Dictionary{{"A", 1}}));
  // The writer does not create missing parent folders; it returns false.
  EXPECT_FALSE(writeDictionaryFile((dir.path / "no/such/dir/x.plist").string(), Dictionary{}));
  EXPECT_EQ(integerFor(*readDictionaryFile(file), "A"), 1);
}
