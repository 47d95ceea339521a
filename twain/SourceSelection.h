#pragma once
// Choosing the data source: the source list holds the reported sources of the edition's own
// makers; the chooser window shows it, with the remembered model preselected. The pure parts
// are here; the AppDelegate methods (selectSpcificSource, CheckIdentityWithScannerName,
// CheckIdentity, CheckDefaultIdentity) apply them through gTWAINHandler.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TableView.h"
#include "product/EditionTable.h"
#include "twain/DataSourceCatalogue.h"

class AppDelegate;

// The text of the identity field the edition's filter searches: ProductFamily for edition 0,
// Manufacturer otherwise, both without the Pascal length byte.
std::string makerFieldText(const EditionInfo& edition, const TWAIN_INFO& info);

// Whether the source belongs to one of the edition's makers.
bool isAcceptedSource(const EditionInfo& edition, const TWAIN_INFO& info);

// The first row whose product name equals `name` exactly, or the length of the list.
std::int32_t rowForScannerName(const std::vector<TWAIN_INFO>& list, std::string_view name);

// The chooser's preselected row: 0 for an empty remembered name, else the row of the name.
// A name that matches no row gives 0 as well, so that a listed source is always preselected
// (the lookup alone would give one past the last row).
std::int32_t preselectedRow(const std::vector<TWAIN_INFO>& list, std::string_view scannerName);

// Rows beyond this are not rows of the chooser (no row was chosen).
inline constexpr std::int32_t kChooserRowLimit = 1000;

// The data source and delegate of the chooser's two tables: the source list by product name,
// and the one-row "TWAIN" list. Choosing a row of the source list sets mSourceDSSelect.
class SourceChooserTables final : public fb::ui::TableViewDataSource,
                                  public fb::ui::TableViewDelegate {
 public:
  explicit SourceChooserTables(AppDelegate& app) : app_(app) {}

  int numberOfRowsInTableView(fb::ui::TableView& table) override;
  std::any objectValueForTableColumn(fb::ui::TableView& table, fb::ui::TableColumn* column,
                                     int row) override;
  void tableViewSelectionDidChange(fb::ui::TableView& table) override;

 private:
  AppDelegate& app_;
};
