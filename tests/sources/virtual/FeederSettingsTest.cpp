/*
 * Checks how the virtual feeder's settings come out of a dictionary, through
 * settingsFromDefaults(), and out of a property list file, through loadFeederSettings(). Both
 * halves of the result count: the values held and the messages printed. A ConsoleCapture therefore
 * stands before the call wherever messages are checked. Most checks are tables whose rows name the
 * input, the value expected and whether a message is due.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/Console.h"
#include "sources/virtual/FeederSettings.h"
#include "support/TempDir.h"

using namespace fb::virtualfeeder;
using fb::plist::Dictionary;
using fb::plist::Value;

TEST(FeederSettings, EmptyDefaultsGiveTheDocumentedDefaults) {
  fb::ConsoleCapture console;
  FeederSettings s = settingsFromDefaults({});
  EXPECT_EQ(s.language, 0);
  EXPECT_EQ(s.pageCount, 3);
  EXPECT_EQ(s.pixelType, PixelType::Rgb);
  EXPECT_EQ(s.xResolution, 300.0);
  EXPECT_EQ(s.yResolution, 300.0);
  EXPECT_EQ(s.imageWidth, 2480);
  EXPECT_EQ(s.imageLength, 3508);
  EXPECT_EQ(s.rowsPerStrip, 256);
  EXPECT_EQ(s.rowPadding, 0);
  EXPECT_TRUE(s.imageFolder.empty());
  EXPECT_EQ(s.cancelPage, 0);
  EXPECT_EQ(s.failPage, 0);
  EXPECT_FALSE(s.zeroRowStrips);
  EXPECT_EQ(s.extraRows, 0);
  EXPECT_FALSE(s.refuseOpen || s.refuseEnable || s.refuseEnableUIOnly);
  EXPECT_FALSE(s.setupLanguage.has_value());
  EXPECT_FALSE(s.setupAnnouncesTransfer);
  EXPECT_EQ(s.setupCloseMessage, SetupClose::Ok);
  // An absent key is no error: the defaults apply without a message.
  EXPECT_TRUE(console.lines().empty());
}

TEST(FeederSettings, A4FollowsEachSidesResolution) {
  // A4 is 210 by 297 mm, and the pixels are rounded to the nearest: 210 / 25.4 * 300 is 2480.3,
  // giving 2480, and 297 / 25.4 * 300.5 is 3513.7, giving 3514.
  struct Case {
    double dpi;
    std::int64_t width, length;
  } cases[] = {
      {300, 2480, 3508}, {300.5, 2484, 3514}, {150, 1240, 1754}, {72, 595, 842}, {600, 4961, 7016}};
  for (const auto& c : cases) {
    EXPECT_EQ(a4Width(c.dpi), c.width) << c.dpi;
    EXPECT_EQ(a4Length(c.dpi), c.length) << c.dpi;
  }
  // The two resolutions differ so that a mix-up shows: the width follows X (150 gives 1240) and
  // the length follows Y (600 gives 7016). Y is passed as a string, which must work like a number.
  FeederSettings s = settingsFromDefaults({{"XResolution", 150.0}, {"YResolution", "600"}});
  EXPECT_EQ(s.imageWidth, 1240);
  EXPECT_EQ(s.imageLength, 7016);
  // A stated size wins over A4.
  s = settingsFromDefaults({{"XResolution", 150.0}, {"ImageWidth", 77}});
  EXPECT_EQ(s.imageWidth, 77);
  // The length still comes from the default Y resolution of 300; neither the stated width nor the
  // X resolution changes it.
  EXPECT_EQ(s.imageLength, 3508);
}

// Each case: one key's stored value, what the settings hold then, and whether it was refused.
TEST(FeederSettings, ValuesAreReadLenientlyAndAbsurdOnesRefused) {
  using Check = std::function<bool(const FeederSettings&)>;
  // Rows sit on both sides of a limit where there is one: an ImageWidth of 300000 is kept and
  // 300001 refused. Numbers are cut, not rounded, so 7.9 gives 7, and "12abc" gives its leading
  // 12, while "abc" has no number and is refused. Zero is valid for PageCount and RowsPerStrip but
  // not for ImageWidth or XResolution. Words can be case-sensitive: "req" is taken, "REQ" refused.
  struct Case {
    const char* key;
    Value value;
    // For a refused value this checks that the default is still in place, such as 3 for PageCount,
    // and not a value clamped to the nearest limit.
    Check holds;
    bool refused;
  } cases[] = {
      {"PageCount", "7", [](auto& s) { return s.pageCount == 7; }, false},
      {"PageCount", 7.9, [](auto& s) { return s.pageCount == 7; }, false},
      {"PageCount", "12abc", [](auto& s) { return s.pageCount == 12; }, false},
      {"PageCount", 0, [](auto& s) { return s.pageCount == 0; }, false},
      {"PageCount", "abc", [](auto& s) { return s.pageCount == 3; }, true},
      {"PageCount", -1, [](auto& s) { return s.pageCount == 3; }, true},
      {"PageCount", 70000, [](auto& s) { return s.pageCount == 3; }, true},
      {"PageCount", fb::plist::Data{1, 2}, [](auto& s) { return s.pageCount == 3; }, true},
      {"PixelType", "0", [](auto& s) { return s.pixelType == PixelType::BlackWhite; }, false},
      {"PixelType", 1, [](auto& s) { return s.pixelType == PixelType::Gray; }, false},
      {"PixelType", 3, [](auto& s) { return s.pixelType == PixelType::Rgb; }, true},
      {"PixelType", -1, [](auto& s) { return s.pixelType == PixelType::Rgb; }, true},
      {"ImageWidth", 300000, [](auto& s) { return s.imageWidth == 300000; }, false},
      {"ImageWidth", 300001, [](auto& s) { return s.imageWidth == 2480; }, true},
      {"ImageWidth", 0, [](auto& s) { return s.imageWidth == 2480; }, true},
      {"ImageLength", -5, [](auto& s) { return s.imageLength == 3508; }, true},
      {"ImageLength", "99", [](auto& s) { return s.imageLength == 99; }, false},
      {"RowsPerStrip", 0, [](auto& s) { return s.rowsPerStrip == 0; }, false},
      {"RowsPerStrip", -1, [](auto& s) { return s.rowsPerStrip == 256; }, true},
      {"RowPadding", 3, [](auto& s) { return s.rowPadding == 3; }, false},
      {"RowPadding", 70000, [](auto& s) { return s.rowPadding == 0; }, true},
      {"XResolution", "300.5", [](auto& s) { return s.xResolution == 300.5; }, false},
      {"XResolution", 0.0, [](auto& s) { return s.xResolution == 300; }, true},
      {"XResolution", 1e9, [](auto& s) { return s.xResolution == 300; }, true},
      {"YResolution", "abc", [](auto& s) { return s.yResolution == 300; }, true},
      {"YResolution", 75, [](auto& s) { return s.yResolution == 75 && s.imageLength == 877; },
       false},
      {"ImageFolder", "/some/folder", [](auto& s) { return s.imageFolder == "/some/folder"; },
       false},
      {"ImageFolder", 5, [](auto& s) { return s.imageFolder.empty(); }, true},
      {"CancelPage", 2, [](auto& s) { return s.cancelPage == 2; }, false},
      {"FailAfterRows", -3, [](auto& s) { return s.failAfterRows == 0; }, true},
      {"ExtraRows", "7", [](auto& s) { return s.extraRows == 7; }, false},
      {"ExtraRows", 400000, [](auto& s) { return s.extraRows == 0; }, true},
      {"StripDelayMs", "250", [](auto& s) { return s.stripDelayMs == 250; }, false},
      {"StripDelayMs", -5, [](auto& s) { return s.stripDelayMs == 0; }, true},
      {"StripDelayMs", 60001, [](auto& s) { return s.stripDelayMs == 0; }, true},
      {"ZeroRowStrips", true, [](auto& s) { return s.zeroRowStrips; }, false},
      {"ZeroRowStrips", 1, [](auto& s) { return s.zeroRowStrips; }, false},
      {"ZeroRowStrips", "yes", [](auto& s) { return s.zeroRowStrips; }, false},
      {"ZeroRowStrips", "maybe", [](auto& s) { return !s.zeroRowStrips; }, true},
      {"RefuseOpen", "true", [](auto& s) { return s.refuseOpen; }, false},
      {"RefuseEnable", true, [](auto& s) { return s.refuseEnable; }, false},
      {"RefuseEnableUIOnly", 1, [](auto& s) { return s.refuseEnableUIOnly; }, false},
      {"Language", 99, [](auto& s) { return s.language == 99; }, false},
      {"Language", "abc", [](auto& s) { return s.language == 0; }, true},
      {"SetupLanguage", "5", [](auto& s) { return s.setupLanguage == 5; }, false},
      {"SetupLanguage", "x", [](auto& s) { return !s.setupLanguage; }, true},
      {"SetupAnnouncesTransfer", true, [](auto& s) { return s.setupAnnouncesTransfer; }, false},
      {"SetupCloseMessage", "req",
       [](auto& s) { return s.setupCloseMessage == SetupClose::Request; }, false},
      {"SetupCloseMessage", "ok", [](auto& s) { return s.setupCloseMessage == SetupClose::Ok; },
       false},
      {"SetupCloseMessage", "REQ", [](auto& s) { return s.setupCloseMessage == SetupClose::Ok; },
       true},
      {"SetupCloseMessage", 5, [](auto& s) { return s.setupCloseMessage == SetupClose::Ok; }, true},
  };
  for (const auto& c : cases) {
    // A new capture for each row, so that the count below covers this row's call alone.
    fb::ConsoleCapture console;
    // Just one key is set and the rest stay at their defaults, so a message can only be about that
    // key.
    FeederSettings s = settingsFromDefaults({{c.key, c.value}});
    EXPECT_TRUE(c.holds(s)) << c.key;
    if (c.refused) {
      // Exactly one message, naming the key. ASSERT ends the test on a wrong count, because the
      // next line reads lines()[0].
      ASSERT_EQ(console.lines().size(), 1u) << c.key;
      EXPECT_TRUE(console.contains(c.key)) << console.lines()[0];
    } else {
      // The text after the check is evaluated only when the check fails, and then there is at
      // least one line, so lines()[0] exists.
      EXPECT_TRUE(console.lines().empty()) << c.key << ": " << console.lines()[0];
    }
  }
}

TEST(FeederSettings, FileProblemsFallBackToDefaultsWithAMessage) {
  fbtest::TempDir dir;
  // 3 is the built-in page count and 9 appears only in the good file, so the number tells which
  // source was used. A missing file is an ordinary state and stays silent; one that is there but
  // cannot be parsed, or has no dictionary under "Default", is reported.
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no file
    bool message;
    std::int64_t pageCount;
  } cases[] = {
      {"missing", nullptr, false, 3},
      {"garbage", "not a property list", true, 3},
      {"noDefault",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Other</key><integer>1</integer>"
       "</dict></plist>",
       true, 3},
      {"defaultNotADictionary",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Default</key><integer>1"
       "</integer></dict></plist>",
       true, 3},
      {"good",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Default</key><dict><key>"
       "PageCount</key><integer>9</integer></dict></dict></plist>",
       false, 9},
  };
  for (const auto& c : cases) {
    // Each case has a file name of its own in the shared directory, so the missing one does not
    // find a file left by another case.
    std::string path = dir.file(std::string(c.name) + ".plist");
    if (c.bytes) fbtest::writeFile(path, c.bytes);
    // The capture starts after the file is written, so it covers the loading alone.
    fb::ConsoleCapture console;
    FeederSettings s = loadFeederSettings(path);
    EXPECT_EQ(s.pageCount, c.pageCount) << c.name;
    // Only whether something was printed is compared, not how many lines or their wording.
    EXPECT_EQ(!console.lines().empty(), c.message) << c.name;
  }
}
