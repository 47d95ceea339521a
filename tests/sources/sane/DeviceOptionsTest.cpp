// Setting a device's options within what it allows, on the scripted device.

#include "sources/sane/DeviceOptions.h"

#include <gtest/gtest.h>
#include <sane/saneopts.h>

#include "FakeSane.h"
#include "platform/foundation/Console.h"

using namespace fb::sanebridge;
using fbtest::FakeSane;

namespace {

// Every test gets its own FakeSane, started and opened here. The handle is closed before SANE is
// ended, because FakeSane::exit fails the test while a device is still open.
class DeviceOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sane_.init(), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_.open("fake:0", &handle_), SANE_STATUS_GOOD);
  }
  void TearDown() override {
    sane_.close(handle_);
    sane_.exit();
  }
  FakeSane sane_;
  SANE_Handle handle_ = nullptr;
};

}  // namespace

// The wording decides by precedence: "ADF Duplex" names both a feeder and duplex and must come out
// as Duplex, while "ADF Front" is a plain Feeder. A text that names neither, the empty one
// included, falls back to Flatbed.
TEST(SourceKind, ReadFromTheWordingOfTheSource) {
  struct Case {
    const char* value;
    SourceKind kind;
  } cases[] = {
      {"Flatbed", SourceKind::Flatbed},
      {"FlatBed", SourceKind::Flatbed},
      {"Transparency Unit", SourceKind::Flatbed},
      {"Automatic Document Feeder", SourceKind::Feeder},
      {"Automatic Document Feeder(left aligned)", SourceKind::Feeder},
      {"ADF", SourceKind::Feeder},
      {"ADF Front", SourceKind::Feeder},
      {"Document Feeder", SourceKind::Feeder},
      {"ADF Duplex", SourceKind::Duplex},
      {"Duplex", SourceKind::Duplex},
      {"", SourceKind::Flatbed},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceKind(c.value), c.kind) << c.value;
}

// A value between two steps goes to the nearer one: with steps of 25 from 50, 313 lies 13 above
// 300 and 12 below 325, so 325 wins, while 310 goes back to 300. Values outside the limits are cut
// to the nearest end.
TEST(NearestAllowed, RangesAndListsPickTheClosestValue) {
  SANE_Range range{50, 1200, 25};
  SANE_Option_Descriptor ranged{};
  ranged.type = SANE_TYPE_INT;
  ranged.constraint_type = SANE_CONSTRAINT_RANGE;
  ranged.constraint.range = &range;
  // The first word of a SANE word list is its length, not a choice. The case that asks for 1
  // guards this: taking the 4 for a value would give 4 instead of 75.
  SANE_Word list[] = {4, 75, 150, 300, 600};
  SANE_Option_Descriptor listed{};
  listed.type = SANE_TYPE_INT;
  listed.constraint_type = SANE_CONSTRAINT_WORD_LIST;
  listed.constraint.word_list = list;
  // A step of 0 means that the range has none, so 100.5 stays as it is and only 297 is cut, to
  // 215.9.
  SANE_Range fixedRange{SANE_FIX(0.0), SANE_FIX(215.9), 0};
  SANE_Option_Descriptor fixed{};
  fixed.type = SANE_TYPE_FIXED;
  fixed.constraint_type = SANE_CONSTRAINT_RANGE;
  fixed.constraint.range = &fixedRange;
  // Zero-initialised, so its constraint type is SANE_CONSTRAINT_NONE and 12345 must pass
  // unchanged.
  SANE_Option_Descriptor free{};
  free.type = SANE_TYPE_INT;

  struct Case {
    const SANE_Option_Descriptor* d;
    double in, out;
  } cases[] = {
      {&ranged, 300, 300},   {&ranged, 310, 300},  {&ranged, 313, 325},    {&ranged, 10, 50},
      {&ranged, 5000, 1200}, {&listed, 200, 150},  {&listed, 250, 300},    {&listed, 1, 75},
      {&listed, 9999, 600},  {&fixed, 297, 215.9}, {&fixed, 100.5, 100.5}, {&free, 12345, 12345},
  };
  // The tolerance is needed because SANE_Fixed keeps 16 fractional bits, so 215.9 comes back
  // slightly off.
  for (const Case& c : cases) EXPECT_NEAR(nearestAllowed(*c.d, c.in), c.out, 1e-3) << c.in;
}

