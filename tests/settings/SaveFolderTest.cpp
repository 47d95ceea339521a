/*
 * Runs the path helpers and the save-folder functions over tables of literal texts, comparing
 * exact strings, then lets createSaveFolder work inside a real temporary directory. Each
 * parameterised suite pairs a case struct with a fixture of that parameter type, and its
 * instantiation feeds the test one row at a time. The text tests touch no file. The folder tests
 * start capturing the console before the call, because the line it prints, or its silence, is part
 * of the expected result.
 */
#include "settings/SaveFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Console.h"
#include "settings/PathText.h"
#include "support/TempDir.h"

namespace {

struct ComponentCase {
  const char* path;
  const char* last;
  const char* parent;
};

class PathComponents : public testing::TestWithParam<ComponentCase> {};

TEST_P(PathComponents, LastAndParent) {
  const ComponentCase& c = GetParam();
  EXPECT_EQ(pathtext::lastPathComponent(c.path), c.last) << c.path;
  EXPECT_EQ(pathtext::deletingLastPathComponent(c.path), c.parent) << c.path;
}

// A trailing slash is dropped before the split, so "/a/b/" gives "b" under "/a". The root is both
// its own last component and its own parent, a bare name has an empty parent and not ".", and "~"
// counts as an ordinary component.
INSTANTIATE_TEST_SUITE_P(Cases, PathComponents,
                         testing::Values(ComponentCase{"/a/b/Scan", "Scan", "/a/b"},
                                         ComponentCase{"/a/b/", "b", "/a"},
                                         ComponentCase{"/Scan", "Scan", "/"},
                                         ComponentCase{"/", "/", "/"},
                                         ComponentCase{"Batch", "Batch", ""},
                                         ComponentCase{"", "", ""}, ComponentCase{"a/b", "b", "a"},
                                         ComponentCase{"~/Scans/Batch", "Batch", "~/Scans"}));

// One slash ends up between the parts whether or not the base already has one. An empty base adds
// none, so "Documents" stays relative instead of turning into "/Documents".
TEST(PathText, AppendingComponent) {
  EXPECT_EQ(pathtext::appendingPathComponent("/home/alice", "Documents"), "/home/alice/Documents");
  EXPECT_EQ(pathtext::appendingPathComponent("/home/alice/", "Documents"), "/home/alice/Documents");
  EXPECT_EQ(pathtext::appendingPathComponent("/", "Documents"), "/Documents");
  EXPECT_EQ(pathtext::appendingPathComponent("", "Documents"), "Documents");
}

struct SplitCase {
  const char* text;
  const char* baseName;
  const char* folder;
  // True when the text ends in a slash; the base name is then the default "Image" and not a part
  // of the text.
  bool namesFolder;
};

class SplitAtScanStart : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtScanStart, FolderAndBaseName) {
  const SplitCase& c = GetParam();
  savefolder::Split s = savefolder::splitAtScanStart(c.text);
  EXPECT_EQ(s.saveImageName, c.baseName) << c.text;
  EXPECT_EQ(s.createFolerprofileFolderName, c.folder) << c.text;
  EXPECT_EQ(s.namesFolder, c.namesFolder) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitAtScanStart,
    testing::Values(
        // A folder text keeps its slash; the first file is then ".../Scans//Image_00001".
        SplitCase{"/Users/alice/Scans/", "Image", "/Users/alice/Scans/", true},
        SplitCase{"/Users/alice/Scans/Batch", "Batch", "/Users/alice/Scans", false},
        SplitCase{"Batch", "Batch", "", false},
        // The split expands nothing; Scan makes the text absolute before it (below).
        SplitCase{"~/Scans/Batch", "Batch", "~/Scans", false}, SplitCase{"/", "Image", "/", true}));

// The text is what the field held before the user picks another folder, and baseName is the part
// that must carry over.
struct BaseNameCase {
  const char* text;
  const char* baseName;
};

class FolderChoice : public testing::TestWithParam<BaseNameCase> {};

