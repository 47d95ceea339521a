#include <gtest/gtest.h>

#include "platform/graphics/AffineTransform.h"

namespace {

using fb::graphics::AffineTransform;
using fb::graphics::Point;
using fb::graphics::Rect;

struct ApplyCase {
  const char* name;
  AffineTransform t;
  Point in;
  Point out;
};

class ApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTest, MapsByTheSixNumbers) {
  const ApplyCase& c = GetParam();
  Point p = fb::graphics::apply(c.t, c.in);
  EXPECT_DOUBLE_EQ(p.x, c.out.x);
  EXPECT_DOUBLE_EQ(p.y, c.out.y);
}

// (x, y) -> (a·x + c·y + tx, b·x + d·y + ty)
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTest,
    ::testing::Values(ApplyCase{"identity", {}, {3, 4}, {3, 4}},
                      ApplyCase{"scale", AffineTransform::makeScale(2, -3), {3, 4}, {6, -12}},
                      ApplyCase{
                          "translation", AffineTransform::makeTranslation(5, 7), {3, 4}, {8, 11}},
                      // b and c are not interchangeable: b feeds y from x, c feeds x from y.
                      ApplyCase{"b_and_c", {0, 2, 10, 0, 0, 0}, {3, 4}, {40, 6}},
                      ApplyCase{"all_six", {1, 2, 3, 4, 5, 6}, {7, 8}, {7 + 24 + 5, 14 + 32 + 6}}),
    [](const auto& info) { return info.param.name; });

TEST(AffineConcat, FirstTransformAppliesFirst) {
  const AffineTransform scale = AffineTransform::makeScale(2, 2);
  const AffineTransform move = AffineTransform::makeTranslation(10, 0);
  // Scale then move: (1, 1) -> (2, 2) -> (12, 2). Move then scale: (11, 1) -> (22, 2).
  Point a = fb::graphics::apply(fb::graphics::concat(scale, move), {1, 1});
  Point b = fb::graphics::apply(fb::graphics::concat(move, scale), {1, 1});
  EXPECT_EQ(a, (Point{12, 2}));
  EXPECT_EQ(b, (Point{22, 2}));
}

TEST(AffineConcat, AgreesWithApplyingOneAfterTheOther) {
  const AffineTransform t1{0, -1, 1, 0, 0, 100};
  const AffineTransform t2{2, 0.5, -1, 3, 7, -4};
  for (Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{-3.5, 12}}) {
    Point once = fb::graphics::apply(fb::graphics::concat(t1, t2), p);
    Point twice = fb::graphics::apply(t2, fb::graphics::apply(t1, p));
    EXPECT_NEAR(once.x, twice.x, 1e-12);
    EXPECT_NEAR(once.y, twice.y, 1e-12);
  }
}

TEST(AffineRect, IsTheBoundingBoxOfTheCorners) {
  // A quarter turn with a lift: the 100 × 200 page becomes 200 × 100 at the origin.
  Rect r = fb::graphics::applyToRect({0, -1, 1, 0, 0, 100}, Rect(0, 0, 100, 200));
  EXPECT_EQ(r, Rect(0, 0, 200, 100));
  // A mirror keeps the size and moves the origin to the lowest corner.
  Rect m = fb::graphics::applyToRect({-1, 0, 0, 1, 0, 0}, Rect(10, 20, 30, 40));
  EXPECT_EQ(m, Rect(-40, 20, 30, 40));
}

TEST(AffineInvert, UndoesTheTransformAndLeavesASingularOneAlone) {
  const AffineTransform t{2, 1, -1, 3, 5, -7};
  Point p = fb::graphics::apply(fb::graphics::invert(t), fb::graphics::apply(t, {4, 9}));
  EXPECT_NEAR(p.x, 4, 1e-12);
  EXPECT_NEAR(p.y, 9, 1e-12);
  const AffineTransform singular{1, 2, 2, 4, 3, 3};
  EXPECT_EQ(fb::graphics::invert(singular), singular);
}

}  // namespace
