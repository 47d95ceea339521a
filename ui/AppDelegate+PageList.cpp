// The page list: the loader's glue and the three tables' data source and delegate.
#include <any>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "log/Log.h"
#include "twain/SourceSelection.h"
#include "ui/CellInfo.h"
#include "ui/CustomCell.h"
#include "ui/ImageView.h"
#include "ui/PageListLoader.h"
#include "ui/PageListRows.h"

namespace {

// The loader's view of the application: its alerts and the free-memory reading.
class AppLoaderServices final : public PageListLoaderServices {
 public:
  // Holds a reference to the application and is made as a local for a single load, so it must not
  // be kept beyond that.
  explicit AppLoaderServices(AppDelegate& app) : app_(app) {}

  void showNoDisplayImageMessage() override { app_.showNoDisplayImageMessage(); }
  void showMemoryNotEnoughMessage() override { app_.showMemoryNotEnoughMessage(); }
  std::uint64_t freeMemory() override { return app_.get_free_memory(); }

 private:
  AppDelegate& app_;
};

// Gathers the application's lists and the global page counters into the record the loader's
// functions take. The preview path goes in by address, pointing into the application's own paths,
// so the record is built afresh for each call and not stored.
PageListState pageListState(AppDelegate& app) {
  return PageListState{app.pageList.imageFilePath, app.pageList.cellInfos,   iNextImage,
                       gHighResolutionPage,        gHighResolutionPageCount, gNoDisplayAlertState,
                       &app.paths().previewPage};
}

}  // namespace

void AppDelegate::GetImageFromImageFolder() {
  PageListState state = pageListState(*this);
  AppLoaderServices services(*this);
  loadNewPages(state, services);
}

// The leading :: is needed: without it the name finds this member, which takes no arguments, and
// the call does not compile.
bool AppDelegate::previewPageListed() const {
  return ::previewPageListed(pageList.imageFilePath, pageList.cellInfos, paths().previewPage);
}

void AppDelegate::dropPreviewPage() {
  // From here on the row count and rowForModeSwitch no longer reckon with a preview page. The
  // table is not reloaded here; prepareModeSwitch does that itself after the call.
  pageList.nonFileSaveImageInTempFolder = false;
  PageListState state = pageListState(*this);
  ::dropPreviewPage(state);
}

// The tables are told apart by address. The chooser's two go to a temporary SourceChooserTables,
// which holds nothing but the application reference, so no state is lost between calls.
int AppDelegate::numberOfRowsInTableView(fb::ui::TableView& table) {
  if (&table == outlets._tableViewSelectSource || &table == outlets._tableViewTWAIN)
    return SourceChooserTables(*this).numberOfRowsInTableView(table);
  fblog::intValue("numberOfRowsInTableView -_tableViewMAIN count",
                  static_cast<std::int64_t>(pageList.cellInfos.size()));
  return pageListRowCount(pageList.cellInfos.size(), output.mMenuFileSave,
                          pageList.nonFileSaveImageInTempFolder);
}

std::any AppDelegate::objectValueForTableColumn(fb::ui::TableView& table,
                                                fb::ui::TableColumn* column, int row) {
  if (&table == outlets._tableViewSelectSource || &table == outlets._tableViewTWAIN)
    return SourceChooserTables(*this).objectValueForTableColumn(table, column, row);
  // A row outside the list gives an empty std::any. Otherwise it holds the list's own element
  // type, and a reader must cast to exactly that.
  if (row < 0 || static_cast<std::size_t>(row) >= pageList.cellInfos.size()) return {};
  return pageList.cellInfos[row];
}

void AppDelegate::willDisplayCell(fb::ui::TableView& table, fb::ui::Cell& cell,
                                  fb::ui::TableColumn*, int row) {
  if (&table != outlets._tableViewMain) return;
  if (row < 0 || static_cast<std::size_t>(row) >= pageList.cellInfos.size()) return;
  // A cell of another kind is left as it is.
  auto* pageCell = dynamic_cast<CustomCell*>(&cell);
  if (!pageCell) return;
  const CellInfo& record = *pageList.cellInfos[row];
  pageCell->setImage(record.image());
  pageCell->setTitle(record.title());
  pageCell->setSubtitle(record.subtitle());
  pageCell->setImagePath(record.imageFullPath());
  pageCell->setImageIndex(record.imageIndex());
}

void AppDelegate::tableViewSelectionDidChange(fb::ui::TableView& table) {
  if (&table == outlets._tableViewSelectSource || &table == outlets._tableViewTWAIN) {
    SourceChooserTables(*this).tableViewSelectionDidChange(table);
    return;
  }
  const int row = table.selectedRow();
  // A cleared selection leaves the page on display and _selectedRaw as they were.
  if (row == -1) return;
  // Must be set before the display call below, or with saving on the new row's image would not be
  // loaded.
  display.mNeedSetImage = true;
  if (outlets.mImageView) outlets.mImageView->setRelaseCGImageRef(1);
  if (pageList._fitOrAcutalImage == 1)
    showFitlSizeImage(row);
  else
    showActualSizeImage(row);
  pageList._selectedRaw = row;
  // Read by prepareModeSwitch. If row 2 is chosen while saving is on and the preview page is
  // listed, the next Fit or Actual command drops that page and shows row 2.
  display.changeThumbnailSelect = true;
}
