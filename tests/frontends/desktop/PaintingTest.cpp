// The window's drawing on QPainter: the view's coordinates (y up unless flipped), the CTM in the
// platform's order, images with their first row at the top on both drawing paths (direct and
// smoothly scaled), text never mirrored, and the bitmap layouts Qt shows as they are.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "QtTestApplication.h"
#include "frontends/desktop/BitmapImage.h"
#include "frontends/desktop/QPainterContext.h"
#include "platform/image/Bitmap.h"

using fb::graphics::AffineTransform;
using fb::graphics::Color;
using fb::graphics::Rect;

namespace {

const bool kQtApplication = fbtest::useQtApplication(true);

QImage canvas(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// A 2 × 2 RGB page: first row red, blue; second row green, black.
std::unique_ptr<fb::image::Bitmap> quadrants() {
  auto b = fb::image::Bitmap::createPacked(2, 2, 24);
  const std::uint8_t rows[2][6] = {{255, 0, 0, 0, 0, 255}, {0, 255, 0, 0, 0, 0}};
  for (int y = 0; y < 2; ++y) std::copy(rows[y], rows[y] + 6, b->row(y));
  return b;
}

// The dominant colour name at a point: "red", "blue", "green", "black", "white" or "?".
std::string colourAt(const QImage& image, int x, int y) {
  QColor c = image.pixelColor(x, y);
  auto high = [](int v) { return v > 160; };
  auto low = [](int v) { return v < 90; };
  if (high(c.red()) && low(c.green()) && low(c.blue())) return "red";
  if (low(c.red()) && low(c.green()) && high(c.blue())) return "blue";
  if (low(c.red()) && high(c.green()) && low(c.blue())) return "green";
  if (low(c.red()) && low(c.green()) && low(c.blue())) return "black";
  if (high(c.red()) && high(c.green()) && high(c.blue())) return "white";
  return "?";
}

}  // namespace

TEST(QPainterContext, AViewThatIsNotFlippedHasItsOriginAtTheBottomLeft) {
  QImage image = canvas(100, 50);
  {
    QPainter p(&image);
    fbdesk::QPainterContext context(p, fbdesk::viewBaseTransform(false, 50));
    context.fillRect(Rect(0, 0, 10, 10), Color{1, 0, 0, 1});
  }
  EXPECT_EQ(colourAt(image, 5, 45), "red");
  EXPECT_EQ(colourAt(image, 5, 5), "white");
}

TEST(QPainterContext, ConcatenationAppliesTheNewTransformFirst) {
  QImage image = canvas(100, 100);
  {
    QPainter p(&image);
    fbdesk::QPainterContext context(p, fbdesk::viewBaseTransform(true, 100));
    context.concatCTM(AffineTransform::makeTranslation(10, 0));
    context.concatCTM(AffineTransform::makeScale(2, 2));
    // (0..5) scaled to (0..10), then moved right by 10: x 10..20.
    context.fillRect(Rect(0, 0, 5, 5), Color{0, 0, 1, 1});
    context.saveGState();
    context.concatCTM(AffineTransform::makeTranslation(20, 0));
    context.restoreGState();
    context.restoreGState();  // without a save: nothing
    context.fillRect(Rect(0, 10, 5, 5), Color{0, 1, 0, 1});
  }
  EXPECT_EQ(colourAt(image, 9, 5), "white");
  EXPECT_EQ(colourAt(image, 15, 5), "blue");
  EXPECT_EQ(colourAt(image, 21, 5), "white");
  EXPECT_EQ(colourAt(image, 15, 25), "green") << "restore brought the CTM back";
}

// Both drawing paths (straight and from the scaled cache) and both kinds of view put the
// bitmap's first row at the top of the rectangle.
TEST(QPainterContext, ImagesLandTheRightWayUpOnEveryPath) {
  struct Case {
    const char* name;
    bool viewFlipped;
    bool useCache;
  } cases[] = {{"view y up, direct", false, false},
               {"view y up, scaled copy", false, true},
               {"flipped view, direct", true, false},
               {"flipped view, scaled copy", true, true}};
  auto bitmap = quadrants();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = canvas(40, 40);
    fbdesk::ScaledImageCache cache(4);
    {
      QPainter p(&image);
      fbdesk::QPainterContext context(p, fbdesk::viewBaseTransform(c.viewFlipped, 40),
                                      c.useCache ? &cache : nullptr);
      context.drawImage(*bitmap, Rect(0, 0, 40, 40), c.viewFlipped);
    }
    EXPECT_EQ(colourAt(image, 10, 10), "red");
    EXPECT_EQ(colourAt(image, 30, 10), "blue");
    EXPECT_EQ(colourAt(image, 10, 30), "green");
    EXPECT_EQ(colourAt(image, 30, 30), "black");
    EXPECT_EQ(cache.size(), c.useCache ? 1u : 0u);
  }
}

