// The page display: a page-list record shown fitted or at actual size, the Fit Page and Actual
// Page commands, and the split view's delegate.
#include "app/AppDelegate.h"
#include "log/Log.h"
#include "ui/CellInfo.h"
#include "ui/ImageView.h"
#include "ui/PageMeasure.h"
#include "ui/ViewTransforms.h"

namespace {

// Room around a page shown at actual size, beyond the page's pixels.
constexpr double kActualExtraHeight = 10;
constexpr double kActualExtraWidth = 15;

void logRect(const char* x, const char* y, const char* h, const char* w,
             const fb::graphics::Rect& r) {
  fblog::intValue(x, static_cast<std::int64_t>(r.minX()));
  fblog::intValue(y, static_cast<std::int64_t>(r.minY()));
  fblog::intValue(h, static_cast<std::int64_t>(r.height()));
  fblog::intValue(w, static_cast<std::int64_t>(r.width()));
}

// The 1 × 1 rectangle at the frame's top-left corner (y grows upwards).
fb::graphics::Rect topLeftCorner(const fb::graphics::Rect& frame) {
  // For a frame at (0, 0) of 600 × 800 this gives (0, 800, 1, 1), so scrolling to it brings the
  // top of the page into view, not the bottom.
  return fb::graphics::Rect(frame.minX(), frame.minY() + frame.height(), 1, 1);
}

}  // namespace

// Tells the image view alone. pageList._fitOrAcutalImage, which the selection and split-view
// handlers read, is set separately by the caller, and the two must agree.
void AppDelegate::previewSetFitorAcutalImage(std::int32_t mode) {
  if (outlets.mImageView) outlets.mImageView->setFitorAcutalImage(mode);
}

// Undoes what showActualSizeImage did to the preview: scrollers off, frame back to the fit frame
// in display.orgRect. A row outside the list, such as the -1 an empty list yields, returns before
// anything changes, and mNeedSetImage stays set for the next call.
void AppDelegate::showFitlSizeImage(std::int32_t row) {
  if (row < 0 || static_cast<std::size_t>(row) >= pageList.cellInfos.size() || !outlets.previewView)
    return;
  fblog::entry("showFitlSizeImage");
  if (outlets.showImageScrollView) {
    outlets.showImageScrollView->setHasVerticalScroller(false);
    outlets.showImageScrollView->setHasHorizontalScroller(false);
  }
  outlets.previewView->setFrame(display.orgRect);
  logRect("FitlSizeImage.x", "FitlSizeImage.y", "FitlSizeImage.height", "FitlSizeImage.width",
          display.orgRect);
  const CellInfo& record = *pageList.cellInfos[row];
  // While saving is on, the path is set again only after a new selection has raised mNeedSetImage;
  // with saving off it is set at every call.
  if ((display.mNeedSetImage || output.mMenuFileSave == 0) && outlets.mImageView)
    outlets.mImageView->setImagePath(record.imageFullPath(), record.imageIndex());
  display.mNeedSetImage = false;
  outlets.previewView->scrollRectToVisible(topLeftCorner(outlets.previewView->frame()));
  // The page may be the same and the frame too while the mode changed: draw again.
  outlets.previewView->setNeedsDisplay(true);
  fblog::exit("showFitlSizeImage");
}

void AppDelegate::showActualSizeImage(std::int32_t row) {
  if (row < 0 || static_cast<std::size_t>(row) >= pageList.cellInfos.size() || !outlets.previewView)
    return;
  fblog::entry("showActualSizeImage");
  if (outlets.showImageScrollView) {
    outlets.showImageScrollView->setHasVerticalScroller(false);
    outlets.showImageScrollView->setHasHorizontalScroller(false);
  }
  logRect("ActualSizeImage.x", "ActualSizeImage.y", "ActualSizeImage.height",
          "ActualSizeImage.width", display.orgRect);
  const CellInfo& record = *pageList.cellInfos[row];
  if ((display.mNeedSetImage || output.mMenuFileSave == 0) && outlets.mImageView)
    outlets.mImageView->setImagePath(record.imageFullPath(), record.imageIndex());

  const PixelSize largest = largestPagePixelSize(record.imageFullPath());
  // Starting from the visible area keeps a small page from shrinking the preview. Each side is
  // tested by itself: in an area of 600 × 800, a page of 1700 × 500 gives 1715 × 800 with the
  // horizontal scroller alone, and one of 1700 × 2200 gives 1715 × 2210 with both.
  fb::graphics::Rect frame =
      outlets.showImageScrollView ? outlets.showImageScrollView->frame() : display.orgRect;
  if (static_cast<double>(largest.height) > frame.height()) {
    frame.size.height = static_cast<double>(largest.height) + kActualExtraHeight;
    if (outlets.showImageScrollView) outlets.showImageScrollView->setHasVerticalScroller(true);
  }
  if (static_cast<double>(largest.width) > frame.width()) {
    frame.size.width = static_cast<double>(largest.width) + kActualExtraWidth;
    if (outlets.showImageScrollView) outlets.showImageScrollView->setHasHorizontalScroller(true);
  }
  outlets.previewView->setFrame(frame);
  // Comes after setFrame because the corner is that of the enlarged frame.
  outlets.previewView->scrollRectToVisible(topLeftCorner(frame));
  outlets.previewView->setNeedsDisplay(true);
  display.mNeedSetImage = false;
  fblog::exit("showActualSizeImage");
}

