// The preview view on its own: loading by path, the properties it goes by, and where it draws.
#include <gtest/gtest.h>

#include "platform/graphics/RecordingContext.h"
#include "support/TempDir.h"
#include "ui/ImageView.h"
#include "ui/PageFiles.h"

namespace windowtest {
namespace {

using fb::graphics::RecordingContext;
using fb::graphics::Rect;
using Kind = RecordingContext::Kind;

// Only the size matters to these tests; the pixel contents are never compared.
std::shared_ptr<const fb::image::Bitmap> page(std::int64_t w, std::int64_t h) {
  return fb::image::Bitmap::createPacked(w, h, 8);
}

// An empty orientation stands for a file without that tag.
fb::image::ImageProperties properties(double dpiX, double dpiY, std::optional<int> orientation) {
  fb::image::ImageProperties p;
  p.dpiWidth = dpiX;
  p.dpiHeight = dpiY;
  p.orientation = orientation;
  return p;
}

// The drawn page's rectangle on the device.
Rect drawnPage(ImageView& view) {
  // Draws into a recorder in place of a screen, so the result is the rectangle after all
  // transforms, in device coordinates.
  RecordingContext ctx;
  view.drawRect(ctx, view.bounds());
  auto images = ctx.operationsOf(Kind::DrawImage);
  // EXPECT is used because ASSERT needs a function that returns void. The empty rectangle returned
  // below then keeps a missing draw from indexing an empty list.
  EXPECT_EQ(images.size(), 1u);
  return images.empty() ? Rect() : images[0].deviceRect();
}

TEST(ImageView, WithoutAnImageOnlyTheGreyBackgroundIsDrawn) {
  ImageView view(Rect(0, 0, 620, 820));
  EXPECT_TRUE(view.isOpaque());
  EXPECT_FALSE(view.isFlipped());
  RecordingContext ctx;
  view.drawRect(ctx, view.bounds());
  // An exact count of one shows that no image was attempted, and guards the indexing below.
  ASSERT_EQ(ctx.operations().size(), 1u);
  EXPECT_EQ(ctx.operations()[0].kind, Kind::FillRect);
  EXPECT_EQ(ctx.operations()[0].rect, Rect(0, 0, 620, 820));
  EXPECT_EQ(ctx.operations()[0].color, (fb::graphics::Color{0.75, 0.75, 0.75, 1}));
}

// The margins leave 820 - 20 = 800 points of height, a scale of about 0.228. The width would allow
// about 0.24, so the height decides and the page comes out about 566 wide.
TEST(ImageView, FitModeScalesByTheSmallerRatioAndPutsTheCornerFivePointsIn) {
  ImageView view(Rect(0, 0, 620, 820));
  view.setFitorAcutalImage(1);
  view.setImage(page(2480, 3508), properties(300, 300, 1));
  Rect drawn = drawnPage(view);
  EXPECT_NEAR(drawn.height(), 800, 1e-3);  // the height decides: 800 / 3508
  EXPECT_NEAR(drawn.width(), 2480 * (800.0 / 3508), 1e-3);
  EXPECT_NEAR(drawn.minX(), 5, 1e-6);
  EXPECT_NEAR(drawn.maxY(), 820 - 5, 1e-3);
}

TEST(ImageView, ActualSizeIsOnePixelPerPointWhateverTheViewsSize) {
  // The first view is far smaller than the page: its lower edge lies at 820 - 5 - 3508 = -2693,
  // below the view. The second has room for it all, and its origin at (300, 40) must not shift the
  // drawing.
  for (const Rect& frame : {Rect(0, 0, 620, 820), Rect(300, 40, 2495, 3518)}) {
    ImageView view(frame);
    view.setFitorAcutalImage(2);
    view.setImage(page(2480, 3508), properties(300, 300, 1));
    EXPECT_EQ(drawnPage(view), Rect(5, frame.height() - 5 - 3508, 2480, 3508));
  }
  // Mode 0, the start value, draws at actual size too.
  ImageView fresh(Rect(0, 0, 620, 820));
  fresh.setImage(page(100, 50), std::nullopt);
  EXPECT_EQ(drawnPage(fresh), Rect(5, 820 - 5 - 50, 100, 50));
}

// Orientation 6 is a quarter turn: (x, y) goes to (y, 100 - x), so 100 by 200 becomes 200 by 100.
// Uneven resolution stretches the height and leaves the width: 50 * 200 / 100 = 100. Tags outside
// 1 to 8 count as 1.
TEST(ImageView, PropertiesTurnAndStretchThePage) {
  struct Case {
    const char* name;
    std::int64_t w, h;
    std::optional<fb::image::ImageProperties> props;
    double drawnW, drawnH;
    fb::graphics::AffineTransform transform;
  };
  const Case cases[] = {
      {"orientation_6", 100, 200, properties(72, 72, 6), 200, 100, {0, -1, 1, 0, 0, 100}},
      {"tag_0_is_1", 100, 200, properties(72, 72, 0), 100, 200, {}},
      {"tag_9_is_1", 100, 200, properties(72, 72, 9), 100, 200, {}},
      {"200_by_100_dpi_twice_as_tall",
       100,
       50,
       properties(200, 100, 1),
       100,
       100,
       {1, 0, 0, 2, 0, 0}},
      {"no_properties_72_dpi", 100, 50, std::nullopt, 100, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageView view(Rect(0, 0, 620, 820));
    view.setFitorAcutalImage(2);
    view.setImage(page(c.w, c.h), c.props);
    // The transform covers only turning and stretching; the five-point inset is added while
    // drawing, as the drawn corner at (5, 815) shows.
    EXPECT_EQ(view.imageTransform(), c.transform);
    Rect drawn = drawnPage(view);
    EXPECT_DOUBLE_EQ(drawn.width(), c.drawnW);
    EXPECT_DOUBLE_EQ(drawn.height(), c.drawnH);
    EXPECT_DOUBLE_EQ(drawn.minX(), 5);
    EXPECT_DOUBLE_EQ(drawn.maxY(), 815);
  }
}

TEST(ImageView, LoadingByPathReadsThePageAndItsResolution) {
  fbtest::TempDir dir;
  writeTiff(dir.file("Batch.tif"), {PageSpec{40, 30, 24, 300, 300}, PageSpec{20, 60, 8, 200, 100}});
  ImageView view(Rect(0, 0, 620, 820));
  // Page indexes start at 0, so 1 is the second page, whose size and resolutions differ from the
  // first.
  view.setImagePath(dir.file("Batch.tif"), 1);
  ASSERT_NE(view.image(), nullptr);
  EXPECT_EQ(view.image()->pixelsWide(), 20);
  EXPECT_FLOAT_EQ(view.dpiWidth(), 200);
  EXPECT_FLOAT_EQ(view.dpiHeight(), 100);
  EXPECT_EQ(view.orientation(), 1);
  EXPECT_TRUE(view.needsDisplay());
  EXPECT_EQ(view.loadedPath(), dir.file("Batch.tif"));
  EXPECT_EQ(view.loadedIndex(), 1);

  // A PDF page carries no properties: 72 dpi both ways.
  writePdf(dir.file("Doc.pdf"), {{60, 80}, {100, 50}});
  view.setImagePath(dir.file("Doc.pdf"), 1);
  ASSERT_NE(view.image(), nullptr);
  EXPECT_EQ(view.image()->pixelsWide(), 100);
  EXPECT_FALSE(view.metadata().has_value());
  EXPECT_FLOAT_EQ(view.dpiWidth(), 72);

  // A file that cannot be opened leaves the previous page; a page beyond the file leaves none.
  fbtest::writeFile(dir.file("broken.jpg"), "no image");
  view.setImagePath(dir.file("broken.jpg"), 0);
  ASSERT_NE(view.image(), nullptr);
  // After the failed load the path still names the PDF, so path and image keep describing the same
  // page.
  EXPECT_EQ(view.loadedPath(), dir.file("Doc.pdf"));
  // The file has two pages, so index 2 is the first one beyond its end.
  view.setImagePath(dir.file("Batch.tif"), 2);
  EXPECT_EQ(view.image(), nullptr);
  RecordingContext ctx;
  view.drawRect(ctx, view.bounds());
  EXPECT_TRUE(ctx.operationsOf(Kind::DrawImage).empty());
}

TEST(ImageView, TheDrawAfterARowChangeGivesUpTheLoadsExtraHold) {
  fbtest::TempDir dir;
  writeJpeg(dir.file("a.jpg"));
  ImageView view(Rect(0, 0, 620, 820));
  view.setImagePath(dir.file("a.jpg"), 0);
  EXPECT_TRUE(view.holdsLoadReference());
  // Without the flag the hold stays.
  drawnPage(view);
  EXPECT_TRUE(view.holdsLoadReference());
  // The flag asks the next draw to drop the extra hold. That draw also clears the flag, so one
  // request releases once.
  view.setRelaseCGImageRef(1);
  RecordingContext ctx;
  view.drawRect(ctx, view.bounds());
  EXPECT_FALSE(view.holdsLoadReference());
  EXPECT_FALSE(view.relaseCGImageRef());
  // The view itself still holds the page, which stays drawable.
  ASSERT_NE(view.image(), nullptr);
  drawnPage(view);
  // Save and restore pair up around the page.
  EXPECT_EQ(ctx.saveDepth(), 0);
}

TEST(ImageView, TheModeIsStoredWithoutARedrawAndALiveResizeRedrawsAtOnce) {
  ImageView view(Rect(0, 0, 620, 820));
  std::vector<std::string> changes;
  view.addListener(
      [&](fb::ui::Object&, fb::ui::Property p) { changes.emplace_back(fb::ui::propertyName(p)); });
  view.setFitorAcutalImage(2);
  EXPECT_EQ(view.fitorActualImage(), 2);
  // Storing the mode notifies nobody, so a caller that wants the new mode shown has to cause the
  // redraw itself.
  EXPECT_TRUE(changes.empty());
  view.viewDidEndLiveResize();
  EXPECT_NE(std::find(changes.begin(), changes.end(), "display"), changes.end());
}

}  // namespace
}  // namespace windowtest
