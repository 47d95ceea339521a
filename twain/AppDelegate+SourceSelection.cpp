/*
 * Fills the chooser's list with the sources the manager reports and the edition accepts, shows it
 * in a table and tests a chosen source by opening it once. selectSpcificSource must run first: the
 * table methods, the name lookup and CheckIdentity all index the catalogue.dsArray it builds. A
 * selection stores its row in mSourceDSSelect, and that row stays meaningful until the list is
 * built again. CheckIdentity turns a row back into a source by walking the manager's list anew.
 */
#include "twain/SourceSelection.h"

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/twain/PascalString.h"
#include "twain/TWAINHandler.h"

std::string makerFieldText(const EditionInfo& edition, const TWAIN_INFO& info) {
  return edition.makerField == MakerField::ProductFamily ? productFamilyOf(info)
                                                         : manufacturerOf(info);
}

bool isAcceptedSource(const EditionInfo& edition, const TWAIN_INFO& info) {
  return acceptsMaker(edition, makerFieldText(edition, info));
}

// The first of several equal names wins. An unknown name gives the list's size, so a result of 3
// for three entries means not found and must not be used as an index.
std::int32_t rowForScannerName(const std::vector<TWAIN_INFO>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (productNameOf(list[i]) == name) return static_cast<std::int32_t>(i);
  }
  return static_cast<std::int32_t>(list.size());
}

// Falls back to row 0 for an empty or unknown name, also when the list itself is empty, so row 0
// does not prove that an entry exists.
std::int32_t preselectedRow(const std::vector<TWAIN_INFO>& list, std::string_view scannerName) {
  if (scannerName.empty()) return 0;
  std::int32_t row = rowForScannerName(list, scannerName);
  return row < static_cast<std::int32_t>(list.size()) ? row : 0;
}

int SourceChooserTables::numberOfRowsInTableView(fb::ui::TableView& table) {
  if (&table == app_.outlets._tableViewTWAIN) return 1;
  if (&table == app_.outlets._tableViewSelectSource) {
    // Never more rows than there are entries to show.
    std::int32_t n = app_.catalogue.SelectSourceCount;
    std::int32_t have = static_cast<std::int32_t>(app_.catalogue.dsArray.size());
    // With 3 entries, a count of 5 gives 3 rows, a count of 2 gives 2 and a negative count gives
    // 0.
    return n < 0 ? 0 : (n < have ? n : have);
  }
  return 0;
}

std::any SourceChooserTables::objectValueForTableColumn(fb::ui::TableView& table,
                                                        fb::ui::TableColumn*, int row) {
  if (&table == app_.outlets._tableViewTWAIN) return std::string("TWAIN");
  if (&table == app_.outlets._tableViewSelectSource && row >= 0 &&
      static_cast<std::size_t>(row) < app_.catalogue.dsArray.size()) {
    return productNameOf(app_.catalogue.dsArray[row]);
  }
  return {};
}

void SourceChooserTables::tableViewSelectionDidChange(fb::ui::TableView& table) {
  if (&table != app_.outlets._tableViewSelectSource) return;
  int row = table.selectedRow();
  // Without a selected row the last choice stays in mSourceDSSelect.
  if (row < 0) return;
  app_.catalogue.mSourceDSSelect = row;
  fblog::intValue("mSourceDSSelect", row);
}

TW_INT16 AppDelegate::selectSpcificSource() {
  fblog::entry("selectSpcificSource");
  catalogue.dsArray.clear();
  const EditionInfo& edition = currentEdition();
  if (gTWAINHandler) {
    TW_IDENTITY identity{};
    TW_INT16 rc = gTWAINHandler->GetIdentity(MSG_GETFIRST, &identity);
    while (rc == TWRC_SUCCESS) {
      TWAIN_INFO info = makeTwainInfo(identity);
      fblog::textValue("DS ProductName", productNameOf(info));
      // Rejected sources leave no gap, so a row here is not a position in the manager's list.
      if (isAcceptedSource(edition, info)) catalogue.dsArray.push_back(info);
      identity = TW_IDENTITY{};
      rc = gTWAINHandler->GetIdentity(MSG_GETNEXT, &identity);
    }
  }
  fblog::intValue("dsArray count", static_cast<std::int64_t>(catalogue.dsArray.size()));
  fblog::exit("selectSpcificSource");
  return 0;
}

TW_INT16 AppDelegate::CheckIdentityWithScannerName(const std::string& name) {
  return static_cast<TW_INT16>(rowForScannerName(catalogue.dsArray, name));
}

namespace {

// Opens the handler's current source once and closes it again: 0, or the failed open's code.
TW_INT16 proveCurrentSource() {
  TW_INT16 rc = gTWAINHandler->OpenDS();
  if (rc != TWRC_SUCCESS) return rc;
  gTWAINHandler->CloseDS();
  return 0;
}

}  // namespace

TW_INT16 AppDelegate::CheckIdentity(std::int32_t row) {
  fblog::entry("CheckIdentity");
  TW_INT16 result = TWRC_FAILURE;
  if (gTWAINHandler && row >= 0 && static_cast<std::size_t>(row) < catalogue.dsArray.size()) {
    std::string wantedName = productNameOf(catalogue.dsArray[row]);
    std::string wantedMaker = manufacturerOf(catalogue.dsArray[row]);
    TW_IDENTITY identity{};
    TW_INT16 rc = gTWAINHandler->GetIdentity(MSG_GETFIRST, &identity);
    bool found = false;
    while (rc == TWRC_SUCCESS) {
      // Both names must match, as two makers may use the same product name.
      if (fb::twain::fromPascal(identity.ProductName) == wantedName &&
          fb::twain::fromPascal(identity.Manufacturer) == wantedMaker) {
        found = true;
        // OpenDS takes no identity, so the walk stops here, with the wanted source the last one
        // the handler fetched.
        break;
      }
      identity = TW_IDENTITY{};
      rc = gTWAINHandler->GetIdentity(MSG_GETNEXT, &identity);
    }
    if (found) {
      // Stored before the test open, so the name stays even when that open fails.
      profile.scannerName = wantedName;
      result = proveCurrentSource();
    } else {
      // The manager no longer reports the listed source: a failure, never an endless search.
      result = rc != TWRC_SUCCESS ? rc : TWRC_FAILURE;
      fblog::event("CheckIdentity", "source not found");
    }
  }
  fblog::intValue("CheckIdentity", result);
  fblog::exit("CheckIdentity");
  return result;
}

TW_INT16 AppDelegate::CheckDefaultIdentity() {
  fblog::entry("CheckDefaultIdentity");
  TW_INT16 result = TWRC_FAILURE;
  if (gTWAINHandler) {
    TW_IDENTITY identity{};
    gTWAINHandler->GetIdentity(MSG_GETDEFAULT, &identity);
    result = proveCurrentSource();
  }
  fblog::exit("CheckDefaultIdentity");
  return result;
}

// The row was stored on selection, so OK and Cancel differ only in how they end the modal loop.
void AppDelegate::doBtnOK(Sender) {
  runLoop().stopModal();
}

void AppDelegate::doBtnCancel(Sender) {
  runLoop().abortModal();
}
