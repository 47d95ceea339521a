#pragma once
// A table with one selected row, fed by a data source and watched by a delegate, the way the
// application's three tables (page list, data-source chooser, the TWAIN row) work.
//
// Contract:
// - numberOfRows() and the cell values always come from the data source; reloadData() only
//   tells the front end to ask again (and drops a selection past the new end).
// - Any change of the selected row, by the program (selectRow) or by the user (userSelectRow),
//   is followed by the delegate's tableViewSelectionDidChange. Selecting the row that is
//   already selected changes nothing and sends nothing.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace fb::ui {

class TableView;

// What a column draws a row with; a custom cell (the page thumbnail) derives from it.
class Cell : public Object {
 public:
  const std::any& objectValue() const { return value_; }
  void setObjectValue(std::any v) { value_ = std::move(v); }
  // The text form of a string value; "" for anything else.
  std::string stringValue() const;

  // The cell's title (its text value as a text-field cell); empty unless set.
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }

  // Set while the row being drawn is the selected one.
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool v) { highlighted_ = v; }

  // Draws the cell's content into `cellFrame`, in the coordinates of `controlView` (the table,
  // which is flipped: y grows downwards). The plain cell draws its text value.
  virtual void drawInteriorWithFrame(const Rect& cellFrame, View& controlView,
                                     fb::graphics::GraphicsContext& context);

 protected:
  // For subclasses' copies: the inherited state (value, title, highlight) of `other`.
  void copyCellStateFrom(const Cell& other) {
    value_ = other.value_;
    title_ = other.title_;
    highlighted_ = other.highlighted_;
  }

 private:
  std::any value_;
  std::string title_;
  bool highlighted_ = false;
};

class TableColumn : public Object {
 public:
  explicit TableColumn(std::string identifier)
      : identifier_(std::move(identifier)), dataCell_(std::make_shared<Cell>()) {}
  const std::string& identifier() const { return identifier_; }
  const std::string& headerTitle() const { return header_; }
  void setHeaderTitle(std::string v) { assign(header_, std::move(v), Property::headerTitle); }
  double width() const { return width_; }
  void setWidth(double w) { assign(width_, w, Property::width); }
  Cell& dataCell() const { return *dataCell_; }
  void setDataCell(std::shared_ptr<Cell> c) { dataCell_ = std::move(c); }

 private:
  std::string identifier_;
  std::string header_;
  double width_ = 100;
  std::shared_ptr<Cell> dataCell_;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfRowsInTableView(TableView& table) = 0;
  virtual std::any objectValueForTableColumn(TableView& table, TableColumn* column, int row) = 0;
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void willDisplayCell(TableView& table, Cell& cell, TableColumn* column, int row) {}
  virtual void tableViewSelectionDidChange(TableView& table) {}
};

class TableView : public View {
 public:
  TableViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(TableViewDataSource* d) { dataSource_ = d; }
  TableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* d) { delegate_ = d; }

  TableColumn& addTableColumn(std::string identifier);
  const std::vector<std::unique_ptr<TableColumn>>& tableColumns() const { return columns_; }
  // nullptr when out of range.
  TableColumn* tableColumnAt(int index) const;

  // 0 without a data source.
  int numberOfRows();
  // The cell of `column` made ready for `row`: its value from the data source, then the
  // delegate's willDisplayCell. The front end draws from it.
  Cell& preparedCell(int column, int row);
  // The plain value from the data source (empty without one or out of range).
  std::any objectValue(int column, int row);
  // The rectangle of a row's cell in the table's flipped coordinates: rows of rowHeight()
  // stacked from the top, columns side by side in order. Empty for a column out of range.
  Rect frameOfCellAtColumn(int column, int row) const;
  // Draws one row the way the front end does: each column's prepared cell, highlighted when
  // the row is the selected one, into its frame. Rows out of range draw nothing.
  void drawRow(int row, fb::graphics::GraphicsContext& context);

  void reloadData();
  std::uint64_t reloadCount() const { return reloads_; }

  // -1 when no row is selected.
  int selectedRow() const { return selected_; }
  // Rows out of range are ignored.
  void selectRow(int row);
  void deselectAll();
  // The user clicked a row.
  void userSelectRow(int row) { selectRow(row); }

  const Color& gridColor() const { return gridColor_; }
  void setGridColor(const Color& c) { assign(gridColor_, c, Property::gridColor); }
  // The column the keyboard focus ring is drawn in; -1 for none.
  int focusedColumn() const { return focusedColumn_; }
  void setFocusedColumn(int c) { assign(focusedColumn_, c, Property::focusedColumn); }
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { assign(rowHeight_, h, Property::rowHeight); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { assign(enabled_, v, Property::enabled); }

 private:
  void setSelected(int row);

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<std::unique_ptr<TableColumn>> columns_;
  int selected_ = -1;
  std::uint64_t reloads_ = 0;
  Color gridColor_ = Color::gridDefault();
  int focusedColumn_ = -1;
  double rowHeight_ = 17;
  bool enabled_ = true;
};

}  // namespace fb::ui
