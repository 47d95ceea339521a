/*
 * Passes table and split-view callbacks straight to the AppDelegate held by reference, with
 * arguments and results unchanged. The object keeps no state besides that reference, so the
 * AppDelegate must outlive it. installMainWindowClasses creates it and registers it with the
 * views.
 */
#include "app/MainWindowDelegates.h"

#include "app/AppDelegate.h"

int MainWindowDelegates::numberOfRowsInTableView(fb::ui::TableView& table) {
  return app_.numberOfRowsInTableView(table);
}

// A null column is not checked for here; it reaches the AppDelegate as it came.
std::any MainWindowDelegates::objectValueForTableColumn(fb::ui::TableView& table,
                                                        fb::ui::TableColumn* column, int row) {
  return app_.objectValueForTableColumn(table, column, row);
}

void MainWindowDelegates::willDisplayCell(fb::ui::TableView& table, fb::ui::Cell& cell,
                                          fb::ui::TableColumn* column, int row) {
  app_.willDisplayCell(table, cell, column, row);
}

void MainWindowDelegates::tableViewSelectionDidChange(fb::ui::TableView& table) {
  app_.tableViewSelectionDidChange(table);
}

bool MainWindowDelegates::splitView_shouldHideDividerAtIndex(fb::ui::SplitView& splitView,
                                                             int index) {
  return app_.splitView_shouldHideDividerAtIndex(splitView, index);
}

void MainWindowDelegates::splitViewDidResizeSubviews(fb::ui::SplitView& splitView) {
  app_.splitViewDidResizeSubviews(splitView);
}
