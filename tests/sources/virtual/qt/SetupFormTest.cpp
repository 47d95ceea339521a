// The feeder dialog's form: read from the settings, written back as settings keys.

#include <gtest/gtest.h>

#include "sources/virtual/qt/SetupForm.h"

using namespace fb::virtualfeeder;
using fb::plist::Value;

// Each side is judged at its own resolution: 2480 across at 300 dpi and 1754 down at 150 dpi are
// both A4 sides. The match is exact and depends on orientation, so 3507 instead of 3508, or the
// two sides swapped, gives Custom.
TEST(SetupForm, PaperIsReadBackFromThePixelSize) {
  struct Case {
    const char* name;
    std::int64_t width, length;
    double xDpi, yDpi;
    Paper expected;
  } cases[] = {
      {"A4 at 300", 2480, 3508, 300, 300, Paper::A4},
      {"A4 at 150", 1240, 1754, 150, 150, Paper::A4},
      {"Letter at 200", 1700, 2200, 200, 200, Paper::Letter},
      {"Letter at 300", 2550, 3300, 300, 300, Paper::Letter},
      {"A4 one pixel short", 2480, 3507, 300, 300, Paper::Custom},
      {"A4 sideways", 3508, 2480, 300, 300, Paper::Custom},
      {"A4 with unequal resolutions", 2480, 1754, 300, 150, Paper::A4},
      {"square", 1000, 1000, 300, 300, Paper::Custom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paperFor(c.width, c.length, c.xDpi, c.yDpi), c.expected);
  }
}

TEST(SetupForm, FormShowsTheSettings) {
  FeederSettings s;
  s.xResolution = 200;
  s.yResolution = 200;
  s.imageWidth = 1700;
  s.imageLength = 2200;
  s.pixelType = PixelType::Gray;
  s.pageCount = 7;
  s.imageFolder = "/srv/pages";
  s.language = 11;
  SetupForm f = formFromSettings(s);
  EXPECT_EQ(f.resolution, 200);
  EXPECT_EQ(f.paper, Paper::Letter);
  EXPECT_EQ(f.pixelType, PixelType::Gray);
  EXPECT_EQ(f.pageCount, 7);
  EXPECT_TRUE(f.useImageFolder);
  EXPECT_EQ(f.imageFolder, "/srv/pages");
  EXPECT_EQ(f.language, 11);

  // Default settings must leave the folder option off, and their size and resolution must amount
  // to A4.
  EXPECT_FALSE(formFromSettings(FeederSettings{}).useImageFolder);
  EXPECT_EQ(formFromSettings(FeederSettings{}).paper, Paper::A4);
}

// Sizes are rounded to whole pixels: A4 is 210 by 297 mm, so 300.5 dpi gives 2484.4 by 3513.7,
// written as 2484 and 3514. The custom size of 1 by 1 must not show through for a named paper, and
// a custom size is not scaled by the resolution.
TEST(SetupForm, ChangesCarryThePixelSizeOfThePaperAtTheResolution) {
  struct Case {
    const char* name;
    Paper paper;
    double dpi;
    std::int64_t customWidth, customHeight;
    std::int64_t width, height;
  } cases[] = {
      {"A4 at 150", Paper::A4, 150, 1, 1, 1240, 1754},
      {"A4 at 300.5", Paper::A4, 300.5, 1, 1, 2484, 3514},
      {"Letter at 300", Paper::Letter, 300, 1, 1, 2550, 3300},
      {"custom keeps its pixels", Paper::Custom, 600, 800, 600, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupForm f;
    f.paper = c.paper;
    f.resolution = c.dpi;
    f.width = c.customWidth;
    f.height = c.customHeight;
    fb::plist::Dictionary d = changesFromForm(f);
    EXPECT_EQ(d.at("ImageWidth"), Value(c.width));
    EXPECT_EQ(d.at("ImageLength"), Value(c.height));
    EXPECT_EQ(d.at("XResolution"), Value(c.dpi));
    EXPECT_EQ(d.at("YResolution"), Value(c.dpi));
  }
}

// Comparing whole dictionaries catches a surplus key as well as a missing one. Resolution and
// paper stay at the form's defaults, which give 300 dpi and 2480 by 3508.
TEST(SetupForm, ChangesNameEveryKeyTheDialogOwnsAndNoOther) {
  SetupForm f;
  f.pixelType = PixelType::BlackWhite;
  f.pageCount = 0;
  f.useImageFolder = false;
  f.imageFolder = "/ignored/while/generated";
  f.language = 42;  // kept as it is, whatever it is
  fb::plist::Dictionary d = changesFromForm(f);
  EXPECT_EQ(d, (fb::plist::Dictionary{{"XResolution", Value(300.0)},
                                      {"YResolution", Value(300.0)},
                                      {"PixelType", Value(std::int64_t{0})},
                                      {"ImageWidth", Value(std::int64_t{2480})},
                                      {"ImageLength", Value(std::int64_t{3508})},
                                      {"PageCount", Value(std::int64_t{0})},
                                      {"ImageFolder", Value(std::string())},
                                      {"Language", Value(std::int64_t{42})}}));
  // With only the flag changed, the folder kept in the form is written after all.
  f.useImageFolder = true;
  EXPECT_EQ(changesFromForm(f).at("ImageFolder"), Value("/ignored/while/generated"));
}

// The form's keys, read back by the feeder, give the form again.
TEST(SetupForm, WrittenKeysReadBackAsTheSameForm) {
  SetupForm f;
  f.resolution = 240;
  f.paper = Paper::Letter;
  f.pixelType = PixelType::Gray;
  f.pageCount = 12;
  f.useImageFolder = true;
  f.imageFolder = "/home/u/pages";
  f.language = 5;
  SetupForm back = formFromSettings(settingsFromDefaults(changesFromForm(f)));
  // The form read back takes its pixel size from the written keys, while f still has its initial
  // one. Letter at 240 dpi is 2040 by 2640, and without these two lines the whole-form comparison
  // would fail.
  f.width = letterWidth(240);
  f.height = letterLength(240);
  EXPECT_EQ(back, f);
}