// A quarter turn (the orientation of a page scanned sideways) turns the same way on both paths.
TEST(QPainterContext, AQuarterTurnIsTheSameWithAndWithoutTheCache) {
  auto bitmap = quadrants();
  // Orientation 6 of a 2 × 2 page at scale 20: (0, -1, 1, 0, 0, 2) followed by the scale.
  const AffineTransform turn{0, -20, 20, 0, 0, 40};
  QImage results[2];
  for (int i = 0; i < 2; ++i) {
    results[i] = canvas(40, 40);
    fbdesk::ScaledImageCache cache(4);
    QPainter p(&results[i]);
    fbdesk::QPainterContext context(p, fbdesk::viewBaseTransform(false, 40), i ? &cache : nullptr);
    context.concatCTM(turn);
    context.drawImage(*bitmap, Rect(0, 0, 2, 2), false);
  }
  for (auto [x, y] : {std::pair{10, 10}, {30, 10}, {10, 30}, {30, 30}})
    EXPECT_EQ(colourAt(results[0], x, y), colourAt(results[1], x, y)) << x << "," << y;
  EXPECT_NE(colourAt(results[0], 10, 10), "white");
}

TEST(QPainterContext, TextIsNeverMirrored) {
  QImage viaContext = canvas(120, 40);
  QImage direct = canvas(120, 40);
  {
    QPainter p(&viaContext);
    fbdesk::QPainterContext context(p, fbdesk::viewBaseTransform(false, 40));
    // In y-up coordinates the box (10, 5, 100, 30) is 5 points above the bottom.
    context.drawText("Page_00001", Rect(10, 5, 100, 30), {Color::black()});
  }
  {
    QPainter p(&direct);
    p.setPen(Qt::black);
    p.drawText(QRectF(10, 5, 100, 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               "Page_00001");
  }
  EXPECT_EQ(viaContext, direct);
}

TEST(BitmapImage, QtShowsThePagesOwnPixels) {
  struct Case {
    int bitsPerPixel;
    QImage::Format format;
  } cases[] = {
      {1, QImage::Format_Mono}, {8, QImage::Format_Grayscale8}, {24, QImage::Format_RGB888}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitsPerPixel);
    auto b = fb::image::Bitmap::createPacked(16, 4, c.bitsPerPixel);
    ASSERT_TRUE(b);
    QImage view = fbdesk::imageViewOf(*b);
    EXPECT_EQ(view.format(), c.format);
    EXPECT_EQ(view.size(), QSize(16, 4));
    EXPECT_EQ(view.constBits(), b->bitmapData()) << "shared, not copied";
  }
  // Line art: a clear bit is black, a set bit white.
  auto art = fb::image::Bitmap::createPacked(8, 1, 1);
  art->row(0)[0] = 0x0F;
  QImage view = fbdesk::imageViewOf(*art);
  EXPECT_EQ(view.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(view.pixelColor(7, 0), QColor(Qt::white));
  // A layout Qt has no format for is refused, not misread.
  auto deep = fb::image::Bitmap::create(4, 4, 16, 1, 16, 8, fb::image::ColorSpace::CalibratedWhite);
  ASSERT_TRUE(deep);
  EXPECT_TRUE(fbdesk::imageViewOf(*deep).isNull());
}

TEST(BitmapImage, TheCacheKeepsOneCopyPerSizeAndForgetsTheOldest) {
  auto bitmap = quadrants();
  fbdesk::ScaledImageCache cache(2);
  QRect target;
  QImage a = cache.transformed(*bitmap, QTransform::fromScale(5, 5), &target);
  EXPECT_EQ(a.size(), QSize(10, 10));
  EXPECT_EQ(target, QRect(0, 0, 10, 10));
  QImage again = cache.transformed(*bitmap, QTransform::fromScale(5, 5).translate(3, 0), &target);
  EXPECT_EQ(again.cacheKey(), a.cacheKey()) << "the same size is drawn from the same copy";
  EXPECT_EQ(cache.size(), 1u);
  cache.transformed(*bitmap, QTransform::fromScale(6, 6), nullptr);
  cache.transformed(*bitmap, QTransform::fromScale(7, 7), nullptr);
  EXPECT_EQ(cache.size(), 2u);
  // Mirrored: the first row lands at the bottom.
  QImage mirrored = cache.transformed(*bitmap, QTransform(10, 0, 0, -10, 0, 20), &target);
  EXPECT_EQ(target, QRect(0, 0, 20, 20));
  EXPECT_EQ(colourAt(mirrored, 5, 15), "red");
  EXPECT_TRUE(fbdesk::keepsAxes(QTransform(0, 1, -1, 0, 0, 0)));
  EXPECT_FALSE(fbdesk::keepsAxes(QTransform().rotate(30)));
}