// FakeSane compares texts exactly and would refuse "color", so success here shows that the offered
// spelling was sent. A refused text must leave the earlier value in place and be named in the
// reason.
TEST_F(DeviceOptionsTest, TextsMustBeOfferedAndTakeTheDevicesSpelling) {
  DeviceOptions options(sane_, handle_);
  std::string why;
  EXPECT_TRUE(options.setText(SANE_NAME_SCAN_MODE, "color", &why)) << why;
  EXPECT_EQ(sane_.textValue("mode"), "Color");
  EXPECT_FALSE(options.setText(SANE_NAME_SCAN_MODE, "Halftone", &why));
  EXPECT_NE(why.find("Halftone"), std::string::npos);
  EXPECT_EQ(sane_.textValue("mode"), "Color");
  EXPECT_FALSE(options.setText("no-such-option", "x", &why));
  EXPECT_FALSE(options.setText(SANE_NAME_SCAN_RESOLUTION, "300", &why)) << "a number option";
  EXPECT_EQ(options.text(SANE_NAME_SCAN_MODE), "Color");
  EXPECT_EQ(options.textChoices(SANE_NAME_SCAN_SOURCE),
            (std::vector<std::string>{"Flatbed", "Automatic Document Feeder", "ADF Duplex"}));
}

// The fake's text options hold 32 bytes with the terminating zero, so 100 characters become 31. An
// empty choice list leaves the option unconstrained, which is what lets any text through.
TEST_F(DeviceOptionsTest, AFreeTextIsCutToTheOptionsSize) {
  // Options are added before DeviceOptions is made, since a growing vector can move the
  // descriptors that optionDescriptor has already handed out.
  sane_.addTextOption("label", {}, "");
  DeviceOptions options(sane_, handle_);
  std::string why;
  ASSERT_TRUE(options.setText("label", std::string(100, 'x'), &why)) << why;
  EXPECT_EQ(sane_.textValue("label"), std::string(31, 'x'));
}

// FakeSane answers SANE_STATUS_INVAL for both an inactive and a read-only option, so the two
// different reasons have to come from the capability bits.
TEST_F(DeviceOptionsTest, InactiveAndFixedOptionsAreLeftAlone) {
  sane_.addBoolOption("three-pass", false);
  sane_.option("three-pass")->d.cap |= SANE_CAP_INACTIVE;
  sane_.addNumberOption("lamp", SANE_TYPE_INT, SANE_UNIT_NONE, std::nullopt, {}, 1);
  // Replacing the whole capability set drops SANE_CAP_SOFT_SELECT, the bit that makes an option
  // settable, and leaves the option active and readable.
  sane_.option("lamp")->d.cap = SANE_CAP_SOFT_DETECT;
  DeviceOptions options(sane_, handle_);
  std::string why;
  EXPECT_FALSE(options.setValue("three-pass", true, &why));
  EXPECT_NE(why.find("not active"), std::string::npos);
  EXPECT_FALSE(options.setNumber("lamp", 0, &why));
  EXPECT_NE(why.find("cannot be set"), std::string::npos);
  EXPECT_EQ(sane_.numberValue("lamp"), 1);
}

