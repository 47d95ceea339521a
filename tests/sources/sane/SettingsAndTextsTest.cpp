// The bridge's settings file, paper sizes, status mapping and its own texts.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Console.h"
#include "sources/sane/BridgeSettings.h"
#include "sources/sane/BridgeTexts.h"
#include "sources/sane/DeviceProblem.h"
#include "sources/sane/PaperSize.h"
#include "support/TempDir.h"

using namespace fb::sanebridge;
using fb::plist::Dictionary;
using fb::plist::Value;

// The values are picked to differ from what an empty dictionary gives, for example a PageLimit of
// 3 against 0 and a close message of "req" against Ok, so a key that is not read shows up as a
// wrong field.
TEST(BridgeSettings, ReadsEveryKey) {
  fb::ConsoleCapture console;
  BridgeSettings s =
      settingsFromDefaults(Dictionary{{"Device", "test:1"},
                                      {"Source", "Automatic Document Feeder"},
                                      {"Mode", "Gray"},
                                      {"Depth", 1},
                                      {"Resolution", "300"},
                                      {"PaperSize", "Legal"},
                                      {"Language", 5},
                                      {"DeviceOptions", Dictionary{{"test-picture", "Grid"}}},
                                      {"PageLimit", 3},
                                      {"ReadTimeout", 7},
                                      {"SetupLanguage", 9},
                                      {"SetupCloseMessage", "req"},
                                      {"SetupAnnouncesTransfer", true}});
  EXPECT_EQ(s.device, "test:1");
  EXPECT_EQ(s.source, "Automatic Document Feeder");
  EXPECT_EQ(s.mode, "Gray");
  EXPECT_EQ(s.depth, 1);
  // The dictionary holds the text "300", so a resolution written as a string is converted to a
  // number; "many" in the refusal test is the text that cannot be.
  EXPECT_EQ(s.resolution, 300.0);
  EXPECT_EQ(s.paperSize, PaperSize::Legal);
  EXPECT_EQ(s.language, 5);
  EXPECT_EQ(s.deviceOptions, (Dictionary{{"test-picture", "Grid"}}));
  EXPECT_EQ(s.pageLimit, 3);
  EXPECT_EQ(s.readTimeoutSeconds, 7);
  EXPECT_EQ(s.setupLanguage, 9);
  EXPECT_EQ(s.setupCloseMessage, SetupClose::Request);
  EXPECT_TRUE(s.setupAnnouncesTransfer);
  // Accepted values must leave the console silent. GoogleTest evaluates the streamed part on
  // failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

// Depth, resolution and paper size stay empty optionals instead of becoming 0, so that "not set"
// can be told apart from a chosen value.
TEST(BridgeSettings, MissingKeysLeaveTheDeviceAsItIs) {
  BridgeSettings s = settingsFromDefaults({});
  EXPECT_TRUE(s.device.empty());
  EXPECT_TRUE(s.source.empty());
  EXPECT_TRUE(s.mode.empty());
  EXPECT_FALSE(s.depth);
  EXPECT_FALSE(s.resolution);
  EXPECT_FALSE(s.paperSize);
  EXPECT_EQ(s.pageLimit, 0);
  // Compared with the constant, so a changed default needs no edit here.
  EXPECT_EQ(s.readTimeoutSeconds, kDefaultReadTimeoutSeconds);
  EXPECT_EQ(s.setupCloseMessage, SetupClose::Ok);
}

// Wrong types, numbers outside the range and unknown names are refused alike: the field keeps its
// default, the console names the key, and the rest of the dictionary still counts.
TEST(BridgeSettings, BadValuesAreRefusedOneByOne) {
  struct Case {
    const char* key;
    Value value;
  } cases[] = {
      {"Device", 7},          {"Mode", Dictionary{}},    {"Depth", 0},
      {"Depth", "deep"},      {"Resolution", 0},         {"Resolution", 30000},
      {"Resolution", "many"}, {"Resolution", true},      {"PaperSize", "a4"},
      {"PaperSize", "B5"},    {"PageLimit", -1},         {"ReadTimeout", 0},
      {"ReadTimeout", 99999}, {"DeviceOptions", "Grid"}, {"SetupCloseMessage", "close"},
      {"Language", "German"},
  };
  // A default-constructed object supplies the expected limits, so the cases need not repeat them.
  const BridgeSettings defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new capture for each case, so that a line printed for an earlier key cannot satisfy this
    // one.
    fb::ConsoleCapture console;
    // The valid Mode beside the bad key shows that one refusal does not stop the reading. In the
    // Mode case the list names Mode twice, and the empty mode expected below holds because the
    // first entry, the bad one, is kept.
    BridgeSettings s = settingsFromDefaults(Dictionary{{c.key, c.value}, {"Mode", "Color"}});
    // The quotes are part of the search, so the key must stand in the line as a quoted name.
    EXPECT_TRUE(console.contains(std::string("\"") + c.key + "\"")) << "a console line names it";
    EXPECT_FALSE(s.depth);
    EXPECT_FALSE(s.resolution);
    EXPECT_FALSE(s.paperSize);
    EXPECT_EQ(s.pageLimit, defaults.pageLimit);
    EXPECT_EQ(s.readTimeoutSeconds, defaults.readTimeoutSeconds);
    EXPECT_TRUE(s.device.empty());
    EXPECT_EQ(s.language, 0);
    EXPECT_EQ(s.mode, std::string(c.key) == "Mode" ? "" : "Color") << "other keys still count";
  }
}

