// The page display through the application object: fitted and actual-size display, the Fit
// Page and Actual Page commands, and the split view's delegate.
#include <gtest/gtest.h>

#include "ui/WindowFixture.h"

namespace windowtest {
namespace {

using fb::graphics::Rect;

// Every check goes through the live application object. The helpers look the views up again at
// each call, so they report the state after the latest step, not a copy taken at set-up.
class PageDisplay : public WindowFixture {
 protected:
  fb::ui::ScrollView& scroll() { return *app().outlets.showImageScrollView; }
  // True when either scroller is on, so expecting false proves that both are off.
  bool scrollers() { return scroll().hasVerticalScroller() || scroll().hasHorizontalScroller(); }
  // The 1 × 1 rectangle at the preview frame's top-left corner.
  Rect corner() {
    // The top edge is minY plus height, since y grows upwards here: a frame of (216, 0, 700, 600)
    // gives (216, 600, 1, 1).
    const Rect& f = app().outlets.previewView->frame();
    return Rect(f.minX(), f.minY() + f.height(), 1, 1);
  }
};

TEST_F(PageDisplay, FitModeShowsTheRowInTheFitFrameWithoutScrollers) {
  // The widths run 40, 50, 60, 70, so the width of 70 checked below can come from row 3 alone.
  for (int i = 0; i < 4; ++i) addJpeg("p" + std::to_string(i) + ".jpg", {40 + 10 * i, 60});
  // The scroller and the oversized frame are deliberately wrong for fit mode. Selecting the row
  // has to correct both, so the checks cannot pass on leftover state.
  scroll().setHasVerticalScroller(true);
  app().outlets.previewView->setFrame(Rect(0, 0, 3000, 3000));
  app().outlets._tableViewMain->userSelectRow(3);
  EXPECT_EQ(app().outlets.previewView->frame(), app().display.orgRect);
  EXPECT_FALSE(scrollers());
  EXPECT_EQ(preview().loadedPath(), scans("p3.jpg"));
  EXPECT_EQ(preview().image()->pixelsWide(), 70);
  EXPECT_EQ(app().outlets.previewView->lastScrollRectToVisible(), corner());
}

TEST_F(PageDisplay, ActualSizeGrowsTheFrameToTheLargestPageWithScrollersAsNeeded) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    const char* file;
    Rect frame;  // expected, with the scroll view at (216, 0, 700, 600)
    bool vertical, horizontal;
  };
  // Each expected frame keeps the scroll view's origin. Its width is the larger of 700 and the
  // widest page plus 15, its height the larger of 600 and the tallest page plus 10. A scroller is
  // expected only in a direction where the frame outgrows the view.
  const Case cases[] = {
      {"A4_300dpi",
       [](const std::string& p) {
         writePng(p, {2480, 3508, 8});
       },
       "A4.png", Rect(216, 0, 2495, 3518), true, true},
      {"smaller_than_the_view",
       [](const std::string& p) {
         // 300 + 15 and 200 + 10 both stay below 700 × 600, so the frame is the view's own.
         writePng(p, {300, 200, 8});
       },
       "small.png", Rect(216, 0, 700, 600), false, false},
      // Pages of differing sizes: the largest in each direction.
      {"multi_page_tiff",
       [](const std::string& p) {
         // The width comes from the first page (900 + 15) and the height from the second (800 +
         // 10), so measuring either page alone would fail.
         writeTiff(p, {PageSpec{900, 500, 8}, PageSpec{600, 800, 8}});
       },
       "Batch.tif", Rect(216, 0, 915, 810), true, true},
      // A PDF page counts at its own size, as the preview draws it.
      {"pdf_page",
       [](const std::string& p) {
         // 595 + 15 = 610 fits in 700, but 842 + 10 = 852 exceeds 600: one scroller only.
         writePdf(p, {{595, 842}});
       },
       "Doc.pdf", Rect(216, 0, 700, 852), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one application. Both lists and the loader's index must go back together, or
    // the index left by the last case would pass over the new entry.
    app().pageList.cellInfos.clear();
    app().pageList.imageFilePath.clear();
    iNextImage = 0;
    scroll().setFrame(Rect(216, 0, 700, 600));
    c.write(scans(c.file));
    addPages(scans(c.file));
    // Raised beforehand so that finding it lowered at the end shows that displaying the page
    // cleared it.
    app().display.mNeedSetImage = true;
    app().showActualSizeImage(0);
    EXPECT_EQ(app().outlets.previewView->frame(), c.frame);
    EXPECT_EQ(scroll().hasVerticalScroller(), c.vertical);
    EXPECT_EQ(scroll().hasHorizontalScroller(), c.horizontal);
    // The frame starts at y = 0, so its height is also the y of its top edge.
    EXPECT_EQ(app().outlets.previewView->lastScrollRectToVisible(),
              Rect(216, c.frame.height(), 1, 1));
    EXPECT_EQ(preview().loadedPath(), scans(c.file));
    EXPECT_FALSE(app().display.mNeedSetImage);
  }
}

TEST_F(PageDisplay, ARowOutsideTheListLeavesThePreviewAlone) {
  addJpeg("a.jpg");
  const Rect before(1, 2, 3, 4);
  app().outlets.previewView->setFrame(before);
  // With one page listed only row 0 exists; 1 is the first index past the end and -1 is what lies
  // before the start.
  for (int row : {-1, 1, 99}) {
    app().showFitlSizeImage(row);
    app().showActualSizeImage(row);
    EXPECT_EQ(app().outlets.previewView->frame(), before);
    EXPECT_TRUE(preview().loadedPath().empty());
  }
}

TEST_F(PageDisplay, SwitchingModesRedrawsThePageWithoutReloadingIt) {
  addJpeg("a.jpg", {300, 200});
  app().outlets._tableViewMain->userSelectRow(0);
  // Kept as a bare pointer for identity: a reload would put another bitmap in the preview, even
  // with equal pixels.
  const fb::image::Bitmap* shown = preview().image();
  app().outlets.feederBenchToolbar_ActualPage->press();
  // 1 is fitted and 2 is actual size. The page list and the preview each hold the mode, and the
  // two must change together.
  EXPECT_EQ(app().pageList._fitOrAcutalImage, 2);
  EXPECT_EQ(preview().fitorActualImage(), 2);
  // The 300 × 200 page with its margins fits inside the scroll view, so actual size takes the
  // view's frame.
  EXPECT_EQ(app().outlets.previewView->frame(), scroll().frame());
  EXPECT_EQ(preview().image(), shown);
  // The bitmap stays the same, so the mode switch itself has to ask for the redraw.
  EXPECT_TRUE(app().outlets.previewView->needsDisplay());

  app().outlets.feederBenchToolbar_FitPage->press();
  EXPECT_EQ(app().pageList._fitOrAcutalImage, 1);
  EXPECT_EQ(preview().fitorActualImage(), 1);
  EXPECT_EQ(app().outlets.previewView->frame(), app().display.orgRect);
  EXPECT_EQ(preview().image(), shown);
}

TEST_F(PageDisplay, TheCommandForTheCurrentModeDoesNothing) {
  addJpeg("a.jpg");
  app().outlets._tableViewMain->userSelectRow(0);
  // A frame that neither mode would choose: if a command lays the page out again, this frame is
  // lost.
  const Rect moved(7, 7, 70, 70);
  app().outlets.previewView->setFrame(moved);
  app().outlets.feederBenchToolbar_FitPage->press();  // already fitted
  EXPECT_EQ(app().outlets.previewView->frame(), moved);

  app().outlets.feederBenchToolbar_ActualPage->press();
  // Placed again after the first press, because that real change of mode has just set the frame.
  app().outlets.previewView->setFrame(moved);
  app().outlets.feederBenchToolbar_ActualPage->press();  // already actual
  EXPECT_EQ(app().outlets.previewView->frame(), moved);
}

TEST_F(PageDisplay, WithSavingOnAndNothingSelectedBothCommandsDoNothing) {
  addJpeg("a.jpg");
  app().outlets.feederBenchToolbar_ActualPage->press();
  EXPECT_EQ(app().pageList._fitOrAcutalImage, 1);
  EXPECT_TRUE(preview().loadedPath().empty());
  // The mode is set directly so that Fit Page is not refused as already current; the missing
  // selection is then the only reason left for it to do nothing.
  app().pageList._fitOrAcutalImage = 2;
  app().outlets.feederBenchToolbar_FitPage->press();
  EXPECT_EQ(app().pageList._fitOrAcutalImage, 2);
  EXPECT_TRUE(preview().loadedPath().empty());
}

TEST_F(PageDisplay, WithSavingOffFitPageShowsThePreviewPageReloadedFromItsFile) {
  addJpeg("a.jpg");
  addJpeg("b.jpg");
  // The save dispatcher's preview page is the last record.
  writeJpeg(app().paths().previewPage, {90, 45});
  addPages(app().paths().previewPage);
  app().output.mMenuFileSave = 0;
  app().pageList.nonFileSaveImageInTempFolder = true;
  // Actual size is the starting mode, since Fit Page does nothing when the page is already fitted.
  app().pageList._fitOrAcutalImage = 2;
  app().display.mNeedSetImage = false;
  // With the preview emptied and the flag above lowered, any picture found after the press must
  // have been read from the file by the command.
  preview().setImage(nullptr, std::nullopt);

  app().outlets.feederBenchToolbar_FitPage->press();
  EXPECT_EQ(app().pageList._fitOrAcutalImage, 1);
  EXPECT_EQ(preview().loadedPath(), app().paths().previewPage);
  ASSERT_NE(preview().image(), nullptr);
  // 90 is the width written for the preview page above, which tells it from the two saved pages.
  EXPECT_EQ(preview().image()->pixelsWide(), 90);
  EXPECT_EQ(app().outlets.previewView->frame(), app().display.orgRect);
  // Saving off: the preview page is kept.
  EXPECT_EQ(app().pageList.imageFilePath.size(), 3u);
}

TEST_F(PageDisplay, ARowChosenSinceTheScanDropsThePreviewPageWhenSavingIsOn) {
  addJpeg("a.jpg");
  writeJpeg(app().paths().previewPage);
  addPages(app().paths().previewPage);
  app().pageList.nonFileSaveImageInTempFolder = true;
  // The flag and the remembered row stand in for a user's choice. Going through the table would
  // display the page before the command is pressed.
  app().display.changeThumbnailSelect = true;
  app().pageList._selectedRaw = 0;
  // Taken after the pages are added, so that only reloads caused by the command are counted.
  const auto reloads = app().outlets._tableViewMain->reloadCount();
  app().outlets.feederBenchToolbar_ActualPage->press();
  EXPECT_FALSE(app().pageList.nonFileSaveImageInTempFolder);
  EXPECT_EQ(app().pageList.imageFilePath, (std::vector<std::string>{scans("a.jpg")}));
  // Its record leaves with it: no row appears for it.
  ASSERT_EQ(app().pageList.cellInfos.size(), 1u);
  EXPECT_EQ(app().pageList.cellInfos[0]->imageFullPath(), scans("a.jpg"));
  EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), 1);
  // The index steps back with the dropped record. Left at 2, it would skip the next saved page,
  // which takes the freed place.
  EXPECT_EQ(iNextImage, 1);
  EXPECT_EQ(app().outlets._tableViewMain->reloadCount(), reloads + 1);
  EXPECT_EQ(preview().loadedPath(), scans("a.jpg"));
}

