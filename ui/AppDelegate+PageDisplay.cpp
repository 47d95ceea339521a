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

// The casts to a 64-bit integer drop the fraction, so a height of 92.25 is logged as 92.
void logRect(const char* x, const char* y, const char* h, const char* w,
             const fb::graphics::Rect& r) {
  fblog::intValue(x, static_cast<std::int64_t>(r.minX()));
  fblog::intValue(y, static_cast<std::int64_t>(r.minY()));
  fblog::intValue(h, static_cast<std::int64_t>(r.height()));
  fblog::intValue(w, static_cast<std::int64_t>(r.width()));
}

// The 1 × 1 rectangle at the frame's top-left corner (y grows upwards).
fb::graphics::Rect topLeftCorner(const fb::graphics::Rect& frame) {
  // As y grows upwards, the top edge is minY + height: a frame at (0, 0) and 810 high gives the
  // corner (0, 810). Scrolling to it brings the top of the page into view rather than its bottom.
  return fb::graphics::Rect(frame.minX(), frame.minY() + frame.height(), 1, 1);
}

}  // namespace

// Tells only the image view. _fitOrAcutalImage, which the commands and the delegate test, is not
// touched here, so a caller that changes the mode sets both.
void AppDelegate::previewSetFitorAcutalImage(std::int32_t mode) {
  if (mImageView) mImageView->setFitorAcutalImage(mode);
}

// A row outside cellInfos, -1 included, returns before anything changes, so a pending
// mNeedSetImage stays pending.
void AppDelegate::showFitlSizeImage(std::int32_t row) {
  if (row < 0 || static_cast<std::size_t>(row) >= cellInfos.size() || !previewView) return;
  fblog::entry("showFitlSizeImage");
  if (showImageScrollView) {
    showImageScrollView->setHasVerticalScroller(false);
    showImageScrollView->setHasHorizontalScroller(false);
  }
  previewView->setFrame(orgRect);
  logRect("FitlSizeImage.x", "FitlSizeImage.y", "FitlSizeImage.height", "FitlSizeImage.width",
          orgRect);
  const CellInfo& record = *cellInfos[row];
  // With saving on, the file is handed to the view only after a new selection has set
  // mNeedSetImage; other redraws keep the image the view already has. With saving off it is handed
  // over at each call, since the row shown is then usually the last one and no selection announces
  // it.
  if ((mNeedSetImage || mMenuFileSave == 0) && mImageView)
    mImageView->setImagePath(record.imageFullPath(), record.imageIndex());
  mNeedSetImage = false;
  previewView->scrollRectToVisible(topLeftCorner(previewView->frame()));
  // The page may be the same and the frame too while the mode changed: draw again.
  previewView->setNeedsDisplay(true);
  fblog::exit("showFitlSizeImage");
}

void AppDelegate::showActualSizeImage(std::int32_t row) {
  if (row < 0 || static_cast<std::size_t>(row) >= cellInfos.size() || !previewView) return;
  fblog::entry("showActualSizeImage");
  if (showImageScrollView) {
    showImageScrollView->setHasVerticalScroller(false);
    showImageScrollView->setHasHorizontalScroller(false);
  }
  logRect("ActualSizeImage.x", "ActualSizeImage.y", "ActualSizeImage.height",
          "ActualSizeImage.width", orgRect);
  const CellInfo& record = *cellInfos[row];
  if ((mNeedSetImage || mMenuFileSave == 0) && mImageView)
    mImageView->setImagePath(record.imageFullPath(), record.imageIndex());

  // Only the path is passed, not the record's page number, so the records of one multi-page file
  // share the same measure.
  const PixelSize largest = largestPagePixelSize(record.imageFullPath());
  // The visible area is the starting size, and each side grows only when the page is strictly
  // larger. In an area 600 high, a page of 800 gives 810 and a scroller, while a page of 600
  // leaves 600 and none.
  fb::graphics::Rect frame = showImageScrollView ? showImageScrollView->frame() : orgRect;
  if (static_cast<double>(largest.height) > frame.height()) {
    frame.size.height = static_cast<double>(largest.height) + kActualExtraHeight;
    if (showImageScrollView) showImageScrollView->setHasVerticalScroller(true);
  }
  // Judged apart from the height, so a page may get one scroller, both or neither: 1000 wide in an
  // area of 700 gives 1015.
  if (static_cast<double>(largest.width) > frame.width()) {
    frame.size.width = static_cast<double>(largest.width) + kActualExtraWidth;
    if (showImageScrollView) showImageScrollView->setHasHorizontalScroller(true);
  }
  previewView->setFrame(frame);
  previewView->scrollRectToVisible(topLeftCorner(frame));
  previewView->setNeedsDisplay(true);
  mNeedSetImage = false;
  fblog::exit("showActualSizeImage");
}

