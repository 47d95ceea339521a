/*
 * Inspects the built plug-in bundle on disk without loading it. The names and version come from
 * its Info.plist, which also leads to the binary whose ELF header is checked. Settings and
 * resource files are compared with those in the source tree, so a build that forgets to copy a
 * changed file fails here.
 */
#include <gtest/gtest.h>

#include <elf.h>
#include <filesystem>

#include "platform/foundation/PropertyList.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Both locations are supplied by the build as macros.
const fs::path kBundle = FB_TEST_VIRTUAL_BUNDLE;
const fs::path kSources = fs::path(FB_TEST_SOURCE_TREE) / "sources" / "virtual";
}  // namespace

TEST(PluginBundle, TheBundleHasItsInfoPlistPluginAndSettings) {
  EXPECT_EQ(kBundle.filename(), "Zelvora Virtual Feeder.ds");
  auto info = fb::plist::readDictionaryFile((kBundle / "Versions/A/Resources/Info.plist").string());
  ASSERT_TRUE(info);
  EXPECT_EQ(fb::plist::stringFor(*info, "ProductName"), "Zelvora Virtual Feeder");
  EXPECT_EQ(fb::plist::stringFor(*info, "Manufacturer"), "Zelvora");
  EXPECT_TRUE(fb::plist::stringFor(*info, "CFBundleIdentifier"));
  EXPECT_EQ(fb::plist::stringFor(*info, "CFBundleShortVersionString"), "1.00");
  auto executable = fb::plist::stringFor(*info, "CFBundleExecutable");
  ASSERT_TRUE(executable);
  // The path is built from the name in Info.plist, so a mismatch between that entry and the real
  // file name fails as well.
  std::string binary = fbtest::readFile((kBundle / "Versions/A" / *executable).string());
  // Must hold before the cast below, which reads a full header from the start of the data.
  ASSERT_GT(binary.size(), sizeof(Elf64_Ehdr));
  EXPECT_EQ(binary.compare(0, 4, ELFMAG), 0);
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(binary.data());
  EXPECT_EQ(header->e_type, ET_DYN) << "a shared object";

  // The default settings are the shipped ones (a program run from the build tree may have
  // written its language into them since).
  auto settings = fb::plist::readDictionaryFile((kBundle / "Versions/A/zvscan.plist").string());
  auto shipped = fb::plist::readDictionaryFile((kSources / "zvscan.plist").string());
  ASSERT_TRUE(settings && shipped);
  const auto* defaults = fb::plist::dictionaryFor(*settings, "Default");
  const auto* shippedDefaults = fb::plist::dictionaryFor(*shipped, "Default");
  ASSERT_TRUE(defaults && shippedDefaults);
  // Takes its dictionary by value, so the erase leaves the loaded settings as they were.
  auto withoutLanguage = [](fb::plist::Dictionary d) {
    d.erase("Language");
    return d;
  };
  EXPECT_EQ(withoutLanguage(*defaults), withoutLanguage(*shippedDefaults));
  // The fixed values are checked on the shipped file, where Language has not been altered by a
  // run.
  EXPECT_EQ(fb::plist::integerFor(*shippedDefaults, "Language"), 0);
  EXPECT_EQ(fb::plist::integerFor(*shippedDefaults, "PageCount"), 3);
  EXPECT_EQ(fb::plist::integerFor(*shippedDefaults, "PixelType"), 2);
  EXPECT_EQ(fb::plist::integerFor(*shippedDefaults, "RowsPerStrip"), 256);
}

TEST(PluginBundle, EveryLanguageTableIsCopiedIntoTheBundle) {
  const fs::path resources = kSources / "Resources";
  int tables = 0;
  // Walks the source side, so each file found there must have an equal copy at the same relative
  // path in the bundle.
  for (const auto& entry : fs::recursive_directory_iterator(resources)) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = fs::relative(entry.path(), resources);
    fs::path copied = kBundle / "Versions/A/Resources" / relative;
    ASSERT_TRUE(fs::exists(copied)) << relative;
    EXPECT_EQ(fbtest::readFile(copied.string()), fbtest::readFile(entry.path().string()))
        << relative;
    // Adds one for a string table; other files are compared too but do not count.
    tables += relative.filename() == "Localizable.strings";
  }
  // Without this an empty resource folder would pass.
  EXPECT_GT(tables, 0);
}
