/*
 * Drives a RecordingContext through state changes and draws, then reads back what it kept. The
 * first two tests cover the graphics state: the order in which concatCTM composes, and how nested
 * saveGState and restoreGState calls unwind. The last one checks that a recorded operation carries
 * the transform and quality in force when it was drawn.
 */
#include <gtest/gtest.h>

#include "platform/graphics/RecordingContext.h"
#include "platform/image/Bitmap.h"

namespace {

using fb::graphics::AffineTransform;
using fb::graphics::Color;
using fb::graphics::InterpolationQuality;
using fb::graphics::RecordingContext;
using fb::graphics::Rect;
using Kind = RecordingContext::Kind;

TEST(RecordingContext, ConcatAppliesTheNewTransformToUserSpaceFirst) {
  RecordingContext ctx;
  ctx.concatCTM(AffineTransform::makeTranslation(100, 0));
  ctx.concatCTM(AffineTransform::makeScale(2, 2));
  // User (1, 1): scaled to (2, 2), then moved to (102, 2).
  auto p = fb::graphics::apply(ctx.currentCTM(), {1, 1});
  EXPECT_DOUBLE_EQ(p.x, 102);
  EXPECT_DOUBLE_EQ(p.y, 2);
}

TEST(RecordingContext, RestoreBringsBackTheSavedTransformAndQuality) {
  RecordingContext ctx;
  ctx.setInterpolationQuality(InterpolationQuality::High);
  ctx.saveGState();
  ctx.concatCTM(AffineTransform::makeScale(3, 3));
  // Changed after the outer save, so only the second restore can bring High back.
  ctx.setInterpolationQuality(InterpolationQuality::None);
  ctx.saveGState();
  ctx.concatCTM(AffineTransform::makeTranslation(1, 1));
  EXPECT_EQ(ctx.saveDepth(), 2);
  ctx.restoreGState();
  // The inner restore drops just the translation; the scale was concatenated before that save and
  // stays.
  EXPECT_EQ(ctx.currentCTM(), AffineTransform::makeScale(3, 3));
  ctx.restoreGState();
  EXPECT_TRUE(ctx.currentCTM().isIdentity());
  EXPECT_EQ(ctx.interpolationQuality(), InterpolationQuality::High);
  // An unmatched restore changes nothing and records nothing.
  const auto before = ctx.operations().size();
  ctx.restoreGState();
  EXPECT_EQ(ctx.operations().size(), before);
  EXPECT_TRUE(ctx.currentCTM().isIdentity());
}

TEST(RecordingContext, DrawsAreRecordedWithTheTransformInForce) {
  auto bitmap = fb::image::Bitmap::createPacked(40, 20, 24);
  ASSERT_TRUE(bitmap);
  RecordingContext ctx;
  ctx.fillRect(Rect(0, 0, 10, 10), Color::gray());
  ctx.saveGState();
  ctx.concatCTM(AffineTransform::makeTranslation(5, 7));
  ctx.setInterpolationQuality(InterpolationQuality::Low);
  ctx.drawImage(*bitmap, Rect(0, 0, 40, 20), false);
  ctx.drawText("Scan_00001", Rect(1, 2, 30, 12), {Color::lightGray()});
  // Restored before any record is read, so the rectangles below must come from the transform kept
  // with each operation, not from the context's current one.
  ctx.restoreGState();

  auto fills = ctx.operationsOf(Kind::FillRect);
  // An ASSERT, since indexing an empty result below would be undefined.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, Color::gray());
  EXPECT_EQ(fills[0].deviceRect(), Rect(0, 0, 10, 10));

  auto images = ctx.operationsOf(Kind::DrawImage);
  ASSERT_EQ(images.size(), 1u);
  // Compared by address: the record points at the caller's own bitmap.
  EXPECT_EQ(images[0].bitmap, bitmap.get());
  EXPECT_EQ(images[0].pixelsWide, 40);
  EXPECT_EQ(images[0].pixelsHigh, 20);
  EXPECT_EQ(images[0].quality, InterpolationQuality::Low);
  EXPECT_FALSE(images[0].flipped);
  EXPECT_EQ(images[0].deviceRect(), Rect(5, 7, 40, 20));

  auto texts = ctx.operationsOf(Kind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Scan_00001");
  EXPECT_EQ(texts[0].color, Color::lightGray());
  // The translation moves the origin to (1 + 5, 2 + 7) and leaves the size alone.
  EXPECT_EQ(texts[0].deviceRect(), Rect(6, 9, 30, 12));
}

}  // namespace