TEST_F(DeviceOptionsTest, ValuesOfEveryTypeFromTheSettings) {
  sane_.addBoolOption("hand-scanner", false);
  sane_.addNumberOption("gamma", SANE_TYPE_FIXED, SANE_UNIT_NONE, SANE_Range{0, SANE_FIX(4), 0}, {},
                        SANE_FIX(1));
  // Four words in one option: the single 300 is cut to 255 and must then fill all four, as
  // controlOption copies as many words as the option holds.
  sane_.addNumberOption("table", SANE_TYPE_INT, SANE_UNIT_NONE, SANE_Range{0, 255, 1}, {}, 0, 4);
  DeviceOptions options(sane_, handle_);
  std::string why;
  EXPECT_TRUE(options.setValue("hand-scanner", "yes", &why)) << why;
  EXPECT_EQ(sane_.option("hand-scanner")->value[0], SANE_TRUE);
  EXPECT_TRUE(options.setValue("hand-scanner", 0, &why)) << why;
  EXPECT_EQ(sane_.option("hand-scanner")->value[0], SANE_FALSE);
  EXPECT_TRUE(options.setValue("gamma", 2.2, &why)) << why;
  EXPECT_NEAR(*sane_.numberValue("gamma"), 2.2, 1e-4);
  EXPECT_TRUE(options.setValue("gamma", "9", &why)) << "cut to the range";
  EXPECT_NEAR(*sane_.numberValue("gamma"), 4.0, 1e-4);
  EXPECT_TRUE(options.setValue("table", 300, &why));
  EXPECT_EQ(sane_.option("table")->value, (std::vector<SANE_Word>{255, 255, 255, 255}));
  EXPECT_TRUE(options.setValue(SANE_NAME_SCAN_SOURCE, "adf duplex", &why));
  EXPECT_EQ(sane_.textValue("source"), "ADF Duplex");
  // A value that cannot be turned into the option's type is refused, not replaced by a default: a
  // dictionary for a boolean, a word for a number, a number for a text.
  EXPECT_FALSE(options.setValue("hand-scanner", fb::plist::Dictionary{}, &why));
  EXPECT_FALSE(options.setValue("gamma", "lots", &why));
  EXPECT_FALSE(options.setValue(SANE_NAME_SCAN_MODE, 3, &why));
}

// The rows share one device, so each starts from the area the row before it left behind.
TEST_F(DeviceOptionsTest, PaperSizesSetTheScanAreaWithinTheDevice) {
  struct Case {
    std::optional<Millimetres> size;
    double width, height;
  } cases[] = {
      {Millimetres{210, 297}, 210, 297},
      {Millimetres{215.9, 355.6}, 215.9, 355.6},
      {Millimetres{300, 400}, 215.9, 355.6},  // cut to the device
      {std::nullopt, 215.9, 355.6},           // Max
  };
  for (const Case& c : cases) {
    DeviceOptions options(sane_, handle_);
    std::string why;
    ASSERT_TRUE(options.setArea(c.size, &why)) << why;
    EXPECT_NEAR(*sane_.numberValue("tl-x"), 0, 1e-3);
    EXPECT_NEAR(*sane_.numberValue("br-x"), c.width, 1e-3);
    EXPECT_NEAR(*sane_.numberValue("br-y"), c.height, 1e-3);
  }
}

TEST_F(DeviceOptionsTest, AreasInPixelsFollowTheResolution) {
  // The millimetre options have to go first: FakeSane::option returns the first match by name, so
  // pixel options added beside them would not be found.
  sane_.options.clear();
  sane_.addNumberOption(SANE_NAME_SCAN_RESOLUTION, SANE_TYPE_INT, SANE_UNIT_DPI, std::nullopt,
                        {100, 200}, 200);
  for (const char* axis : {"tl-x", "tl-y"})
    sane_.addNumberOption(axis, SANE_TYPE_INT, SANE_UNIT_PIXEL, SANE_Range{0, 5000, 1}, {}, 0);
  sane_.addNumberOption("br-x", SANE_TYPE_INT, SANE_UNIT_PIXEL, SANE_Range{0, 1700, 1}, {}, 10);
  sane_.addNumberOption("br-y", SANE_TYPE_INT, SANE_UNIT_PIXEL, SANE_Range{0, 5000, 1}, {}, 10);
  DeviceOptions options(sane_, handle_);
  std::string why;
  // Pixels are millimetres / 25.4 * dpi, rounded to the nearest: 210 mm gives 1653.5 and so 1654,
  // and 297 mm gives 2338.6 and so 2339. Both fit the ranges, so nothing is cut.
  ASSERT_TRUE(options.setArea(Millimetres{210, 297}, &why)) << why;
  EXPECT_EQ(sane_.numberValue("br-x"), 1654);  // 210 mm at 200 dpi
  EXPECT_EQ(sane_.numberValue("br-y"), 2339);
}

