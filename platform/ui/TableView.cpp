/*
 * Turns data source values into drawn cells and tracks the selected row. Drawing goes row by row:
 * each column's cell is filled by preparedCell, adjusted by the delegate, then drawn into its
 * computed frame. Selection changes all pass through setSelected, which tells the listeners and
 * then the delegate.
 */
#include "platform/ui/TableView.h"

#include "platform/graphics/GraphicsContext.h"

namespace fb::ui {

std::string Cell::stringValue() const {
  if (const auto* s = std::any_cast<std::string>(&value_)) return *s;
  if (const auto* c = std::any_cast<const char*>(&value_)) return *c ? *c : "";
  return "";
}

void Cell::drawInteriorWithFrame(const Rect& cellFrame, View&,
                                 fb::graphics::GraphicsContext& context) {
  std::string text = stringValue();
  if (!text.empty()) context.drawText(text, cellFrame, fb::graphics::TextStyle{});
}

Rect TableView::frameOfCellAtColumn(int column, int row) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return Rect();
  double x = 0;
  for (int i = 0; i < column; ++i) x += columns_[i]->width();
  // With columns 100 wide and rows 17 high, column 1 of row 2 starts at (100, 34). The row is not
  // range-checked here.
  return Rect(x, row * rowHeight_, columns_[column]->width(), rowHeight_);
}

void TableView::drawRow(int row, fb::graphics::GraphicsContext& context) {
  if (row < 0 || row >= numberOfRows()) return;
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    Cell& cell = preparedCell(column, row);
    cell.setHighlighted(row == selected_);
    cell.drawInteriorWithFrame(frameOfCellAtColumn(column, row), *this, context);
    // A column uses one cell for all its rows, so the highlight must not carry over to the next
    // row.
    cell.setHighlighted(false);
  }
}

TableColumn& TableView::addTableColumn(std::string identifier) {
  columns_.push_back(std::make_unique<TableColumn>(std::move(identifier)));
  changed(Property::tableColumns);
  return *columns_.back();
}

TableColumn* TableView::tableColumnAt(int index) const {
  if (index < 0 || index >= static_cast<int>(columns_.size())) return nullptr;
  return columns_[index].get();
}

int TableView::numberOfRows() {
  if (!dataSource_) return 0;
  int n = dataSource_->numberOfRowsInTableView(*this);
  return n < 0 ? 0 : n;
}

std::any TableView::objectValue(int column, int row) {
  if (!dataSource_ || row < 0 || row >= numberOfRows()) return {};
  // A column out of range still reaches the data source, as a null column.
  return dataSource_->objectValueForTableColumn(*this, tableColumnAt(column), row);
}

Cell& TableView::preparedCell(int column, int row) {
  TableColumn* col = tableColumnAt(column);
  static thread_local Cell fallback;
  // The returned cell is reused: preparing another row of the same column overwrites its value.
  Cell& cell = col ? col->dataCell() : fallback;
  cell.setObjectValue(objectValue(column, row));
  if (delegate_ && row >= 0 && row < numberOfRows()) {
    delegate_->willDisplayCell(*this, cell, col, row);
  }
  return cell;
}

void TableView::reloadData() {
  ++reloads_;
  changed(Property::reloadData);
  // With row 3 selected and 3 rows left, the selection becomes -1 and the delegate is told.
  if (selected_ >= numberOfRows()) setSelected(-1);
}

void TableView::selectRow(int row) {
  if (row < 0 || row >= numberOfRows()) return;
  setSelected(row);
}

void TableView::deselectAll() {
  setSelected(-1);
}

void TableView::setSelected(int row) {
  if (row == selected_) return;
  // Stored before the notifications, so that listeners and the delegate read the new row.
  selected_ = row;
  changed(Property::selectedRow);
  if (delegate_) delegate_->tableViewSelectionDidChange(*this);
}

}  // namespace fb::ui