// Says whether there is a page to switch, and must run before rowForModeSwitch. If a row was
// chosen while the preview page was still listed, that page is dropped here and the folder read
// again; dropPreviewPage clears nonFileSaveImageInTempFolder, which makes rowForModeSwitch return
// the chosen row instead of the last one.
bool AppDelegate::prepareModeSwitch() {
  if (output.mMenuFileSave != 1) return true;
  if (pageList._selectedRaw < 0 && !pageList.nonFileSaveImageInTempFolder) return false;
  if (display.changeThumbnailSelect && pageList.nonFileSaveImageInTempFolder) {
    dropPreviewPage();
    GetImageFromImageFolder();
    if (outlets._tableViewMain) outlets._tableViewMain->reloadData();
  }
  return true;
}

std::int32_t AppDelegate::rowForModeSwitch() {
  if (output.mMenuFileSave != 1 || pageList.nonFileSaveImageInTempFolder) {
    // Five records give row 4. An empty list gives -1, which both display methods turn away.
    const auto last = static_cast<std::int32_t>(pageList.cellInfos.size()) - 1;
    fblog::intValue("[cellInfos count]-1", last);
    return last;
  }
  fblog::intValue("_selectedRaw", pageList._selectedRaw);
  return pageList._selectedRaw;
}

void AppDelegate::toolBarItemFitPage(Sender) {
  if (pageList._fitOrAcutalImage == viewtransforms::kModeFit) return;
  fblog::entry("toolBarItemFitPage");
  if (prepareModeSwitch()) {
    if (outlets.previewView) outlets.previewView->setFrame(display.orgRect);
    previewSetFitorAcutalImage(viewtransforms::kModeFit);
    pageList._fitOrAcutalImage = viewtransforms::kModeFit;
    // Cleared before the display, so with saving on the page already in the image view is redrawn
    // in the new mode without its path being set again.
    display.mNeedSetImage = false;
    showFitlSizeImage(rowForModeSwitch());
  }
  fblog::exit("toolBarItemFitPage");
}

void AppDelegate::toolBarItemActualPage(Sender) {
  if (pageList._fitOrAcutalImage == viewtransforms::kModeActual) return;
  fblog::entry("toolBarItemActualPage");
  if (prepareModeSwitch()) {
    previewSetFitorAcutalImage(viewtransforms::kModeActual);
    pageList._fitOrAcutalImage = viewtransforms::kModeActual;
    showActualSizeImage(rowForModeSwitch());
    // showActualSizeImage clears this as well, but not when it returns early for a row outside the
    // list.
    display.mNeedSetImage = false;
  }
  fblog::exit("toolBarItemActualPage");
}

// With saving off, menuFileSave has collapsed the page-list panel, so there is nothing for the
// divider to separate.
bool AppDelegate::splitView_shouldHideDividerAtIndex(fb::ui::SplitView&, int index) {
  if (output.mMenuFileSave == 1) return false;
  fblog::intValue("shouldHideDividerAtIndex", index);
  return true;
}

// At actual size the frame and scrollers are worked out from the scroll view's frame, so they are
// computed again after a resize. This also scrolls back to the page's top-left corner. With no row
// selected (-1) nothing happens.
void AppDelegate::splitViewDidResizeSubviews(fb::ui::SplitView&) {
  if (pageList._fitOrAcutalImage == viewtransforms::kModeActual)
    showActualSizeImage(pageList._selectedRaw);
}