// An update merges into "Default": Language goes from 5 to 2, Mode is added, and Vendor, which the
// bridge does not know as a setting here, stays along with the neighbouring "Other".
TEST(BridgeSettingsFile, UpdatesKeepEveryOtherKey) {
  fbtest::TempDir dir;
  const std::string path = dir.file("zvscan.plist");
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      path, {{"Default", Dictionary{{"Language", 5}, {"Vendor", "kept"}}}, {"Other", 1}}));
  ASSERT_TRUE(updateDefaults(path, {{"Language", 2}, {"Mode", "Gray"}}));
  auto root = fb::plist::readDictionaryFile(path);
  ASSERT_TRUE(root);
  // Comparing the whole root catches a lost key as well as an unexpected new one.
  EXPECT_EQ(
      *root,
      (Dictionary{{"Default", Dictionary{{"Language", 2}, {"Vendor", "kept"}, {"Mode", "Gray"}}},
                  {"Other", 1}}));
  // Loading takes its values from the same "Default" dictionary that the update wrote.
  EXPECT_EQ(loadBridgeSettings(path).mode, "Gray");
}

// Two kinds of file are refused: one that does not parse, and one that parses but whose "Default"
// is not a dictionary. In both, updateDefaults returns false and the bytes on disk stay as they
// were.
TEST(BridgeSettingsFile, AnUnreadableFileIsNeitherUsedNorOverwritten) {
  fbtest::TempDir dir;
  const std::string path = dir.file("zvscan.plist");
  const std::string garbage = "<plist><dict><key>Default";
  fbtest::writeFile(path, garbage);
  fb::ConsoleCapture console;
  EXPECT_FALSE(updateDefaults(path, {{"Language", 2}}));
  // Treating a failed read as an empty dictionary and writing that back would wipe whatever the
  // user still had in the file.
  EXPECT_EQ(fbtest::readFile(path), garbage);
  EXPECT_TRUE(loadBridgeSettings(path).mode.empty());
  EXPECT_TRUE(console.contains("unreadable"));

  // This file is a valid property list, but there is no dictionary to merge into; going on would
  // mean replacing the string.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, {{"Default", "not a dictionary"}}));
  // Read back from disk because the writer, not the test, decides the exact bytes.
  const std::string before = fbtest::readFile(path);
  EXPECT_FALSE(updateDefaults(path, {{"Language", 2}}));
  EXPECT_EQ(fbtest::readFile(path), before);
}

// A missing file is not an unreadable one: here there is nothing to lose, so the update starts
// from an empty root and succeeds.
TEST(BridgeSettingsFile, AMissingFileIsCreatedWithTheChanges) {
  fbtest::TempDir dir;
  const std::string path = dir.file("zvscan.plist");
  ASSERT_TRUE(updateDefaults(path, {{"Language", 3}}));
  EXPECT_EQ(fb::plist::readDictionaryFile(path),
            (Dictionary{{"Default", Dictionary{{"Language", 3}}}}));
}

// Each size goes from name to value and back to the same name, so a name written to the settings
// is found again when they are read.
TEST(PaperSize, NamesAndSizes) {
  struct Case {
    const char* name;
    PaperSize size;
    double width, height;
    const char* key;
  } cases[] = {{"A4", PaperSize::A4, 210.0, 297.0, "SBA4"},
               {"Letter", PaperSize::Letter, 215.9, 279.4, "SBLetter"},
               {"Legal", PaperSize::Legal, 215.9, 355.6, "SBLegal"}};
  for (const Case& c : cases) {
    EXPECT_EQ(paperSizeNamed(c.name), c.size);
    EXPECT_STREQ(paperSizeName(c.size), c.name);
    EXPECT_STREQ(paperSizeTextKey(c.size), c.key);
    auto mm = paperMillimetres(c.size);
    ASSERT_TRUE(mm);
    EXPECT_DOUBLE_EQ(mm->width, c.width);
    EXPECT_DOUBLE_EQ(mm->height, c.height);
  }
  // Max is a valid name without millimetres; the empty optional is what spanFor takes as "use the
  // whole range".
  EXPECT_EQ(paperSizeNamed("Max"), PaperSize::Max);
  EXPECT_FALSE(paperMillimetres(PaperSize::Max));
  // Names are matched with their case, so "letter" is not "Letter", and an empty string is no
  // paper size.
  EXPECT_FALSE(paperSizeNamed("letter"));
  EXPECT_FALSE(paperSizeNamed(""));
}

