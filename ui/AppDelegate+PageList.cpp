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
  explicit AppLoaderServices(AppDelegate& app) : app_(app) {}

  void showNoDisplayImageMessage() override { app_.showNoDisplayImageMessage(); }
  void showMemoryNotEnoughMessage() override { app_.showMemoryNotEnoughMessage(); }
  std::uint64_t freeMemory() override { return app_.get_free_memory(); }

 private:
  AppDelegate& app_;
};

PageListState pageListState(AppDelegate& app) {
  return PageListState{app.imageFilePath,
                       app.cellInfos,
                       iNextImage,
                       gHighResolutionPage,
                       gHighResolutionPageCount,
                       gNoDisplayAlertState,
                       &app.paths().previewPage};
}

}  // namespace

void AppDelegate::GetImageFromImageFolder() {
  PageListState state = pageListState(*this);
  AppLoaderServices services(*this);
  loadNewPages(state, services);
}

bool AppDelegate::previewPageListed() const {
  return ::previewPageListed(imageFilePath, cellInfos, paths().previewPage);
}

void AppDelegate::dropPreviewPage() {
  nonFileSaveImageInTempFolder = false;
  PageListState state = pageListState(*this);
  ::dropPreviewPage(state);
}

int AppDelegate::numberOfRowsInTableView(fb::ui::TableView& table) {
  if (&table == _tableViewSelectSource || &table == _tableViewTWAIN)
    return SourceChooserTables(*this).numberOfRowsInTableView(table);
  fblog::intValue("numberOfRowsInTableView -_tableViewMAIN count",
                  static_cast<std::int64_t>(cellInfos.size()));
  return pageListRowCount(cellInfos.size(), mMenuFileSave, nonFileSaveImageInTempFolder);
}

std::any AppDelegate::objectValueForTableColumn(fb::ui::TableView& table,
                                                fb::ui::TableColumn* column, int row) {
  if (&table == _tableViewSelectSource || &table == _tableViewTWAIN)
    return SourceChooserTables(*this).objectValueForTableColumn(table, column, row);
  if (row < 0 || static_cast<std::size_t>(row) >= cellInfos.size()) return {};
  return cellInfos[row];
}

void AppDelegate::willDisplayCell(fb::ui::TableView& table, fb::ui::Cell& cell,
                                  fb::ui::TableColumn*, int row) {
  if (&table != _tableViewMain) return;
  if (row < 0 || static_cast<std::size_t>(row) >= cellInfos.size()) return;
  auto* pageCell = dynamic_cast<CustomCell*>(&cell);
  if (!pageCell) return;
  const CellInfo& record = *cellInfos[row];
  pageCell->setImage(record.image());
  pageCell->setTitle(record.title());
  pageCell->setSubtitle(record.subtitle());
  pageCell->setImagePath(record.imageFullPath());
  pageCell->setImageIndex(record.imageIndex());
}

void AppDelegate::tableViewSelectionDidChange(fb::ui::TableView& table) {
  if (&table == _tableViewSelectSource || &table == _tableViewTWAIN) {
    SourceChooserTables(*this).tableViewSelectionDidChange(table);
    return;
  }
  const int row = table.selectedRow();
  if (row == -1) return;
  mNeedSetImage = true;
  if (mImageView) mImageView->setRelaseCGImageRef(1);
  if (_fitOrAcutalImage == 1)
    showFitlSizeImage(row);
  else
    showActualSizeImage(row);
  _selectedRaw = row;
  changeThumbnailSelect = true;
}
