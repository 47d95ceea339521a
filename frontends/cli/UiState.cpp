/*
 * Builds a JSON snapshot of the running program from the app delegate, its widgets and the global
 * variables. Small overloads each turn one kind of widget into an object; a template picks the
 * overload from the outlet's pointer type and writes null for an outlet that is not set. Section
 * builders gather the results, and the last function joins them under fixed keys. Nothing is kept
 * between calls, so a snapshot shows the moment it was taken.
 */
#include "frontends/cli/UiState.h"

#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "ui/CellInfo.h"
#include "ui/ImageView.h"
#include "ui/PageListRows.h"

using nlohmann::json;

namespace {

// The order is x, y, width, height; readers tell the four numbers apart by position alone.
json rect(const fb::graphics::Rect& r) {
  return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

// The nested braces make a JSON object because each inner list is a pair that starts with a
// string, a rule the other overloads rely on too. One entry with a third value would turn the
// whole result into an array.
json describe(const fb::ui::ToolbarItem& item) {
  return {{"identifier", item.itemIdentifier()},
          {"label", item.label()},
          {"tooltip", item.toolTip()},
          {"image", item.imagePath()},
          {"enabled", item.isEnabled()}};
}

// "checked" is true for the on state alone, so a different state reads as unchecked. "inMenu"
// tells an item that a menu holds from one that exists outside any menu, the same test the
// runner's save action makes before it activates File > Save.
json describe(const fb::ui::MenuItem& item) {
  json j = {{"title", item.title()},
            {"enabled", item.isEnabled()},
            {"checked", item.state() == fb::ui::kOnState},
            {"hidden", item.isHidden()},
            {"inMenu", item.menu() != nullptr}};
  // Only the submenu's title goes in, and the key is absent when there is no submenu, so readers
  // have to test for it.
  if (item.submenu()) j["submenu"] = item.submenu()->title();
  return j;
}

// Items are reduced to their titles in menu order, with "-" for a separator, and submenus are not
// followed. Check marks and enabled states have to be read from the item descriptions instead.
json describe(const fb::ui::Menu& menu) {
  json items = json::array();
  for (const auto& item : menu.items()) {
    items.push_back(item->isSeparatorItem() ? json("-") : json(item->title()));
  }
  return {{"title", menu.title()}, {"items", items}};
}

json describe(const fb::ui::ComboBox& combo) {
  return {{"items", combo.items()},
          {"selected", combo.indexOfSelectedItem()},
          {"text", combo.stringValue()},
          {"enabled", combo.isEnabled()}};
}

json describe(const fb::ui::TextField& field) {
  return {{"text", field.stringValue()},
          {"enabled", field.isEnabled()},
          {"visible", field.isVisible()},
          {"tooltip", field.toolTip()}};
}

json describe(const fb::ui::Button& button) {
  return {{"title", button.title()}, {"enabled", button.isEnabled()}};
}

json describe(const fb::ui::Window& window) {
  return {{"title", window.title()},
          {"visible", window.isVisible()},
          {"key", window.isKeyWindow()},
          {"frame", rect(window.frame())}};
}

// Items appear as identifiers only, in toolbar order; labels and enabled states come from the
// entries of the separate toolbar item outlets.
json describe(const fb::ui::Toolbar& toolbar) {
  json items = json::array();
  for (const auto& item : toolbar.items()) items.push_back(item->itemIdentifier());
  return {{"items", items}, {"allowsUserCustomization", toolbar.allowsUserCustomization()}};
}

// Tables ask their data source; the state must not change anything, so only the selection and
// the number of rows the data source reports are read.
json describe(fb::ui::TableView& table) {
  return {{"rows", table.numberOfRows()},
          {"selected", table.selectedRow()},
          {"enabled", table.isEnabled()},
          {"frame", rect(table.frame())}};
}

json describe(const fb::ui::ScrollView& view) {
  return {{"frame", rect(view.frame())},
          {"hasVerticalScroller", view.hasVerticalScroller()},
          {"hasHorizontalScroller", view.hasHorizontalScroller()},
          {"hidden", view.isHidden()}};
}

json describe(const fb::ui::View& view) {
  return {{"frame", rect(view.frame())}, {"hidden", view.isHidden()}};
}

// The overload is chosen at compile time from T, so a view type without its own overload is
// described through its base type. The describe overloads must stay above this template: they sit
// in the unnamed namespace, where argument-dependent lookup on the fb::ui types would not find one
// declared later. The pointer is to a non-const object because the table overload needs that, even
// though the delegate itself is const.
template <typename T>
void put(json& outlets, const char* name, T* object) {
  outlets[name] = object ? describe(*object) : json(nullptr);
}

// The keys are the delegate's member names, letter for letter, so renaming a key changes the
// output for whoever reads it. Values are written raw, without translating modes or indexes into
// words.
json fields(const AppDelegate& a) {
  json f;
  f["profileFileformatSelect"] = a.profileFileformatSelect;
  f["profileLanguage"] = a.profileLanguage;
  f["profileShowInFinder"] = a.profileShowInFinder;
  f["profileFolderName"] = a.profileFolderName;
  f["scannerName"] = a.scannerName;
  f["currentPage"] = a.currentPage;
  f["currentMultiPage"] = a.currentMultiPage;
  f["mMenuFileSave"] = a.mMenuFileSave;
  f["mScanSetup"] = a.mScanSetup;
  f["mNativeTransfer"] = a.mNativeTransfer;
  f["_selectedRaw"] = a._selectedRaw;
  f["_fitOrAcutalImage"] = a._fitOrAcutalImage;
  f["_FloppySwitchON"] = a._FloppySwitchON;
  f["nonFileSaveImageInTempFolder"] = a.nonFileSaveImageInTempFolder;
  f["saveImageName"] = a.saveImageName;
  f["createFolerprofileFolderName"] = a.createFolerprofileFolderName;
  f["imageFilePath"] = a.imageFilePath;
  f["currentLanguage"] = a.currentLanguage;
  f["supportLanguageProfileLanguage"] = a.supportLanguageProfileLanguage;
  f["SelectSourceCount"] = a.SelectSourceCount;
  f["mSourceDSSelect"] = a.mSourceDSSelect;
  // Null keeps a name that is not set apart from an empty one.
  f["currentProductName"] = a.currentProductName ? json(*a.currentProductName) : json(nullptr);
  f["changeThumbnailSelect"] = a.changeThumbnailSelect;
  f["firstFitImage"] = a.firstFitImage;
  f["mNeedSetImage"] = a.mNeedSetImage;
  f["orgRect"] = rect(a.orgRect);
  f["saveRect"] = rect(a.saveRect);
  return f;
}

// These variables belong to the process and not to the delegate, which is why no argument is
// passed.
json globals() {
  return {{"gEditionCode", gEditionCode},
          {"gStartupAborted", gStartupAborted},
          {"gFirstPageOfBatch", gFirstPageOfBatch},
          {"gMemoryLow", gMemoryLow},
          {"gBatchFilePath", gBatchFilePath},
          {"gBatchScaledFilePath", gBatchScaledFilePath},
          {"gHighResolutionPage", gHighResolutionPage},
          {"gHighResolutionPageCount", gHighResolutionPageCount},
          {"gNoDisplayAlertState", gNoDisplayAlertState},
          {"iNextImage", iNextImage}};
}

// An outlet that is null still gets its key, so a reader can tell "not created" from a misspelled
// name. A new outlet needs a line here, and a describe overload if neither its type nor a base
// type has one.
json outlets(const AppDelegate& a) {
  json o = json::object();
  put(o, "feederBenchWindow", a.feederBenchWindow);
  put(o, "feederBenchToolbar", a.feederBenchToolbar);
  put(o, "feederBenchToolbar_Setup", a.feederBenchToolbar_Setup);
  put(o, "feederBenchToolbar_Scan", a.feederBenchToolbar_Scan);
  put(o, "feederBenchToolbar_FolderSelect", a.feederBenchToolbar_FolderSelect);
  put(o, "feederBenchToolbar_OpenDlg", a.feederBenchToolbar_OpenDlg);
  put(o, "feederBenchToolbar_FitPage", a.feederBenchToolbar_FitPage);
  put(o, "feederBenchToolbar_ActualPage", a.feederBenchToolbar_ActualPage);
  put(o, "feederBenchToolbar_FileFormat", a.feederBenchToolbar_FileFormat);
  put(o, "feederBenchToolbar_FileFormatsCombox", a.feederBenchToolbar_FileFormatsCombox);
  put(o, "feederBenchToolbar_CurrentForder", a.feederBenchToolbar_CurrentForder);
  put(o, "currentSaveFolder", a.currentSaveFolder);
  put(o, "systemAbout", a.systemAbout);
  put(o, "systemHideZFB", a.systemHideZFB);
  put(o, "systemHideOthers", a.systemHideOthers);
  put(o, "systemShowAll", a.systemShowAll);
  put(o, "systemQuitZFB", a.systemQuitZFB);
  put(o, "fileMenuSave", a.fileMenuSave);
  put(o, "fileSave", a.fileSave);
  put(o, "fileSetup", a.fileSetup);
  put(o, "fileScan", a.fileScan);
  put(o, "fileQuit", a.fileQuit);
  put(o, "fileMenuItem", a.fileMenuItem);
  put(o, "fileNumeWindow", a.fileNumeWindow);
  put(o, "windowMini", a.windowMini);
  put(o, "fileMenuLanguage", a.fileMenuLanguage);
  put(o, "subMenuItemLanguage", a.subMenuItemLanguage);
  put(o, "subMenuItemFileOption", a.subMenuItemFileOption);
  put(o, "twainSelectSourceWindow", a.twainSelectSourceWindow);
  put(o, "twainSelectSourceScannerType", a.twainSelectSourceScannerType);
  put(o, "twainSelectSourceOK", a.twainSelectSourceOK);
  put(o, "twainSelectSourceCancel", a.twainSelectSourceCancel);
  put(o, "_tableViewSelectSource", a._tableViewSelectSource);
  put(o, "_tableViewTWAIN", a._tableViewTWAIN);
  put(o, "_tableViewMain", a._tableViewMain);
  put(o, "thumbnailView", a.thumbnailView);
  put(o, "showImageScrollView", a.showImageScrollView);
  put(o, "feederBenchSplitView", a.feederBenchSplitView);
  put(o, "mImageView", a.previewView);

  // The items of the two Options submenus, with their check marks.
  for (auto [name, holder] : {std::pair{"languageItems", a.subMenuItemLanguage},
                              std::pair{"otherOptionItems", a.subMenuItemFileOption}}) {
    // Starting from an array keeps the value [] and not null when the holder or its submenu is
    // missing.
    json items = json::array();
    if (holder && holder->submenu()) {
      for (const auto& item : holder->submenu()->items()) items.push_back(describe(*item));
    }
    o[name] = items;
  }
  return o;
}

// Repeats the combo box's list and selection in a shape that does not vary: without a combo box it
// gives an empty list and -1, where the outlets section gives null.
json formats(const AppDelegate& a) {
  const fb::ui::ComboBox* combo = a.feederBenchToolbar_FileFormatsCombox;
  if (!combo) return {{"items", json::array()}, {"selected", -1}};
  return {{"items", combo->items()}, {"selected", combo->indexOfSelectedItem()}};
}

json pages(const AppDelegate& a) {
  // Every record with the caption its row draws; "shown" is false for a record the page list
  // keeps hidden (the preview-only page last, or any last record while saving is off).
  json rows = json::array();
  // Hidden records are at the end: with three records and a count of 2, rows 0 and 1 are shown and
  // row 2 is not.
  const int shown =
      pageListRowCount(a.cellInfos.size(), a.mMenuFileSave, a.nonFileSaveImageInTempFolder);
  for (std::size_t row = 0; row < a.cellInfos.size(); ++row) {
    const auto& cell = a.cellInfos[row];
    // An empty slot is left out but still uses up its row number, so "shown" compares positions in
    // cellInfos and not in the output. With slot 0 empty and a count of 2, the record in slot 1 is
    // shown although it comes first in the output.
    if (!cell) continue;
    rows.push_back({{"caption", cell->subtitle()},
                    {"path", cell->imageFullPath()},
                    {"imageIndex", cell->imageIndex()},
                    {"shown", static_cast<int>(row) < shown}});
  }
  return rows;
}

json preview(const AppDelegate& a) {
  // These defaults keep the keys present when there is no image view; the mode then comes from the
  // delegate's own field.
  json p = {{"mode", a._fitOrAcutalImage},
            {"frame", a.previewView ? rect(a.previewView->frame()) : json(nullptr)},
            {"path", ""},
            {"imageIndex", 0},
            {"loaded", false}};
  // With a view, its own mode and loaded page replace the defaults, so the section reports what
  // the view holds and not what the delegate last asked for.
  if (const ImageView* view = a.mImageView) {
    p["mode"] = view->fitorActualImage();
    p["path"] = view->loadedPath();
    p["imageIndex"] = view->loadedIndex();
    p["loaded"] = view->image() != nullptr;
    // "pixels" is width then height, and is absent while no bitmap is loaded.
    if (const fb::image::Bitmap* image = view->image()) {
      p["pixels"] = {image->pixelsWide(), image->pixelsHigh()};
    }
  }
  return p;
}

}  // namespace

// Strings go in byte for byte, and nlohmann's dump throws by default on text that is not UTF-8. A
// caller that prints the result has to escape such text first, as the runner does for its "state"
// action.
json uiState(const AppDelegate& app) {
  return {{"fields", fields(app)},           {"globals", globals()}, {"outlets", outlets(app)},
          {"formats", formats(app)},         {"pages", pages(app)},  {"preview", preview(app)},
          {"terminated", app.isTerminated()}};
}
