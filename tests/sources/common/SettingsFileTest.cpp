/*
 * Updates and reads the "Default" dictionary of property list files in a temporary folder. Updates
 * are checked by reading the file back, either as a dictionary or byte for byte when it must not
 * change. Problems are expected on the console, so captures are placed around the calls whose
 * messages matter. The source name passed to both functions opens those messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "sources/common/SettingsFile.h"
#include "support/TempDir.h"

using namespace fb::sourcekit;
using fb::plist::Dictionary;

namespace {
constexpr const char* kName = "Test Source";
}  // namespace

TEST(SettingsFile, ChangesKeepEveryOtherKey) {
  fbtest::TempDir dir;
  std::string path = dir.file("zvscan.plist");
  Dictionary original{
      {"Default",
       Dictionary{{"Language", 5}, {"PageCount", 3}, {"Custom", fb::plist::Data{1, 2, 3}}}},
      {"Other", Dictionary{{"Kept", "yes"}}},
      {"Version", 2.5}};
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, original));
  ASSERT_TRUE(updateDefaults(path, {{"Language", 2}, {"NewKey", true}}, kName));
  // Starts from a copy of the original, so comparing whole dictionaries also notices a lost or
  // altered key, in "Default" or beside it.
  Dictionary expected = original;
  (*expected["Default"].dictionary())["Language"] = 2;
  (*expected["Default"].dictionary())["NewKey"] = true;
  EXPECT_EQ(fb::plist::readDictionaryFile(path), expected);
}

TEST(SettingsFile, AMissingFileOrDefaultIsCreated) {
  fbtest::TempDir dir;
  std::string path = dir.file("zvscan.plist");
  ASSERT_TRUE(updateDefaults(path, {{"Language", 7}}, kName));
  EXPECT_EQ(fb::plist::readDictionaryFile(path),
            (Dictionary{{"Default", Dictionary{{"Language", 7}}}}));

  // Replaces the file with one that is readable but has no "Default", the second way the
  // dictionary can be absent.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, {{"Root", 1}}));
  ASSERT_TRUE(updateDefaults(path, {{"Language", 8}}, kName));
  EXPECT_EQ(fb::plist::readDictionaryFile(path),
            (Dictionary{{"Root", 1}, {"Default", Dictionary{{"Language", 8}}}}));
}

TEST(SettingsFile, UnusableFilesAreLeftAsTheyAre) {
  fbtest::TempDir dir;
  // The three cases fail at different depths: bytes that do not parse, a valid list whose root is
  // an array, and a dictionary whose "Default" is a string.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", "\x01\x02 definitely not a plist"},
      {"array root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
      {"default not a dictionary",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Default</key><string>x</string>"
       "</dict></plist>"},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(std::string(c.name) + ".plist");
    fbtest::writeFile(path, c.bytes);
    // A fresh capture for each case, so the count of one line below belongs to this case alone.
    fb::ConsoleCapture console;
    EXPECT_FALSE(updateDefaults(path, {{"Language", 1}}, kName)) << c.name;
    // Compares bytes, not parsed values, so even a rewrite with equal content would be noticed.
    EXPECT_EQ(fbtest::readFile(path), c.bytes) << c.name;
    EXPECT_EQ(console.lines().size(), 1u) << c.name;
    // The size check above does not stop the test, so the first line is read only if there is one.
    if (!console.lines().empty()) {
      // rfind with position 0 matches only at the very start, which makes this a prefix test.
      EXPECT_EQ(console.lines()[0].rfind("Test Source: ", 0), 0u) << "the source names itself";
    }
  }
  fb::ConsoleCapture console;
  // The parent folders do not exist, so here the writing fails, while a merely missing file is
  // created.
  EXPECT_FALSE(updateDefaults(dir.file("no/such/folder/zvscan.plist"), {{"Language", 1}}, kName));
  EXPECT_TRUE(console.contains("cannot write"));
  EXPECT_TRUE(console.contains("Test Source: "));
}

TEST(SettingsFile, DefaultsAreReadOrTheSourceSaysWhatItUsesInstead) {
  fbtest::TempDir dir;
  const std::string good = dir.file("good.plist");
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      good, {{"Default", Dictionary{{"Language", 3}}}, {"Other", 1}}));
  {
    // The block ends this capture before the second one starts, keeping the silent reads apart
    // from those that must report.
    fb::ConsoleCapture console;
    EXPECT_EQ(readDefaults(good, kName, "using the defaults"), (Dictionary{{"Language", 3}}));
    // nullopt tells the caller there are no settings, which differs from an empty dictionary.
    EXPECT_EQ(readDefaults(dir.file("missing.plist"), kName, "using the defaults"), std::nullopt);
    EXPECT_TRUE(console.lines().empty()) << "a missing file is no fault";
  }
  const std::string garbage = dir.file("garbage.plist");
  fbtest::writeFile(garbage, "\x01\x02 definitely not a plist");
  const std::string noDefault = dir.file("nodefault.plist");
  ASSERT_TRUE(fb::plist::writeDictionaryFile(noDefault, {{"Default", "x"}}));
  fb::ConsoleCapture console;
  EXPECT_EQ(readDefaults(garbage, kName, "using the defaults"), std::nullopt);
  // The third argument ends the message, so the caller words what happens instead, as the two
  // different endings below show.
  EXPECT_EQ(readDefaults(noDefault, kName, "the device's own settings are used"), std::nullopt);
  const std::vector<std::string> expected{
      "Test Source: settings file " + garbage + " is unreadable; using the defaults",
      "Test Source: settings file " + noDefault +
          " has no \"Default\"; the device's own settings are used",
  };
  // Comparing the whole list also fixes the order and rules out extra lines.
  EXPECT_EQ(console.lines(), expected);
  EXPECT_EQ(fbtest::readFile(garbage), "\x01\x02 definitely not a plist") << "left as it was";
}