// False means there is nothing to show: saving is on, no row is selected and no preview page is
// held. The commands then leave the mode as it was.
bool AppDelegate::prepareModeSwitch() {
  if (mMenuFileSave != 1) return true;
  if (_selectedRaw < 0 && !nonFileSaveImageInTempFolder) return false;
  // A row was selected while the preview page was still held. Dropping that page also clears
  // nonFileSaveImageInTempFolder, so rowForModeSwitch, called afterwards, returns the selected row
  // instead of the last one.
  if (changeThumbnailSelect && nonFileSaveImageInTempFolder) {
    dropPreviewPage();
    GetImageFromImageFolder();
    if (_tableViewMain) _tableViewMain->reloadData();
  }
  return true;
}

// Call after prepareModeSwitch, which may change both the list and the flag read here. An empty
// list gives -1, which the show methods ignore.
std::int32_t AppDelegate::rowForModeSwitch() {
  if (mMenuFileSave != 1 || nonFileSaveImageInTempFolder) {
    const auto last = static_cast<std::int32_t>(cellInfos.size()) - 1;
    fblog::intValue("[cellInfos count]-1", last);
    return last;
  }
  fblog::intValue("_selectedRaw", _selectedRaw);
  return _selectedRaw;
}

void AppDelegate::toolBarItemFitPage(Sender) {
  if (_fitOrAcutalImage == viewtransforms::kModeFit) return;
  fblog::entry("toolBarItemFitPage");
  if (prepareModeSwitch()) {
    if (previewView) previewView->setFrame(orgRect);
    previewSetFitorAcutalImage(viewtransforms::kModeFit);
    _fitOrAcutalImage = viewtransforms::kModeFit;
    // Cleared before the call, so with saving on the switch changes the frame and the drawing mode
    // but does not hand the file to the view again.
    mNeedSetImage = false;
    showFitlSizeImage(rowForModeSwitch());
  }
  fblog::exit("toolBarItemFitPage");
}

void AppDelegate::toolBarItemActualPage(Sender) {
  if (_fitOrAcutalImage == viewtransforms::kModeActual) return;
  fblog::entry("toolBarItemActualPage");
  if (prepareModeSwitch()) {
    previewSetFitorAcutalImage(viewtransforms::kModeActual);
    _fitOrAcutalImage = viewtransforms::kModeActual;
    // Unlike the fit command, a pending mNeedSetImage is still set here, so the file is handed
    // over if a selection is waiting. The line below clears it even when the row was refused.
    showActualSizeImage(rowForModeSwitch());
    mNeedSetImage = false;
  }
  fblog::exit("toolBarItemActualPage");
}

// With saving off menuFileSave collapses the page-list panel, so there is nothing for the divider
// to separate.
bool AppDelegate::splitView_shouldHideDividerAtIndex(fb::ui::SplitView&, int index) {
  if (mMenuFileSave == 1) return false;
  fblog::intValue("shouldHideDividerAtIndex", index);
  return true;
}

void AppDelegate::splitViewDidResizeSubviews(fb::ui::SplitView&) {
  // The actual-size frame starts from the scroll view's frame and must be worked out again after a
  // resize. With no selection the row is -1 and the call does nothing.
  if (_fitOrAcutalImage == viewtransforms::kModeActual) showActualSizeImage(_selectedRaw);
}
