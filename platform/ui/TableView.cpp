#include "platform/ui/TableView.h"

namespace fb::ui {

std::string Cell::stringValue() const {
  if (const auto* s = std::any_cast<std::string>(&value_)) return *s;
  if (const auto* c = std::any_cast<const char*>(&value_)) return *c ? *c : "";
  return "";
}

TableColumn& TableView::addTableColumn(std::string identifier) {
  columns_.push_back(std::make_unique<TableColumn>(std::move(identifier)));
  changed("tableColumns");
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
  return dataSource_->objectValueForTableColumn(*this, tableColumnAt(column), row);
}

Cell& TableView::preparedCell(int column, int row) {
  TableColumn* col = tableColumnAt(column);
  static thread_local Cell fallback;
  Cell& cell = col ? col->dataCell() : fallback;
  cell.setObjectValue(objectValue(column, row));
  if (delegate_ && row >= 0 && row < numberOfRows()) {
    delegate_->willDisplayCell(*this, cell, col, row);
  }
  return cell;
}

void TableView::reloadData() {
  ++reloads_;
  changed("reloadData");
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
  selected_ = row;
  changed("selectedRow");
  if (delegate_) delegate_->tableViewSelectionDidChange(*this);
}

}  // namespace fb::ui
