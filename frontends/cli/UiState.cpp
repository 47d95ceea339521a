/*
 * Builds one JSON snapshot of the running application, and keeps nothing between calls. uiState
 * asks one helper for each part and joins the answers under fixed top-level keys. The describe
 * overloads each turn one kind of control into a small object; put chooses among them by the
 * outlet pointer's declared type and files the result under the outlet's name. Values are copied
 * from the application's member groups, its outlets and the process-wide variables, so the result
 * does not change when the program goes on.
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

// Order is x, y, width, height: a 640 by 480 rectangle at the origin gives [0, 0, 640, 480].
json rect(const fb::graphics::Rect& r) {
  return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

json describe(const fb::ui::ToolbarItem& item) {
  return {{"identifier", item.itemIdentifier()},
          {"label", item.label()},
          {"tooltip", item.toolTip()},
          {"image", item.imagePath()},
          {"enabled", item.isEnabled()}};
}

// "inMenu" tells an item that has been taken out of its menu from one that is merely hidden: the
// outlet still points to the item in both cases.
json describe(const fb::ui::MenuItem& item) {
  json j = {{"title", item.title()},
            {"enabled", item.isEnabled()},
            {"checked", item.state() == fb::ui::kOnState},
            {"hidden", item.isHidden()},
            {"inMenu", item.menu() != nullptr}};
  // Only the submenu's title is given, so describing an item never walks down a menu tree. Without
  // a submenu the key is absent, not null.
  if (item.submenu()) j["submenu"] = item.submenu()->title();
  return j;
}

json describe(const fb::ui::Menu& menu) {
  json items = json::array();
  for (const auto& item : menu.items()) {
    // A separator takes a place in the list as "-", so that a position in the array is the item's
    // position in the menu.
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

// Items are listed by identifier only, in the toolbar's order; their labels and enabled states
// come from the toolbar item outlets.
json describe(const fb::ui::Toolbar& toolbar) {
  json items = json::array();
  for (const auto& item : toolbar.items()) items.push_back(item->itemIdentifier());
  return {{"items", items}, {"allowsUserCustomization", toolbar.allowsUserCustomization()}};
}

// Tables ask their data source; the state must not change anything, so only the selection and
// the number of rows the data source reports are read.
json describe(fb::ui::TableView& table) {
  // The row count is asked from the table at the time of the call, so it can differ from the
  // number of entries under "pages", which come from the records themselves.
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

// The overload is picked at compile time from T, not from the object's real class. A new describe
// overload must stand above this template: the controls live in another namespace, so one declared
// further down would not be found.
template <typename T>
void put(json& outlets, const char* name, T* object) {
  // A missing outlet still gets its key, with null, so a reader can tell "not connected" from a
  // misspelt name.
  outlets[name] = object ? describe(*object) : json(nullptr);
}

// Flattens several member groups into one object, so a name may occur only once: a second
// assignment to the same key would silently replace the first. The keys keep the members' exact
// spelling because readers look them up by it.
json fields(const AppDelegate& a) {
  json f;
  f["profileFileformatSelect"] = a.profile.profileFileformatSelect;
  f["profileLanguage"] = a.profile.profileLanguage;
  f["profileShowInFinder"] = a.profile.profileShowInFinder;
  f["profileSearchablePDF"] = a.profile.profileSearchablePDF;
  f["profileFolderName"] = a.profile.profileFolderName;
  f["scannerName"] = a.profile.scannerName;
  f["currentPage"] = a.output.currentPage;
  f["currentMultiPage"] = a.output.currentMultiPage;
  f["mMenuFileSave"] = a.output.mMenuFileSave;
  f["mScanSetup"] = a.output.mScanSetup;
  f["mNativeTransfer"] = a.output.mNativeTransfer;
  f["_selectedRaw"] = a.pageList._selectedRaw;
  f["_fitOrAcutalImage"] = a.pageList._fitOrAcutalImage;
  f["_FloppySwitchON"] = a.display._FloppySwitchON;
  f["nonFileSaveImageInTempFolder"] = a.pageList.nonFileSaveImageInTempFolder;
  f["saveImageName"] = a.output.saveImageName;
  f["createFolerprofileFolderName"] = a.output.createFolerprofileFolderName;
  f["imageFilePath"] = a.pageList.imageFilePath;
  f["currentLanguage"] = a.languages.currentLanguage;
  f["supportLanguageProfileLanguage"] = a.profile.supportLanguageProfileLanguage;
  f["SelectSourceCount"] = a.catalogue.SelectSourceCount;
  f["mSourceDSSelect"] = a.catalogue.mSourceDSSelect;
  // Null means that no product name is set, which an empty string could not tell apart from an
  // empty name.
  f["currentProductName"] =
      a.catalogue.currentProductName ? json(*a.catalogue.currentProductName) : json(nullptr);
  f["changeThumbnailSelect"] = a.display.changeThumbnailSelect;
  f["firstFitImage"] = a.display.firstFitImage;
  f["mNeedSetImage"] = a.display.mNeedSetImage;
  f["orgRect"] = rect(a.display.orgRect);
  f["saveRect"] = rect(a.display.saveRect);
  return f;
}

// Takes no application object because these values belong to the process; they read the same
// whichever AppDelegate is being described.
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

// The constness of the application object covers the outlet pointers but not the controls behind
// them, which is why put can hand a table to the overload that takes it non-const.
json outlets(const AppDelegate& a) {
  json o = json::object();
  put(o, "feederBenchWindow", a.outlets.feederBenchWindow);
  put(o, "feederBenchToolbar", a.outlets.feederBenchToolbar);
  put(o, "feederBenchToolbar_Setup", a.outlets.feederBenchToolbar_Setup);
  put(o, "feederBenchToolbar_Scan", a.outlets.feederBenchToolbar_Scan);
  put(o, "feederBenchToolbar_FolderSelect", a.outlets.feederBenchToolbar_FolderSelect);
  put(o, "feederBenchToolbar_OpenDlg", a.outlets.feederBenchToolbar_OpenDlg);
  put(o, "feederBenchToolbar_FitPage", a.outlets.feederBenchToolbar_FitPage);
  put(o, "feederBenchToolbar_ActualPage", a.outlets.feederBenchToolbar_ActualPage);
  put(o, "feederBenchToolbar_FileFormat", a.outlets.feederBenchToolbar_FileFormat);
  put(o, "feederBenchToolbar_FileFormatsCombox", a.outlets.feederBenchToolbar_FileFormatsCombox);
  put(o, "feederBenchToolbar_CurrentForder", a.outlets.feederBenchToolbar_CurrentForder);
  put(o, "currentSaveFolder", a.outlets.currentSaveFolder);
  put(o, "systemAbout", a.outlets.systemAbout);
  put(o, "systemHideZFB", a.outlets.systemHideZFB);
  put(o, "systemHideOthers", a.outlets.systemHideOthers);
  put(o, "systemShowAll", a.outlets.systemShowAll);
  put(o, "systemQuitZFB", a.outlets.systemQuitZFB);
  put(o, "fileMenuSave", a.outlets.fileMenuSave);
  put(o, "fileSave", a.outlets.fileSave);
  put(o, "fileSetup", a.outlets.fileSetup);
  put(o, "fileScan", a.outlets.fileScan);
  put(o, "fileQuit", a.outlets.fileQuit);
  put(o, "fileMenuItem", a.outlets.fileMenuItem);
  put(o, "fileNumeWindow", a.outlets.fileNumeWindow);
  put(o, "windowMini", a.outlets.windowMini);
  put(o, "fileMenuLanguage", a.outlets.fileMenuLanguage);
  put(o, "subMenuItemLanguage", a.outlets.subMenuItemLanguage);
  put(o, "subMenuItemFileOption", a.outlets.subMenuItemFileOption);
  put(o, "twainSelectSourceWindow", a.outlets.twainSelectSourceWindow);
  put(o, "twainSelectSourceScannerType", a.outlets.twainSelectSourceScannerType);
  put(o, "twainSelectSourceOK", a.outlets.twainSelectSourceOK);
  put(o, "twainSelectSourceCancel", a.outlets.twainSelectSourceCancel);
  put(o, "_tableViewSelectSource", a.outlets._tableViewSelectSource);
  put(o, "_tableViewTWAIN", a.outlets._tableViewTWAIN);
  put(o, "_tableViewMain", a.outlets._tableViewMain);
  put(o, "thumbnailView", a.outlets.thumbnailView);
  put(o, "showImageScrollView", a.outlets.showImageScrollView);
  put(o, "feederBenchSplitView", a.outlets.feederBenchSplitView);
  // The key "mImageView" is filled from previewView; what the image view has loaded is reported by
  // preview().
  put(o, "mImageView", a.outlets.previewView);

  // The items of the two Options submenus, with their check marks.
  for (auto [name, holder] : {std::pair{"languageItems", a.outlets.subMenuItemLanguage},
                              std::pair{"otherOptionItems", a.outlets.subMenuItemFileOption}}) {
    // Starts as an empty array and is stored in any case, so a missing holder or submenu reads as
    // [] and not as null. These entries are full descriptions, unlike the bare titles a described
    // menu lists.
    json items = json::array();
    if (holder && holder->submenu()) {
      for (const auto& item : holder->submenu()->items()) items.push_back(describe(*item));
    }
    o[name] = items;
  }
  return o;
}

// The same combo box as in the outlets, in a fixed shape: without it the answer is an empty list
// with selection -1, where the outlet entry would be null.
json formats(const AppDelegate& a) {
  const fb::ui::ComboBox* combo = a.outlets.feederBenchToolbar_FileFormatsCombox;
  if (!combo) return {{"items", json::array()}, {"selected", -1}};
  return {{"items", combo->items()}, {"selected", combo->indexOfSelectedItem()}};
}

json pages(const AppDelegate& a) {
  // Every record with the caption its row draws; "shown" is false for a record the page list
  // keeps hidden (the preview-only page last, or any last record while saving is off).
  json rows = json::array();
  // The count comes from pageListRowCount, so the "shown" flag follows that function's rule and
  // must not get a second copy of it here.
  const int shown = pageListRowCount(a.pageList.cellInfos.size(), a.output.mMenuFileSave,
                                     a.pageList.nonFileSaveImageInTempFolder);
  for (std::size_t row = 0; row < a.pageList.cellInfos.size(); ++row) {
    const auto& cell = a.pageList.cellInfos[row];
    // An empty record is left out, but row still counts it. After one, an entry's position in the
    // array is smaller than its row, so "shown" has to be worked out from row.
    if (!cell) continue;
    // With three records and two rows shown, rows 0 and 1 get true and row 2 gets false.
    rows.push_back({{"caption", cell->subtitle()},
                    {"path", cell->imageFullPath()},
                    {"imageIndex", cell->imageIndex()},
                    {"shown", static_cast<int>(row) < shown}});
  }
  return rows;
}

// Draws on two outlets: the frame comes from previewView, the mode and the loaded page from
// mImageView. Either may be missing without the other.
json preview(const AppDelegate& a) {
  // These values stand when there is no image view; the mode is then the page list's own setting.
  json p = {{"mode", a.pageList._fitOrAcutalImage},
            {"frame", a.outlets.previewView ? rect(a.outlets.previewView->frame()) : json(nullptr)},
            {"path", ""},
            {"imageIndex", 0},
            {"loaded", false}};
  // The view's own mode replaces the page list's, so the result tells what the view holds even if
  // the two differ.
  if (const ImageView* view = a.outlets.mImageView) {
    p["mode"] = view->fitorActualImage();
    p["path"] = view->loadedPath();
    p["imageIndex"] = view->loadedIndex();
    p["loaded"] = view->image() != nullptr;
    if (const fb::image::Bitmap* image = view->image()) {
      // Two plain numbers make a JSON array: a page 1700 wide and 2200 high gives [1700, 2200].
      // The key exists only while an image is loaded.
      p["pixels"] = {image->pixelsWide(), image->pixelsHigh()};
    }
  }
  return p;
}

}  // namespace

// Reads live state without any lock, so call it on the thread that changes that state.
// "terminated" stands beside the described parts so that a reader can tell a finished program from
// a running one.
json uiState(const AppDelegate& app) {
  return {{"fields", fields(app)},           {"globals", globals()}, {"outlets", outlets(app)},
          {"formats", formats(app)},         {"pages", pages(app)},  {"preview", preview(app)},
          {"terminated", app.isTerminated()}};
}
