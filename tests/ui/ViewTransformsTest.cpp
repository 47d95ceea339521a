#include <gtest/gtest.h>

#include "ui/ViewTransforms.h"

namespace {

using fb::graphics::AffineTransform;
using fb::graphics::Rect;
namespace vt = viewtransforms;

struct OrientationCase {
  int orientation;
  AffineTransform expected;
};

class OrientationTableTest : public ::testing::TestWithParam<OrientationCase> {};

// A 100 × 200 page at equal resolutions: xs = ys = 1, W = 100, H = 200.
TEST_P(OrientationTableTest, GivesTheTablesSixNumbers) {
  const OrientationCase& c = GetParam();
  EXPECT_EQ(vt::orientationTransform(100, 200, 300, 300, c.orientation), c.expected);
  // Every orientation keeps the page in the positive quadrant, corner at the origin.
  Rect r = fb::graphics::applyToRect(c.expected, Rect(0, 0, 100, 200));
  EXPECT_DOUBLE_EQ(r.minX(), 0);
  EXPECT_DOUBLE_EQ(r.minY(), 0);
  const bool turned = c.orientation >= 5;
  EXPECT_DOUBLE_EQ(r.width(), turned ? 200 : 100);
  EXPECT_DOUBLE_EQ(r.height(), turned ? 100 : 200);
}

INSTANTIATE_TEST_SUITE_P(Orientations, OrientationTableTest,
                         ::testing::Values(OrientationCase{1, {1, 0, 0, 1, 0, 0}},
                                           OrientationCase{2, {-1, 0, 0, 1, 100, 0}},
                                           OrientationCase{3, {-1, 0, 0, -1, 100, 200}},
                                           OrientationCase{4, {1, 0, 0, -1, 0, 200}},
                                           OrientationCase{5, {0, -1, -1, 0, 200, 100}},
                                           OrientationCase{6, {0, -1, 1, 0, 0, 100}},
                                           OrientationCase{7, {0, 1, 1, 0, 0, 0}},
                                           OrientationCase{8, {0, 1, -1, 0, 200, 0}}));

TEST(OrientationTransform, StretchesOnlyTheDirectionOfTheLowerResolution) {
  // 200 dpi across, 100 down: twice as tall as the pixel count.
  AffineTransform t = vt::orientationTransform(100, 50, 200, 100, 1);
  EXPECT_EQ(t, (AffineTransform{1, 0, 0, 2, 0, 0}));
  EXPECT_EQ(fb::graphics::applyToRect(t, Rect(0, 0, 100, 50)), Rect(0, 0, 100, 100));
  // 100 across, 300 down: three times as wide; the mirror uses the stretched width.
  EXPECT_EQ(vt::orientationTransform(100, 50, 100, 300, 2), (AffineTransform{-3, 0, 0, 1, 300, 0}));
}

TEST(Properties, MissingZeroOrOutOfRangeValuesFallBack) {
  EXPECT_EQ(vt::orientationOrDefault(std::nullopt), 1);
  EXPECT_EQ(vt::orientationOrDefault(0), 1);
  EXPECT_EQ(vt::orientationOrDefault(9), 1);
  EXPECT_EQ(vt::orientationOrDefault(-6), 1);
  EXPECT_EQ(vt::orientationOrDefault(8), 8);
  EXPECT_EQ(vt::resolutionOrDefault(std::nullopt), 72.0f);
  EXPECT_EQ(vt::resolutionOrDefault(0.0), 72.0f);
  EXPECT_EQ(vt::resolutionOrDefault(-300.0), 72.0f);
  EXPECT_EQ(vt::resolutionOrDefault(300.5), 300.5f);
  // No properties at all (a PDF page): no stretch.
  EXPECT_EQ(vt::orientationTransform(595, 842, vt::resolutionOrDefault(std::nullopt),
                                     vt::resolutionOrDefault(std::nullopt), 1),
            AffineTransform{});
}

TEST(FitTransform, TheSmallerRatioOfTheInsetViewDecides) {
  // 620 × 820 view: inset 600 × 800; an A4 page at 300 dpi is limited by its height.
  const Rect bounds(0, 0, 620, 820);
  AffineTransform o = vt::orientationTransform(2480, 3508, 300, 300, 1);
  AffineTransform fit = vt::fitTransform(o, 2480, 3508, bounds, vt::kModeFit);
  const float s = 800.0f / 3508.0f;
  EXPECT_EQ(fit, (AffineTransform{s, 0, 0, s, 0, 0}));
  // The page's top-left corner lands 5 points in from the left and the top.
  AffineTransform draw = vt::drawTransform(fit, 2480, 3508, bounds);
  Rect page = fb::graphics::applyToRect(draw, Rect(0, 0, 2480, 3508));
  EXPECT_NEAR(page.minX(), 5, 1e-9);
  EXPECT_NEAR(page.maxY(), 820 - 5, 1e-4);
  EXPECT_NEAR(page.height(), 800, 1e-3);
}

TEST(FitTransform, ScalesUpAndFollowsTheOrientedSize) {
  const Rect bounds(0, 0, 620, 820);
  // A 100 × 100 page is scaled up to fill the inset width.
  EXPECT_FLOAT_EQ(vt::fitTransform({}, 100, 100, bounds, vt::kModeFit).a, 6.0f);
  // Orientation 6 on 100 × 200: the turned page is 200 × 100, so the width decides (3).
  AffineTransform o6 = vt::orientationTransform(100, 200, 72, 72, 6);
  AffineTransform fit = vt::fitTransform(o6, 100, 200, bounds, vt::kModeFit);
  EXPECT_EQ(fit, (AffineTransform{0, -3, 3, 0, 0, 300}));
}

TEST(FitTransform, ActualSizeIsOnePixelPerPointWithTheCornerFivePointsIn) {
  for (const Rect& bounds : {Rect(0, 0, 620, 820), Rect(0, 0, 2495, 3518), Rect(0, 0, 50, 40)}) {
    for (int mode : {vt::kModeActual, 0}) {
      AffineTransform fit = vt::fitTransform({}, 2480, 3508, bounds, mode);
      EXPECT_TRUE(fit.isIdentity());
      Rect page = fb::graphics::applyToRect(vt::drawTransform(fit, 2480, 3508, bounds),
                                            Rect(0, 0, 2480, 3508));
      EXPECT_EQ(page, Rect(5, bounds.height() - 3508 - 5, 2480, 3508));
    }
  }
}

TEST(FitTransform, AViewSmallerThanItsMarginsDrawsNothingRatherThanAMirror) {
  AffineTransform fit = vt::fitTransform({}, 100, 100, Rect(0, 0, 15, 300), vt::kModeFit);
  EXPECT_GE(fit.a, 0);
  EXPECT_GE(fit.d, 0);
}

}  // namespace
