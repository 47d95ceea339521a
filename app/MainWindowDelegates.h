#pragma once
// The application object as the page list's data source and delegate and as the split view's
// delegate: each call goes to the AppDelegate method of the same name.

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class AppDelegate;

class MainWindowDelegates final : public fb::ui::TableViewDataSource,
                                  public fb::ui::TableViewDelegate,
                                  public fb::ui::SplitViewDelegate {
 public:
  explicit MainWindowDelegates(AppDelegate& app) : app_(app) {}

  int numberOfRowsInTableView(fb::ui::TableView& table) override;
  std::any objectValueForTableColumn(fb::ui::TableView& table, fb::ui::TableColumn* column,
                                     int row) override;
  void willDisplayCell(fb::ui::TableView& table, fb::ui::Cell& cell, fb::ui::TableColumn* column,
                       int row) override;
  void tableViewSelectionDidChange(fb::ui::TableView& table) override;
  bool splitView_shouldHideDividerAtIndex(fb::ui::SplitView& splitView, int index) override;
  void splitViewDidResizeSubviews(fb::ui::SplitView& splitView) override;

 private:
  AppDelegate& app_;
};
