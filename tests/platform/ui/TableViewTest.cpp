/*
 * Checks how the table view works with its data source and delegate: row counts and values come
 * from the source, while selection changes and cell preparation are passed to the delegate. The
 * table keeps its own selected row, with -1 for none, and has to correct it when the data shrinks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TableView.h"

namespace {

using namespace fb::ui;

// Plays both roles for one table and logs what the delegate hears. The added "!" shows that a cell
// already held its value when willDisplayCell was called.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> rows;
  std::vector<int> selections;
  std::vector<int> displayed;
  int numberOfRowsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
  std::any objectValueForTableColumn(TableView&, TableColumn*, int row) override {
    return rows[row];
  }
  void willDisplayCell(TableView&, Cell& cell, TableColumn*, int row) override {
    displayed.push_back(row);
    cell.setObjectValue(cell.stringValue() + "!");
  }
  void tableViewSelectionDidChange(TableView& t) override { selections.push_back(t.selectedRow()); }
};

// The rows 3 and -2 do not exist and leave row 1 selected, so no -1 appears between 1 and 2.
// Repeated calls that change nothing are not reported either.
TEST(UiTableView, EverySelectionChangeReachesTheDelegateOnce) {
  Rows rows;
  rows.rows = {"a", "b", "c"};
  TableView table;
  table.setDataSource(&rows);
  table.setDelegate(&rows);
  table.selectRow(1);
  table.selectRow(1);   // already selected
  table.selectRow(3);   // no such row
  table.selectRow(-2);  // no such row
  table.userSelectRow(2);
  table.deselectAll();
  table.deselectAll();
  EXPECT_EQ(rows.selections, (std::vector<int>{1, 2, -1}));
}

TEST(UiTableView, ReloadDropsASelectionPastTheEnd) {
  Rows rows;
  rows.rows = {"a", "b", "c"};
  TableView table;
  table.setDataSource(&rows);
  table.setDelegate(&rows);
  table.selectRow(2);
  // Two rows remain, so the selected index 2 is now past the end. The table learns of it only
  // through reloadData, which clears the selection and tells the delegate.
  rows.rows.pop_back();
  std::uint64_t before = table.reloadCount();
  table.reloadData();
  EXPECT_EQ(table.reloadCount(), before + 1);
  EXPECT_EQ(table.selectedRow(), -1);
  EXPECT_EQ(rows.selections, (std::vector<int>{2, -1}));
}

TEST(UiTableView, PreparedCellTakesTheValueThenTheDelegatesChanges) {
  Rows rows;
  rows.rows = {"first", "second"};
  TableView table;
  table.addTableColumn("Name");
  table.setDataSource(&rows);
  table.setDelegate(&rows);
  EXPECT_EQ(table.preparedCell(0, 1).stringValue(), "second!");
  EXPECT_EQ(rows.displayed, std::vector<int>{1});
  EXPECT_FALSE(table.objectValue(0, 2).has_value());  // past the end
  EXPECT_EQ(table.numberOfRows(), 2);
}

// A missing source counts as zero rows, so row 0 cannot be selected either.
TEST(UiTableView, WithoutADataSourceThereAreNoRows) {
  TableView table;
  EXPECT_EQ(table.numberOfRows(), 0);
  table.selectRow(0);
  EXPECT_EQ(table.selectedRow(), -1);
}

}  // namespace