TEST_F(PageDisplay, TheDividerHidesWhileSavingIsOffAndAResizeReShowsActualSize) {
  fb::ui::SplitView& split = *app().outlets.feederBenchSplitView;
  EXPECT_FALSE(split.isDividerHidden(0));
  // The answer follows the setting at the next query, with no layout or reload in between.
  app().output.mMenuFileSave = 0;
  EXPECT_TRUE(split.isDividerHidden(0));
  // Needed for the steps below as well: with saving off the table shows one row fewer than there
  // are records, so the single page could not be selected.
  app().output.mMenuFileSave = 1;

  addJpeg("a.jpg", {1000, 100});
  app().outlets._tableViewMain->userSelectRow(0);
  // Fit mode: a resize keeps the preview's frame.
  const Rect kept = app().outlets.previewView->frame();
  scroll().setFrame(Rect(216, 0, 500, 600));
  // Changing the scroll view's frame is not enough; this call plays the part of the user's drag
  // that the split view reports.
  split.userResizedSubviews();
  EXPECT_EQ(app().outlets.previewView->frame(), kept);
  // Actual size: the frame follows the scroll view's new frame.
  app().outlets.feederBenchToolbar_ActualPage->press();
  // The page needs 1000 + 15 by 100 + 10. That overflowed the 500-wide view but fits in 1200 ×
  // 300, so the frame becomes the view's and the horizontal scroller has to go.
  scroll().setFrame(Rect(216, 0, 1200, 300));
  split.userResizedSubviews();
  EXPECT_EQ(app().outlets.previewView->frame(), Rect(216, 0, 1200, 300));
  EXPECT_FALSE(scroll().hasHorizontalScroller());
}

}  // namespace
}  // namespace windowtest
