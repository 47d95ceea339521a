/*
 * Checks how a bundle folder is derived from an executable's path and how a Bundle builds its
 * paths and reads values from Info.plist. The path function is tested on plain strings, and the
 * Bundle tests write small property lists into a temporary folder. The last test applies the
 * lookup to the running test program, which isn't in a bundle.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "support/TempDir.h"

namespace {

using fb::Bundle;
using fb::bundlePathForExecutable;

// A match needs a bundle folder, then Contents, then MACOS, then a non-empty file name; the result
// is the part before /Contents. Relative paths and spaces are kept as they are.
TEST(Bundle, BundleOfAnExecutable) {
  struct {
    const char* exe;
    std::optional<std::string> bundle;
  } cases[] = {
      {"/opt/FeederBench.app/Contents/MACOS/feederbench", "/opt/FeederBench.app"},
      {"/a b/X.app/Contents/MACOS/cli", "/a b/X.app"},
      {"rel/X.app/Contents/MACOS/cli", "rel/X.app"},
      {"/usr/bin/feederbench", std::nullopt},
      {"/opt/X.app/Contents/MacOS/cli", std::nullopt},  // the folder name is exact
      {"/opt/X.app/Other/MACOS/cli", std::nullopt},
      {"/opt/X.app/Contents/MACOS/", std::nullopt},
      {"Contents/MACOS/cli", std::nullopt},  // no bundle folder above
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bundlePathForExecutable(c.exe), c.bundle) << c.exe;
}

TEST(Bundle, FoldersAndInfoValues) {
  fbtest::TempDir dir;
  std::string path = dir.file("FeederBench.app");
  fbtest::writeFile(path + "/Contents/Info.plist",
                    R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><string>1.0.0</string>
<key>CFBundleVersion</key><integer>42</integer>
</dict></plist>)");
  Bundle b(path);
  // Only Info.plist was written, so these paths are composed from the bundle path without the
  // folders having to exist.
  EXPECT_EQ(b.resourcesPath(), path + "/Contents/Resources");
  EXPECT_EQ(b.executableFolder(), path + "/Contents/MACOS");
  EXPECT_EQ(b.pathForResource("de.lproj"), path + "/Contents/Resources/de.lproj");
  EXPECT_EQ(b.shortVersionString(), "1.0.0");
  ASSERT_TRUE(b.infoValue("CFBundleVersion"));
  // The plist type is kept: an integer element is read back as an integer.
  EXPECT_EQ(b.infoValue("CFBundleVersion")->integer(), 42);
  EXPECT_FALSE(b.infoValue("Missing"));
}

// A missing file, an unreadable list and a version of the wrong type all give an empty version
// text, so callers needn't tell them apart.
TEST(Bundle, MissingOrBadInfoPlist) {
  fbtest::TempDir dir;
  Bundle none(dir.file("None.app"));
  EXPECT_FALSE(none.infoDictionary());
  EXPECT_EQ(none.shortVersionString(), "");

  std::string path = dir.file("Bad.app");
  fbtest::writeFile(path + "/Contents/Info.plist", "<<< not a property list");
  EXPECT_EQ(Bundle(path).shortVersionString(), "");

  std::string number = dir.file("Number.app");
  fbtest::writeFile(number + "/Contents/Info.plist",
                    R"(<?xml version="1.0"?><plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><integer>3</integer></dict></plist>)");
  EXPECT_EQ(Bundle(number).shortVersionString(), "") << "a version that is not a text";
}

TEST(Bundle, RunningExecutable) {
  auto exe = fb::runningExecutablePath();
  ASSERT_TRUE(exe);
  // Depends on the name of the test program, so renaming its build target needs a change here.
  EXPECT_TRUE(exe->ends_with("/bundle_test")) << *exe;
  EXPECT_FALSE(Bundle::main()) << "the test does not run from a bundle";
}

}  // namespace