TEST_P(FolderChoice, BaseNameSurvivesTheNewFolder) {
  const BaseNameCase& c = GetParam();
  std::string base = savefolder::baseNameForFolderChoice(c.text);
  EXPECT_EQ(base, c.baseName) << c.text;
  // Joins the kept name to the new folder: ".../Scans/Batch" yields "Batch", then
  // "/Volumes/Share/Batch". An empty name still leaves the slash, giving "/Volumes/Share/", which
  // by the split rule above names a folder.
  EXPECT_EQ(savefolder::joinAfterFolderChoice("/Volumes/Share", base),
            std::string("/Volumes/Share/") + c.baseName);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderChoice,
                         testing::Values(BaseNameCase{"/Users/alice/Scans/Batch", "Batch"},
                                         BaseNameCase{"/Users/alice/Scans/", "Image"},
                                         BaseNameCase{"/Users/a/Invoice", "Invoice"},
                                         // An empty field names a folder only.
                                         BaseNameCase{"", ""}));

TEST(SaveFolder, ATextThatIsNotAbsoluteIsTakenUnderTheHomeFolder) {
  const struct {
    const char* text;
    const char* absolute;
  } cases[] = {
      {"/Users/alice/Scans/Batch", "/Users/alice/Scans/Batch"},
      {"~/Scans/Batch", "/home/alice/Scans/Batch"},
      {"~/", "/home/alice/"},
      {"~", "/home/alice/"},
      {"Batch", "/home/alice/Batch"},
      {"Scans/Batch", "/home/alice/Scans/Batch"},
      {"Scans/", "/home/alice/Scans/"},
      // Only "~/" names the home folder; "~bob" is a relative name like any other.
      {"~bob/Batch", "/home/alice/~bob/Batch"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(savefolder::absoluteSaveFolderText(c.text, "/home/alice"), c.absolute) << c.text;
    // The home folder may come with or without its slash and the result must not change, so
    // "Batch" never becomes "/home/alice//Batch". An empty text stays empty and does not turn into
    // the home folder.
    EXPECT_EQ(savefolder::absoluteSaveFolderText(c.text, "/home/alice/"), c.absolute) << c.text;
  }
}

// The default has no trailing slash, so splitting it gives the folder ".../Documents" and the base
// name "Image".
TEST(SaveFolder, StartUpDefaultIsImageInDocuments) {
  EXPECT_EQ(savefolder::defaultSaveFolderText("/home/alice"), "/home/alice/Documents/Image");
  EXPECT_EQ(savefolder::defaultSaveFolderText("/home/alice/"), "/home/alice/Documents/Image");
}

// The stored text ends in a base name even when the field named only a folder; the appended
// "Image" is the same name the split falls back to. An empty text is stored as empty.
TEST(SaveFolder, StoredFormAppendsImageAfterATrailingSlash) {
  EXPECT_EQ(savefolder::savePathForProfile("/Users/alice/Scans/"), "/Users/alice/Scans/Image");
  EXPECT_EQ(savefolder::savePathForProfile("/Users/alice/Scans/Batch"), "/Users/alice/Scans/Batch");
  EXPECT_EQ(savefolder::savePathForProfile(""), "");
}

TEST(SaveFolder, CreatesAMissingFolderWithItsParents) {
  fbtest::TempDir tmp;
  std::string folder = tmp.str() + "/a/b/Scans/";
  fb::ConsoleCapture console;
  EXPECT_TRUE(savefolder::createSaveFolder(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(console.lines(), std::vector<std::string>{"Success!"});
}

// True here means that something already exists at the path, not that it is a folder: the plain
// file is accepted and stays a file.
TEST(SaveFolder, LeavesAnExistingEntryAloneAndSaysNothing) {
  fbtest::TempDir tmp;
  std::string file = tmp.file("taken");
  fbtest::writeFile(file, "x");
  fb::ConsoleCapture console;
  EXPECT_TRUE(savefolder::createSaveFolder(file));
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_TRUE(console.lines().empty());
}

TEST(SaveFolder, ReportsAFailureOnTheConsole) {
  fbtest::TempDir tmp;
  std::string file = tmp.file("plain");
  fbtest::writeFile(file, "x");
  fb::ConsoleCapture console;
  // A parent that is a file cannot hold a folder.
  EXPECT_FALSE(savefolder::createSaveFolder(file + "/Scans/"));
  // Stops the test unless there is exactly one line, since the next check reads element 0.
  ASSERT_EQ(console.lines().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the rest of the message open.
  EXPECT_EQ(console.lines()[0].rfind("Error! ", 0), 0u) << console.lines()[0];
}

}  // namespace
