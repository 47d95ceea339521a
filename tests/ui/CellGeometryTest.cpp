/*
 * Checks the geometry of one row in the page list: the thumbnail box, the title, the caption below
 * the thumbnail, and the caption's colour and length. The functions build on each other: titleRect
 * and imageRect work from the row, and subtitleRect takes the row, both of those boxes and the
 * character count. Here y grows downwards, so a larger y is lower in the row.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/CellGeometry.h"

namespace {

using cellgeometry::Rect;

// Expected positions are in the row's own coordinate space, not relative to the row. The name
// becomes part of the test name unchanged, so it may hold only letters, digits and underscores and
// must be unique in the suite.
struct BoxCase {
  const char* name;
  double pixelsWide, pixelsHigh;
  Rect row;
  Rect box;           // expected thumbnail box
  double captionTop;  // expected caption box y
};

class ThumbnailBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ThumbnailBoxTest, FollowsThePagesAspectAndPlacesTheCaption) {
  const BoxCase& c = GetParam();
  Rect box = cellgeometry::imageRect(c.row, c.pixelsWide, c.pixelsHigh);
  // The tolerance allows for the single-precision scaling of the box; the caption top comes from
  // whole numbers and is held much tighter.
  EXPECT_NEAR(box.minX(), c.box.minX(), 0.01);
  EXPECT_NEAR(box.minY(), c.box.minY(), 0.01);
  EXPECT_NEAR(box.width(), c.box.width(), 0.01);
  EXPECT_NEAR(box.height(), c.box.height(), 0.01);
  Rect title = cellgeometry::titleRect(c.row, {0, 0});
  Rect caption = cellgeometry::subtitleRect(c.row, title, box, 10);
  EXPECT_NEAR(caption.minY(), c.captionTop, 1e-9);
}

// Width 123 × 2480 / 3508 ≈ 86.96 in single precision.
constexpr double kA4Short = 86.9555302;

// Last case: 215.75 is cut to 215, so x is 15 + 76.75 = 91.75; uncut it would be 92.125, well
// outside the tolerance. The box ends at 365 + 123 = 488, past the normal caption top of 340 + 138
// = 478, so the caption moves to 496.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailBoxTest,
    ::testing::Values(
        // Portrait: centred across the 300-point row, 25 down; its bottom (148) is below the
        // normal caption top (0 + 5 + 5 + 128 = 138), so the caption moves to 156.
        BoxCase{"A4_portrait", 2480, 3508, Rect(0, 0, 300, 170),
                Rect(5 + (300 - kA4Short) / 2, 25, kA4Short, 123), 156},
        // Landscape: 45 from the left, centred down the 170-point row; bottom ≈ 133.48 < 138.
        BoxCase{"A4_landscape", 3508, 2480, Rect(0, 0, 300, 170),
                Rect(45, 5 + (170 - kA4Short) / 2, 128, kA4Short), 138},
        // Square pages follow the landscape rule: 128 wide, 123 high.
        BoxCase{"square", 500, 500, Rect(0, 0, 300, 170), Rect(45, 5 + (170 - 123) / 2.0, 128, 123),
                156},
        // The row's width is truncated before centring, and the row's origin carries through.
        BoxCase{"offset_row_fractional_width", 100, 200, Rect(10, 340, 215.75, 170),
                Rect(10 + 5 + (215 - 61.5) / 2, 365, 61.5, 123), 340 + 5 + 151}),
    [](const auto& info) { return info.param.name; });

struct CaptionCase {
  const char* name;
  std::int64_t characters;
  double x;
};

class CaptionOffsetTest : public ::testing::TestWithParam<CaptionCase> {};

// The start is title.x / 3 + 3 × (20 - characters). With title.x at 138, ten characters give 46 +
// 30 = 76 and twenty-five give 46 - 15 = 31.
TEST_P(CaptionOffsetTest, CentresByThreePointsPerCharacterAroundTwenty) {
  const CaptionCase& c = GetParam();
  Rect row(0, 0, 300, 170);
  Rect title = cellgeometry::titleRect(row, {0, 0});
  Rect box = cellgeometry::imageRect(row, 3508, 2480);
  Rect caption = cellgeometry::subtitleRect(row, title, box, c.characters);
  EXPECT_DOUBLE_EQ(caption.minX(), c.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionOffsetTest,
                         ::testing::Values(CaptionCase{"ten", 10, 138.0 / 3 + 30},
                                           CaptionCase{"twenty", 20, 46},
                                           // Longer than 20 moves left of title.x / 3.
                                           CaptionCase{"twenty_five", 25, 31},
                                           CaptionCase{"empty", 0, 106}),
                         [](const auto& info) { return info.param.name; });

// Starting at 76, the caption gets 300 - 76 = 224 points. Only the width is cut; the height stays
// that of the row. No caption differs from one of zero characters, which still gets a box at x
// 106.
TEST(CaptionBox, WidthIsCutAtTheRowsRightEdgeAndNoCaptionGivesAnEmptyBox) {
  Rect row(0, 0, 300, 170);
  Rect title = cellgeometry::titleRect(row, {0, 0});
  Rect box = cellgeometry::imageRect(row, 3508, 2480);
  Rect caption = cellgeometry::subtitleRect(row, title, box, 10);
  EXPECT_DOUBLE_EQ(caption.minX(), 76);
  EXPECT_DOUBLE_EQ(caption.maxX(), 300);
  EXPECT_DOUBLE_EQ(caption.height(), 170);
  EXPECT_EQ(cellgeometry::subtitleRect(row, title, box, std::nullopt), Rect());
}

// A title 100 wide in a 200-point row would end at 238, so it is cut to 200 - 138 = 62. In a
// 100-point row the remainder is -38, which becomes 0.
TEST(TitleBox, SitsAt138By5AndNeverOutgrowsTheRow) {
  EXPECT_EQ(cellgeometry::titleRect(Rect(10, 20, 300, 170), {0, 0}), Rect(148, 25, 0, 0));
  EXPECT_EQ(cellgeometry::titleRect(Rect(0, 0, 200, 170), {100, 14}), Rect(138, 5, 62, 14));
  // A row narrower than the offset leaves no room, never a negative width.
  EXPECT_EQ(cellgeometry::titleRect(Rect(0, 0, 100, 170), {40, 14}), Rect(138, 5, 0, 14));
}

TEST(CaptionColour, LightGreyWhenSelectedGreyOtherwise) {
  EXPECT_EQ(cellgeometry::captionColor(true), fb::graphics::Color::lightGray());
  EXPECT_EQ(cellgeometry::captionColor(false), fb::graphics::Color::gray());
  // If the two greys were equal, the checks above could not tell the selected state from the
  // other.
  EXPECT_NE(fb::graphics::Color::lightGray(), fb::graphics::Color::gray());
}

// The count is in UTF-16 units: a four-byte UTF-8 sequence takes two, so with the "x" it gives 3.
// A byte that is not valid UTF-8 counts as one. This number is what shifts the caption sideways in
// subtitleRect.
TEST(CaptionLength, CountsCharactersAsThePlatformsTextDoes) {
  struct Case {
    std::string text;
    std::int64_t count;
  };
  for (const Case& c :
       {Case{"Scan_00001", 10}, Case{"Caf\xC3\xA9", 4}, Case{"\xE6\x96\x87", 1},
        Case{"\xF0\x9F\x93\x84x", 3}, Case{"a\xFFz", 3}, Case{"\xC3", 1}, Case{"", 0}})
    EXPECT_EQ(cellgeometry::characterCount(c.text.data(), c.text.size()), c.count) << c.text;
}

}  // namespace