// The span begins at the lower end of the range and ends at start plus length, but not beyond the
// upper end: 5 + 210 = 215 fits below 220, while 0 + 297 is cut to 200. Without a length it covers
// the range, and swapped ends such as 300 and 0 are put in order first.
TEST(PaperSize, SpansAreCutToTheDevice) {
  struct Case {
    AxisRange range;
    std::optional<double> length;
    double start, end;
  } cases[] = {
      {{0, 300}, 297.0, 0, 297},             // fits
      {{0, 200}, 297.0, 0, 200},             // the test device's default limit
      {{5, 220}, 210.0, 5, 215},             // from the range's start
      {{0, 215.9}, std::nullopt, 0, 215.9},  // Max
      {{300, 0}, 100.0, 0, 100},             // a range stated the wrong way round
  };
  for (const Case& c : cases) {
    AxisSpan s = spanFor(c.range, c.length);
    EXPECT_DOUBLE_EQ(s.start, c.start);
    EXPECT_DOUBLE_EQ(s.end, c.end);
  }
}

// The result depends on the status and the step together. SANE_STATUS_INVAL means no such device
// at Open but an operation error at Read; SANE_STATUS_IO_ERROR keeps its condition code and
// changes its text. A number outside the known statuses, 15, falls back to TWCC_OPERATIONERROR.
TEST(DeviceProblem, StatusesBecomeTheCodesTheProgramHandles) {
  struct Case {
    SANE_Status status;
    DeviceStep step;
    TW_UINT16 rc, cc;
    const char* key;
  } cases[] = {
      {SANE_STATUS_JAMMED, DeviceStep::Read, TWRC_FAILURE, TWCC_PAPERJAM, "SBJammed"},
      {SANE_STATUS_JAMMED, DeviceStep::Start, TWRC_FAILURE, TWCC_PAPERJAM, "SBJammed"},
      {SANE_STATUS_COVER_OPEN, DeviceStep::Read, TWRC_FAILURE, TWCC_INTERLOCK, "SBCoverOpen"},
      {SANE_STATUS_IO_ERROR, DeviceStep::Read, TWRC_FAILURE, TWCC_CHECKDEVICEONLINE,
       "SBDeviceGone"},
      {SANE_STATUS_IO_ERROR, DeviceStep::Open, TWRC_FAILURE, TWCC_CHECKDEVICEONLINE,
       "SBDeviceError"},
      {SANE_STATUS_EOF, DeviceStep::Read, TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBDeviceGone"},
      {SANE_STATUS_NO_DOCS, DeviceStep::Start, TWRC_FAILURE, TWCC_NOMEDIA, "SBFeederEmpty"},
      {SANE_STATUS_DEVICE_BUSY, DeviceStep::Open, TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBBusy"},
      {SANE_STATUS_INVAL, DeviceStep::Open, TWRC_FAILURE, TWCC_NODS, "SBNoDevice"},
      {SANE_STATUS_INVAL, DeviceStep::Read, TWRC_FAILURE, TWCC_OPERATIONERROR, "SBDeviceError"},
      {SANE_STATUS_NO_MEM, DeviceStep::Read, TWRC_FAILURE, TWCC_LOWMEMORY, "SBDeviceError"},
      {SANE_STATUS_ACCESS_DENIED, DeviceStep::Open, TWRC_FAILURE, TWCC_DENIED, "SBDeviceError"},
      {static_cast<SANE_Status>(kSaneStatusWarmingUp), DeviceStep::Start, TWRC_FAILURE,
       TWCC_CHECKDEVICEONLINE, "SBDeviceError"},
      {static_cast<SANE_Status>(kSaneStatusHardwareLocked), DeviceStep::Start, TWRC_FAILURE,
       TWCC_CHECKDEVICEONLINE, "SBDeviceError"},
      {static_cast<SANE_Status>(15), DeviceStep::Read, TWRC_FAILURE, TWCC_OPERATIONERROR,
       "SBDeviceError"},
  };
  for (const Case& c : cases) {
    // The cases share one loop, so the trace is what tells which row failed.
    SCOPED_TRACE(std::to_string(c.status) + " at step " + std::to_string(int(c.step)));
    DeviceProblem p = problemFor(c.status, c.step);
    EXPECT_EQ(p.rc, c.rc);
    EXPECT_EQ(p.cc, c.cc);
    ASSERT_NE(p.textKey, nullptr);
    EXPECT_STREQ(p.textKey, c.key);
    // The SANE status is kept beside the codes derived from it.
    EXPECT_EQ(p.status, c.status);
  }
  // Cancelling is not a failure: it has its own return code, and the null text key means no
  // message is shown.
  DeviceProblem cancelled = problemFor(SANE_STATUS_CANCELLED, DeviceStep::Read);
  EXPECT_EQ(cancelled.rc, TWRC_CANCEL);
  EXPECT_EQ(cancelled.textKey, nullptr) << "the user cancelled: nothing to tell";
  EXPECT_TRUE(deviceStalled().timedOut);
  // The bridge's thread got no answer at all: a stall, at whichever step.
  EXPECT_TRUE(problemFor(kStatusNoAnswer, DeviceStep::Start).timedOut);
  // A device that gives no answer counts as gone even at Open, where an I/O error gives the
  // general "SBDeviceError".
  EXPECT_STREQ(problemFor(kStatusNoAnswer, DeviceStep::Open).textKey, "SBDeviceGone");
  EXPECT_EQ(deviceStalled().cc, TWCC_CHECKDEVICEONLINE);
  EXPECT_TRUE(pageEndedEarly().endedEarly);
  // A page that is too large is reported to the program as a lack of memory.
  EXPECT_EQ(pageTooLarge().cc, TWCC_LOWMEMORY);
}

// A number outside the catalogue (99, -1) falls back to English, but a catalogue language without
// a folder (3) does not: it returns the key although English has the text.
TEST(BridgeTexts, TextsComeFromTheLanguageOfTheSettings) {
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("en.lproj/Localizable.strings"),
                    "\"SBJammed\" = \"Paper jam\";\n\"SBDeviceError\" = \"Error: %@!\";\n");
  fbtest::writeFile(dir.file("de.lproj/Localizable.strings"), "\"SBJammed\" = \"Papierstau\";\n");
  struct Case {
    std::int64_t language;
    const char* key;
    const char* text;
  } cases[] = {
      {0, "SBJammed", "Paper jam"},  {5, "SBJammed", "Papierstau"},
      {5, "SBBusy", "SBBusy"},                                     // no entry: the key itself
      {99, "SBJammed", "Paper jam"},                               // outside the catalogue: English
      {-1, "SBJammed", "Paper jam"}, {3, "SBJammed", "SBJammed"},  // no folder at all
  };
  for (const Case& c : cases) {
    BridgeTexts texts(dir.str(), c.language);
    EXPECT_EQ(texts.text(c.key), c.text) << c.language << " " << c.key;
  }
  // The second argument takes the place of "%@" in the text found, so "Error: %@!" becomes "Error:
  // Device busy!".
  EXPECT_EQ(BridgeTexts(dir.str(), 0).text("SBDeviceError", "Device busy"), "Error: Device busy!");
}

// One pass, first placeholder only. The inserted text is not searched again, so filling "%@" with
// "%@" ends at once.
TEST(BridgeTexts, PlaceholderFilledOnce) {
  EXPECT_EQ(fillPlaceholder("a %@ b %@", "X"), "a X b %@");
  EXPECT_EQ(fillPlaceholder("none", "X"), "none");
  EXPECT_EQ(fillPlaceholder("%@", "%@"), "%@");
}

// text() returns the key itself when a table lacks it, so a result equal to the key marks a
// missing entry.
TEST(BridgeTexts, TheShippedTablesHaveEveryMessage) {
  const std::string resources = std::string(FB_TEST_SOURCE_TREE) + "/sources/sane/Resources";
  for (std::int64_t language : {0, 5, 26}) {
    BridgeTexts texts(resources, language);
    for (const char* key : {"SBTitle", "SBJammed", "SBCoverOpen", "SBDeviceGone", "SBFeederEmpty",
                            "SBNoDevice", "SBBusy", "SBDeviceError", "SBDevice", "SBSource",
                            "SBMode", "SBResolution", "SBPaperSize", "SBLanguage", "SBOK",
                            "SBCancel", "SBScan", "SBLookingForScanners", "SBReadingScanner"})
      EXPECT_NE(texts.text(key), key) << "language " << language << " lacks " << key;
  }
  // Without the placeholder the reason given by the device would have no place in the message.
  EXPECT_NE(BridgeTexts(resources, 0).text("SBDeviceError").find("%@"), std::string::npos);
}