TEST_F(DeviceOptionsTest, ADeviceWithoutAreaOptionsSaysSo) {
  // Relies on the order in which FakeSane's constructor adds its options; one inserted before the
  // depth would change what is left here.
  sane_.options.resize(4);  // source, mode, resolution, depth
  DeviceOptions options(sane_, handle_);
  std::string why;
  EXPECT_FALSE(options.setArea(Millimetres{210, 297}, &why));
  EXPECT_NE(why.find("br-x"), std::string::npos);
}

// SANE lets a device change its other options when one is set, so the order of the writes matters,
// not just the final values. The unknown option must cost one console line and must not stop the
// area from being set after it.
TEST_F(DeviceOptionsTest, SettingsAreAppliedInOrderAndRefusalsSaid) {
  sane_.addTextOption("test-picture", {"Solid black", "Grid"}, "Solid black");
  BridgeSettings s;
  s.source = "Automatic Document Feeder";
  s.mode = "Lineart";
  s.depth = 1;
  s.resolution = 333;
  s.paperSize = PaperSize::Letter;
  s.deviceOptions = {{"test-picture", "Grid"}, {"no-such", 1}};
  fb::ConsoleCapture console;
  DeviceOptions options(sane_, handle_);
  applySettings(options, s);
  EXPECT_EQ(sane_.textValue("source"), "Automatic Document Feeder");
  EXPECT_EQ(sane_.textValue("mode"), "Lineart");
  EXPECT_EQ(sane_.numberValue("depth"), 1);
  EXPECT_EQ(sane_.numberValue("resolution"), 333);
  EXPECT_EQ(sane_.textValue("test-picture"), "Grid");
  EXPECT_NEAR(*sane_.numberValue("br-y"), 279.4, 1e-3);
  EXPECT_TRUE(console.contains("no-such"));
  EXPECT_EQ(console.lines().size(), 1u) << console.lines().front();
  // Keeps only the writes, so "set br-y" becomes "br-y". "no-such" is missing from the expected
  // list because it never reaches the device.
  std::vector<std::string> sets;
  for (const auto& call : sane_.calls)
    if (call.rfind("set ", 0) == 0) sets.push_back(call.substr(4));
  EXPECT_EQ(sets, (std::vector<std::string>{"source", "mode", "depth", "resolution", "test-picture",
                                            "tl-x", "br-x", "tl-y", "br-y"}));
  EXPECT_EQ(options.currentSourceKind(), SourceKind::Feeder);
  EXPECT_EQ(options.xResolution(), 333);
  EXPECT_EQ(options.yResolution(), 333);

  // A depth of 4 is not among 1, 8 and 16 and is refused, not moved to the nearest choice. Both
  // messages must appear, so the refused mode does not end the run.
  BridgeSettings wrong;
  wrong.mode = "Halftone";
  wrong.depth = 4;
  fb::ConsoleCapture refusals;
  applySettings(options, wrong);
  EXPECT_TRUE(refusals.contains("the mode left as the device has it"));
  EXPECT_TRUE(refusals.contains("the depth left as the device has it"));
  EXPECT_EQ(sane_.textValue("mode"), "Lineart");
}

// A range from 50 to 1200 in steps of 1 is offered as a short list of resolutions within it, not
// as every value. A word list comes back as it stands, without its leading count.
TEST_F(DeviceOptionsTest, ResolutionChoicesOfARange) {
  DeviceOptions options(sane_, handle_);
  EXPECT_EQ(options.numberChoices(SANE_NAME_SCAN_RESOLUTION),
            (std::vector<double>{50, 75, 100, 150, 200, 240, 300, 400, 600, 1200}));
  EXPECT_EQ(options.numberChoices(SANE_NAME_BIT_DEPTH), (std::vector<double>{1, 8, 16}));
}
