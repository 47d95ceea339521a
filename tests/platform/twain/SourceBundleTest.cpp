/*
 * Checks how a sources folder is searched for plugin bundles: the folder name's extension, the
 * executable name taken from Info.plist, and the scan that combines them. The scan test builds a
 * real folder tree in a temporary directory, with usable bundles next to ones that each fail in
 * one way. It then compares both result lists, the bundles kept and the problems reported.
 */
#include "platform/twain/SourceBundle.h"

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "support/TempDir.h"

namespace {

using fb::dsm::executableNameProblem;
using fb::dsm::hasSourceExtension;
using fb::dsm::scanSourcesFolder;

// The extension needs a name in front of it, so ".ds" alone is refused.
TEST(SourceBundle, ExtensionIsDsInAnyCase) {
  struct Case {
    const char* name;
    bool accepted;
  };
  for (const Case& c : {Case{"Scanner.ds", true}, Case{"Scanner.DS", true},
                        Case{"Scanner.Ds", true}, Case{"a.dS", true}, Case{"Scanner.dsx", false},
                        Case{"Scanner.d", false}, Case{"Scanner", false}, Case{".ds", false},
                        Case{"ds", false}, Case{"Scanner_ds", false}, Case{"", false}})
    EXPECT_EQ(hasSourceExtension(c.name), c.accepted) << c.name;
}

// An empty result means the name is acceptable; otherwise the text says what is wrong. Two dots
// are refused as a whole name or a path step but allowed inside a name, as in "a..b".
TEST(SourceBundle, ExecutableMustBeAPlainNameInsideTheBundle) {
  for (const char* good : {"Plugin", "libsource.so", "Zelvora Virtual Feeder", "a..b"})
    EXPECT_EQ(executableNameProblem(good), "") << good;
  for (const char* bad :
       {"", ".", "..", "../Other.ds/Versions/A/x", "/usr/lib/libc.so.6", "sub/plugin"})
    EXPECT_NE(executableNameProblem(bad), "") << bad;
  // The explicit length keeps the embedded null in the view. Built from the bare literal, it would
  // end at "ab", which is a plain name.
  EXPECT_NE(executableNameProblem(std::string_view("ab\0c", 4)), "");
}

// Creates the folders down to Resources and writes the Info.plist there. A failed ASSERT_TRUE
// leaves only this helper, not the test that called it.
void writeInfo(const std::string& bundle, fb::plist::Dictionary info) {
  std::filesystem::create_directories(bundle + "/Versions/A/Resources");
  ASSERT_TRUE(fb::plist::writeDictionaryFile(bundle + "/Versions/A/Resources/Info.plist", info));
}

TEST(SourceBundle, ScanKeepsUsableBundlesInNameOrderAndSaysWhyOthersAreLeftOut) {
  fbtest::TempDir dir;
  const std::string root = dir.str();
  for (const char* name : {"b.ds", "A.DS", "C.ds"}) {
    writeInfo(root + "/" + name, {{"CFBundleExecutable", "Plugin"}});
    fbtest::writeFile(root + "/" + name + "/Versions/A/Plugin", "binary");
  }
  writeInfo(root + "/NoExecutableKey.ds", {{"ProductName", "X"}});
  // This path leads to a binary that does exist, in b.ds, so the refusal has to come from the form
  // of the name and not from a missing file.
  writeInfo(root + "/PathExecutable.ds", {{"CFBundleExecutable", "../../b.ds/Versions/A/Plugin"}});
  writeInfo(root + "/MissingBinary.ds", {{"CFBundleExecutable", "Plugin"}});
  writeInfo(root + "/DirectoryBinary.ds", {{"CFBundleExecutable", "Plugin"}});
  // The executable's path exists here but is a directory, so a bare existence check would not be
  // enough.
  std::filesystem::create_directories(root + "/DirectoryBinary.ds/Versions/A/Plugin");
  fbtest::writeFile(root + "/Corrupt.ds/Versions/A/Resources/Info.plist", "<plist><dict>");
  std::filesystem::create_directories(root + "/Empty.ds");
  fbtest::writeFile(root + "/File.ds", "not a folder");
  // A name without the .ds extension is passed over silently: it appears in neither list below.
  writeInfo(root + "/Other.dsx", {{"CFBundleExecutable", "Plugin"}});

  fb::dsm::BundleScan scan = scanSourcesFolder(root);

  std::vector<std::string> names;
  for (const auto& b : scan.bundles) {
    names.push_back(b.folderName);
    EXPECT_EQ(b.bundlePath, root + "/" + b.folderName);
    EXPECT_EQ(b.executablePath, b.bundlePath + "/Versions/A/Plugin");
  }
  // The order is by character code, so the capitals "A.DS" and "C.ds" come before "b.ds".
  EXPECT_EQ(names, (std::vector<std::string>{"A.DS", "C.ds", "b.ds"}));

  std::vector<std::string> skipped = {
      "Corrupt.ds",       "DirectoryBinary.ds", "Empty.ds",         "File.ds",
      "MissingBinary.ds", "NoExecutableKey.ds", "PathExecutable.ds"};
  // Stops the test on a mismatch, because the loop indexes problems by the length of skipped. The
  // problems are expected in name order too.
  ASSERT_EQ(scan.problems.size(), skipped.size());
  for (std::size_t i = 0; i < skipped.size(); ++i)
    EXPECT_NE(scan.problems[i].find("\"" + skipped[i] + "\""), std::string::npos)
        << scan.problems[i];
}

TEST(SourceBundle, AMissingFolderHasNoBundlesAndNoComplaints) {
  fbtest::TempDir dir;
  fb::dsm::BundleScan scan = scanSourcesFolder(dir.file("absent"));
  EXPECT_TRUE(scan.bundles.empty());
  EXPECT_TRUE(scan.problems.empty());
}

}  // namespace
