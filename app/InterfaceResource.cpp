/*
 * Builds the main window, its toolbar, the menu bar and the select-source window, and hands them
 * to the application object as raw pointers in app.outlets. The constructor runs the steps in a
 * fixed order, because menu items copy the enabled state of toolbar items that must already exist.
 * The shared pointers gathered in objects_ keep the objects alive behind those raw pointers. User
 * actions run lambdas that hold the application object by reference, so it must outlive the
 * controls. A language change comes in through applyTexts, which rewrites the texts in place and
 * goes on to the menus.
 */
#include "app/InterfaceResource.h"

#include "app/AppDelegate.h"
#include "product/EditionTable.h"
#include "twain/SourceSelection.h"

namespace {

using namespace interface_layout;
using fb::ui::Rect;

// The static is created on the first call, so makers can be stored before a resource exists,
// however early the caller runs.
InterfaceResource::Factories& factoryStore() {
  static InterfaceResource::Factories f;
  return f;
}

// A key without an entry comes back as the key itself, which is what menuMnemonic tests for.
std::string text(const LanguageFolderRef& folder, const std::string& key) {
  return AppDelegate::localizedText(folder, key);
}

// Each toolbar item's menu twin is usable exactly when the item is.
void followEnabled(fb::ui::ToolbarItem* source, fb::ui::MenuItem* twin) {
  // With either side missing no link is made and nothing is reported, so the toolbar item has to
  // be built before its twin.
  if (!source || !twin) return;
  // The listener only hears later changes, so the present state is copied once here.
  twin->setEnabled(source->isEnabled());
  // The link runs one way: enabling or disabling the menu item does not reach the toolbar item.
  // The twin is captured as a raw pointer and must live as long as the source can still send
  // changes; objects_ holds both.
  source->addListener([twin](fb::ui::Object& o, fb::ui::Property property) {
    if (property == fb::ui::Property::enabled)
      twin->setEnabled(static_cast<fb::ui::ToolbarItem&>(o).isEnabled());
  });
}

// A null item is passed over. An empty mnemonic is still handed on, so a language without a letter
// for this key replaces the letter of the previous language.
void setMnemonic(fb::ui::MenuItem* item, const LanguageFolderRef& folder, const char* key) {
  if (item) item->setMnemonic(menuMnemonic(folder, key));
}
void setMnemonic(fb::ui::Menu* menu, const LanguageFolderRef& folder, const char* key) {
  if (menu) menu->setMnemonic(menuMnemonic(folder, key));
}

}  // namespace

// Accepts an entry only if its byte count equals the length its first byte announces. "D" (0x44)
// announces 1 and has 1, so it is returned; "É" (0xC3 0x89) announces 2 and has 2; "Fi" announces
// 1 but has 2, so the result is empty.
std::string menuMnemonic(const LanguageFolderRef& folder, const std::string& key) {
  if (!folder) return "";
  std::string letter = text(folder, key);
  // Exactly one UTF-8 character; the key itself (no entry) is longer.
  if (letter.empty() || letter == key) return "";
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(letter[0]);
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  return letter.size() == length ? letter : "";
}

// Replaces the whole set: a maker left empty here also clears one stored earlier. Resources
// already built are not changed.
void InterfaceResource::setFactories(Factories factories) {
  factoryStore() = std::move(factories);
}

const InterfaceResource::Factories& InterfaceResource::factories() {
  return factoryStore();
}

// The first argument is the object's name and the rest go to its constructor: the toolbar is named
// "feederBenchToolbar" and constructed with "FeederBenchToolbar".
template <typename T, typename... Args>
T* InterfaceResource::make(const std::string& name, Args&&... args) {
  return keep(std::make_shared<T>(std::forward<Args>(args)...), name);
}

// Adds a share of the object to objects_ and returns a raw pointer that stays valid while the
// resource lives. The object must not be null, since its name is set without a check.
template <typename T>
T* InterfaceResource::keep(std::shared_ptr<T> object, const std::string& name) {
  object->setName(name);
  // Taken before the move, which leaves the shared pointer empty.
  T* raw = object.get();
  objects_.push_back(std::move(object));
  return raw;
}

// The toolbar comes before the menus because followEnabled needs its items.
InterfaceResource::InterfaceResource(AppDelegate& app, const LanguageFolderRef& baseTexts) {
  buildMainWindow(app, baseTexts);
  buildToolbar(app, baseTexts);
  buildMenus(app);
  // The call made through buildToolbar returned early, as there was no View menu yet; this one
  // gives the menus their first texts.
  applyMenuTexts(app, baseTexts);
  buildSelectSourceWindow(app, baseTexts);
  // Runs last, so the hook also finds the select-source window's outlets set.
  if (factories().connect) factories().connect(app);
}

// The outlets in the application object are not reset here, so none of them may be used once the
// resource is gone.
InterfaceResource::~InterfaceResource() = default;

void InterfaceResource::buildMainWindow(AppDelegate& app, const LanguageFolderRef&) {
  fb::ui::Window* window = make<fb::ui::Window>("feederBenchWindow");
  window->setContentSize({kContentWidth, kContentHeight});
  window->setTitle(std::string(currentEdition().windowTitle));
  // Only the main window reports its closing to the application object: closing it ends the
  // program.
  window->setDelegate(&app);
  mainWindow_ = window;
  app.outlets.feederBenchWindow = window;
  app.setWindow(window);

  auto* split = make<fb::ui::SplitView>("feederBenchSplitView");
  split->setFrame(Rect(0, 0, kContentWidth, kContentHeight));
  split->setVertical(true);
  app.outlets.feederBenchSplitView = split;

  // The page list is exactly as wide as this pane, 215 points, so it needs no horizontal scroller.
  auto* thumbnails = make<fb::ui::ScrollView>("thumbnailView");
  thumbnails->setFrame(Rect(0, 0, kPageListWidth, kContentHeight));
  thumbnails->setHasHorizontalScroller(false);
  app.outlets.thumbnailView = thumbnails;

  auto* pageList = make<fb::ui::TableView>("_tableViewMain");
  pageList->setFrame(Rect(0, 0, kPageListWidth, kContentHeight));
  fb::ui::TableColumn& pages = pageList->addTableColumn("Pages");
  pages.setWidth(kPageListWidth);
  // The maker runs before _tableViewMain is set, so it cannot use that outlet; without a maker the
  // column keeps its own cell.
  if (factories().pageCell) pages.setDataCell(factories().pageCell(app));
  thumbnails->setDocumentView(pageList);
  app.outlets._tableViewMain = pageList;

  // The preview starts right of the list and the divider, at 215 + 1 = 216, and takes the
  // remaining 1024 - 216 = 808 points.
  double previewX = kPageListWidth + kDividerThickness;
  double previewWidth = kContentWidth - previewX;
  auto* preview = make<fb::ui::ScrollView>("showImageScrollView");
  preview->setFrame(Rect(previewX, 0, previewWidth, kContentHeight));
  app.outlets.showImageScrollView = preview;

  // The plain view stands in both when no maker is set and when the maker returns null, so the
  // outlet is never left empty.
  std::shared_ptr<fb::ui::View> previewView =
      factories().previewView ? factories().previewView(app) : nullptr;
  if (!previewView) previewView = std::make_shared<fb::ui::View>();
  // Set here for either kind of view, so a frame chosen by the maker does not last.
  previewView->setFrame(Rect(0, 0, previewWidth, kContentHeight));
  app.outlets.previewView = keep(std::move(previewView), "mImageView");
  // Goes through the outlet because the local pointer was emptied by the move above.
  preview->setDocumentView(app.outlets.previewView);

  // The list is added before the preview, matching their frames at x = 0 and x = 216.
  split->addSubview(thumbnails);
  split->addSubview(preview);
}

// The order of the item calls is the order in the toolbar, and start-up relies on one position, so
// a new item must not be put in front of the separator. The texts come last because applyTexts
// uses the toolbar outlets without checking them.
void InterfaceResource::buildToolbar(AppDelegate& app, const LanguageFolderRef& texts) {
  auto* toolbar = make<fb::ui::Toolbar>("feederBenchToolbar", "FeederBenchToolbar");
  toolbar_ = toolbar;
  app.outlets.feederBenchToolbar = toolbar;
  const std::string resources = app.paths().resourcesFolder() + "/";

  // Toolbar and objects_ share the item, so its outlet stays valid after the toolbar drops it.
  auto item = [&](const char* identifier, const std::string& name) {
    auto made = std::make_shared<fb::ui::ToolbarItem>(identifier);
    fb::ui::ToolbarItem* raw = keep(made, name);
    toolbar->addItem(made);
    return raw;
  };
  using Sender = AppDelegate::Sender;

  auto* setup = item(toolbar_id::kSetup, "feederBenchToolbar_Setup");
  setup->setLabel("Setup");
  setup->setImagePath(resources + "Setup.png");
  setup->setAction([&app](Sender s) { app.toolBarItemSetup(s); });
  app.outlets.feederBenchToolbar_Setup = setup;

  auto* scan = item(toolbar_id::kScan, "feederBenchToolbar_Scan");
  scan->setLabel("Scan");
  scan->setImagePath(resources + "Scan.png");
  scan->setAction([&app](Sender s) { app.toolBarItemScan(s); });
  app.outlets.feederBenchToolbar_Scan = scan;

  auto* toggle = item(toolbar_id::kSaveToggle, "feederBenchToolbar_FileFormat");
  // Its tooltip is the resource's, which editions 2 and 3 never replace.
  toggle->setToolTip(text(texts, "Save"));
  toggle->setImagePath(resources + std::string(currentEdition().saveToggleImage));
  toggle->setAction([&app](Sender s) { app.toolBarItemFileFormat(s); });
  app.outlets.feederBenchToolbar_FileFormat = toggle;

  // Index 3, where start-up looks for it when the identifier is missing.
  item(toolbar_id::kRemovable, "FeederBench_FileFormat separator");

  // The folder button opens the folder panel; the item whose label comes from "FileFormat" is
  // the one that holds the format list.
  auto* folder = item(toolbar_id::kFolderButton, "feederBenchToolbar_OpenDlg");
  folder->setImagePath(resources + "Folder.png");
  folder->setAction([&app](Sender s) { app.toolBarItemFolderSelect(s); });
  app.outlets.feederBenchToolbar_OpenDlg = folder;

  auto* formatItem = item(toolbar_id::kFormatList, "feederBenchToolbar_FolderSelect");
  formatItem->setImagePath(resources + "FileFormat.png");
  auto* combo = make<fb::ui::ComboBox>("feederBenchToolbar_FileFormatsCombox");
  combo->setFrame(Rect(0, 0, 140, 26));
  // The position in the list is the format code, which start-up uses to select the remembered
  // format. The keys are placeholders that applyTexts replaces at the end of this method.
  for (const char* key : kFormatKeys) combo->addItemWithObjectValue(key);
  combo->setAction([&app](Sender s) { app.toolBarItemFileFormatSelect(s); });
  formatItem->setView(combo);
  app.outlets.feederBenchToolbar_FolderSelect = formatItem;
  app.outlets.feederBenchToolbar_FileFormatsCombox = combo;

  auto* folderItem = item(toolbar_id::kSaveFolder, "feederBenchToolbar_CurrentForder");
  // As with the preview view, a missing maker or a null result gives the plain field.
  std::shared_ptr<fb::ui::TextField> field =
      factories().saveFolderField ? factories().saveFolderField(app) : nullptr;
  if (!field) field = std::make_shared<fb::ui::TextField>();
  field->setFrame(Rect(0, 0, 320, 22));
  app.outlets.currentSaveFolder = keep(std::move(field), "currentSaveFolder");
  folderItem->setView(app.outlets.currentSaveFolder);
  app.outlets.feederBenchToolbar_CurrentForder = folderItem;

  item(fb::ui::kToolbarFlexibleSpaceItemIdentifier, "flexible space");

  auto* fit = item(toolbar_id::kFitPage, "feederBenchToolbar_FitPage");
  // applyTexts gives this item and the next one labels but no tooltips, so the key stays until
  // other code replaces it.
  fit->setToolTip("FitPage");
  fit->setImagePath(resources + "FitPage.png");
  fit->setAction([&app](Sender s) { app.toolBarItemFitPage(s); });
  app.outlets.feederBenchToolbar_FitPage = fit;

  auto* actual = item(toolbar_id::kActualPage, "feederBenchToolbar_ActualPage");
  actual->setToolTip("ActualPage");
  actual->setImagePath(resources + "ActualPage.png");
  actual->setAction([&app](Sender s) { app.toolBarItemActualPage(s); });
  app.outlets.feederBenchToolbar_ActualPage = actual;
  applyTexts(app, texts);
}

// Can run again for every language change, since it only overwrites texts. The toolbar outlets
// must all be set, because they are used unchecked; items taken out of the toolbar still qualify.
void InterfaceResource::applyTexts(AppDelegate& app, const LanguageFolderRef& texts) {
  app.outlets.feederBenchToolbar_Setup->setToolTip(text(texts, "TipSetup"));
  app.outlets.feederBenchToolbar_Scan->setToolTip(text(texts, "TipScan"));
  app.outlets.feederBenchToolbar_FileFormat->setLabel(text(texts, "LabelSave"));
  app.outlets.feederBenchToolbar_OpenDlg->setLabel(text(texts, "LabelFolder"));
  app.outlets.feederBenchToolbar_OpenDlg->setToolTip(text(texts, "TipFolder"));
  app.outlets.feederBenchToolbar_FolderSelect->setLabel(text(texts, "FileFormat"));
  app.outlets.feederBenchToolbar_FolderSelect->setToolTip(text(texts, "TipFormat"));
  // Start-up removes the PNG entry in most editions: only the entries still listed are named.
  fb::ui::ComboBox* combo = app.outlets.feederBenchToolbar_FileFormatsCombox;
  // Bounded by both the list and the key table. Once start-up has removed index 7 the list has 7
  // entries, so i runs from 0 to 6 and "FormatPNG" is skipped. This works because PNG is last: the
  // other names keep their positions.
  for (int i = 0; i < combo->numberOfItems() && i < static_cast<int>(std::size(kFormatKeys)); ++i)
    combo->setItemObjectValue(i, text(texts, kFormatKeys[i]));
  app.outlets.feederBenchToolbar_CurrentForder->setLabel(text(texts, "LabelSaveFolder"));
  app.outlets.feederBenchToolbar_CurrentForder->setToolTip(text(texts, "TipSaveFolder"));
  // The field inside the item gets the same tooltip as the item around it.
  app.outlets.currentSaveFolder->setToolTip(text(texts, "TipSaveFolder"));
  app.outlets.feederBenchToolbar_FitPage->setLabel(text(texts, "LabelFitPage"));
  app.outlets.feederBenchToolbar_ActualPage->setLabel(text(texts, "LabelActualPage"));
  applyMenuTexts(app, texts);
}

// Writes titles first and mnemonics second. The outlets used for mnemonics may be null; the View
// items and Choose Folder may not, as they are used directly once viewMenu_ is set.
void InterfaceResource::applyMenuTexts(AppDelegate& app, const LanguageFolderRef& texts) {
  // The toolbar is built (and its texts applied) before the menus.
  if (!viewMenu_) return;
  viewMenu_->setTitle(text(texts, "View"));
  viewFitPage_->setTitle(text(texts, "LabelFitPage"));
  viewActualPage_->setTitle(text(texts, "LabelActualPage"));
  viewSaveToggle_->setTitle(text(texts, "LabelSave"));
  // An item taken out of its menu has no menu(), so the toggle appears once File has lost Save.
  // This is worked out only here, so the texts must be applied again after the removal for it to
  // show.
  viewSaveToggle_->setHidden(app.outlets.fileSave && app.outlets.fileSave->menu());
  fileChooseFolder_->setTitle(text(texts, "ChooseFolder"));
  // Without a folder menuMnemonic would return empty strings and overwrite the letters; returning
  // here keeps the ones already set.
  if (!texts) return;
  // The outlets for File, Window and Options are menus and pick the Menu overload; the commands
  // pick the MenuItem one.
  setMnemonic(app.outlets.fileMenuSave, texts, "MnemonicFile");
  setMnemonic(app.outlets.fileSave, texts, "MnemonicSave");
  setMnemonic(app.outlets.fileSetup, texts, "MnemonicSetup");
  setMnemonic(app.outlets.fileScan, texts, "MnemonicScan");
  setMnemonic(fileChooseFolder_, texts, "MnemonicChooseFolder");
  setMnemonic(app.outlets.fileQuit, texts, "MnemonicQuit");
  setMnemonic(viewMenu_, texts, "MnemonicView");
  setMnemonic(viewFitPage_, texts, "MnemonicFitPage");
  setMnemonic(viewActualPage_, texts, "MnemonicActualPage");
  setMnemonic(viewSaveToggle_, texts, "MnemonicSaveToggle");
  setMnemonic(app.outlets.fileNumeWindow, texts, "MnemonicWindow");
  setMnemonic(app.outlets.windowMini, texts, "MnemonicMinimize");
  setMnemonic(app.outlets.fileMenuLanguage, texts, "MnemonicOptions");
  setMnemonic(app.outlets.systemAbout, texts, "MnemonicAbout");
  setMnemonic(app.outlets.systemHideZFB, texts, "MnemonicHide");
  setMnemonic(app.outlets.systemHideOthers, texts, "MnemonicHideOthers");
  setMnemonic(app.outlets.systemShowAll, texts, "MnemonicShowAll");
  setMnemonic(app.outlets.systemQuitZFB, texts, "MnemonicQuitApp");
}

// The calls follow the order of the menu bar. Naming and holding comes last because it walks the
// finished menus and needs the items they made.
void InterfaceResource::buildMenus(AppDelegate& app) {
  mainMenu_ = std::make_shared<fb::ui::Menu>("MainMenu");
  mainMenu_->setName("mainMenu");
  addApplicationMenu(app);
  addFileMenu(app);
  addViewMenu(app);
  addWindowMenu(app);
  addOptionsMenu(app);
  nameAndHoldMenuItems(app);
}

void InterfaceResource::addApplicationMenu(AppDelegate& app) {
  using Sender = AppDelegate::Sender;
  const EditionInfo& edition = currentEdition();
  // The application menu. Titles are the keys until the interface language is applied.
  auto appMenu = std::make_shared<fb::ui::Menu>(std::string(edition.windowTitle));
  appMenu->setName("applicationMenu");
  // The outlet is the address of the item the menu returns, so it relies on items staying where
  // they are while the menu grows.
  app.outlets.systemAbout = &appMenu->addItemWithTitle(
      edition.aboutKey, [&app](Sender s) { app.orderFrontStandardAboutPanel(s); });
  appMenu->addItem(fb::ui::MenuItem::separatorItem());
  app.outlets.systemHideZFB = &appMenu->addItemWithTitle(
      edition.hideKey, [&app](Sender) { app.presenter().performApplicationCommand("hide"); }, "h");
  app.outlets.systemHideOthers = &appMenu->addItemWithTitle("HideOthers", [&app](Sender) {
    app.presenter().performApplicationCommand("hideOtherApplications");
  });
  app.outlets.systemShowAll = &appMenu->addItemWithTitle("ShowAll", [&app](Sender) {
    app.presenter().performApplicationCommand("unhideAllApplications");
  });
  appMenu->addItem(fb::ui::MenuItem::separatorItem());
  // Calls terminate directly, while Quit in the File menu goes through menuFileQuit.
  app.outlets.systemQuitZFB = &appMenu->addItemWithTitle(
      edition.quitKey, [&app](Sender) { app.terminate(); }, "q");
  mainMenu_->addItemWithTitle(std::string(edition.windowTitle), nullptr).setSubmenu(appMenu);
}

void InterfaceResource::addFileMenu(AppDelegate& app) {
  using Sender = AppDelegate::Sender;
  // File: Save, separator, Setup, Scan, separator, Quit.
  auto fileMenu = std::make_shared<fb::ui::Menu>("File");
  fileMenu->setName("fileMenuSave");
  // The menu itself is not put in objects_: this pointer relies on the top-level item that
  // receives the menu as its submenu below.
  app.outlets.fileMenuSave = fileMenu.get();
  app.outlets.fileSave = &fileMenu->addItemWithTitle(
      "Save", [&app](Sender s) { app.menuFileSave(s); }, "s");
  // Save starts in the on state.
  app.outlets.fileSave->setState(fb::ui::kOnState);
  fileMenu->addItem(fb::ui::MenuItem::separatorItem());
  app.outlets.fileSetup =
      &fileMenu->addItemWithTitle("Setup", [&app](Sender s) { app.menuFileSetup(s); });
  app.outlets.fileScan =
      &fileMenu->addItemWithTitle("Scan", [&app](Sender s) { app.menuFileScan(s); });
  // The folder button's twin, so that the keyboard reaches the folder chooser.
  fileChooseFolder_ = &fileMenu->addItemWithTitle(
      "ChooseFolder", [&app](Sender s) { app.toolBarItemFolderSelect(s); });
  fileChooseFolder_->setName("fileChooseFolder");
  // The folder button was made by buildToolbar; if it were missing, the link would be skipped
  // silently.
  followEnabled(app.outlets.feederBenchToolbar_OpenDlg, fileChooseFolder_);
  fileMenu->addItem(fb::ui::MenuItem::separatorItem());
  app.outlets.fileQuit =
      &fileMenu->addItemWithTitle("Quit", [&app](Sender s) { app.menuFileQuit(s); });
  app.outlets.fileMenuItem = &mainMenu_->addItemWithTitle("File", nullptr);
  app.outlets.fileMenuItem->setSubmenu(fileMenu);
}

void InterfaceResource::addViewMenu(AppDelegate& app) {
  using Sender = AppDelegate::Sender;
  // View: the toolbar's Fit Page and Actual Size.
  auto viewMenu = std::make_shared<fb::ui::Menu>("View");
  viewMenu->setName("viewMenu");
  viewMenu_ = viewMenu.get();
  viewFitPage_ =
      &viewMenu->addItemWithTitle("LabelFitPage", [&app](Sender s) { app.toolBarItemFitPage(s); });
  viewFitPage_->setName("viewFitPage");
  followEnabled(app.outlets.feederBenchToolbar_FitPage, viewFitPage_);
  viewActualPage_ = &viewMenu->addItemWithTitle("LabelActualPage",
                                                [&app](Sender s) { app.toolBarItemActualPage(s); });
  viewActualPage_->setName("viewActualPage");
  followEnabled(app.outlets.feederBenchToolbar_ActualPage, viewActualPage_);
  // The save toggle's twin, for the editions whose File menu loses its Save item; shown only
  // while File > Save is gone, so that one key never has two items.
  viewSaveToggle_ =
      &viewMenu->addItemWithTitle("LabelSave", [&app](Sender s) { app.toolBarItemFileFormat(s); });
  viewSaveToggle_->setName("viewSaveToggle");
  // Hidden until applyMenuTexts has looked at whether File still has Save.
  viewSaveToggle_->setHidden(true);
  followEnabled(app.outlets.feederBenchToolbar_FileFormat, viewSaveToggle_);
  mainMenu_->addItemWithTitle("View", nullptr).setSubmenu(viewMenu);
}

void InterfaceResource::addWindowMenu(AppDelegate& app) {
  using Sender = AppDelegate::Sender;
  // Window: Minimize.
  auto windowMenu = std::make_shared<fb::ui::Menu>("Window");
  windowMenu->setName("fileNumeWindow");
  app.outlets.fileNumeWindow = windowMenu.get();
  app.outlets.windowMini = &windowMenu->addItemWithTitle(
      "Minimize",
      [&app](Sender) {
        // The outlet is read when the command is chosen, not when the menu is built, and an empty
        // one makes the command do nothing.
        if (app.outlets.feederBenchWindow) app.outlets.feederBenchWindow->miniaturize();
      },
      "m");
  mainMenu_->addItemWithTitle("Window", nullptr).setSubmenu(windowMenu);
}

// The menu is still empty when nameAndHoldMenuItems runs, so objects_ does not hold the items
// added to it later.
void InterfaceResource::addOptionsMenu(AppDelegate& app) {
  // Options: filled with the language and other-options items when the texts are applied.
  auto options = std::make_shared<fb::ui::Menu>("Options");
  options->setName("fileMenuLanguage");
  app.outlets.fileMenuLanguage = options.get();
  mainMenu_->addItemWithTitle("Options", nullptr).setSubmenu(options);
}

// Depends on the add methods having set the ten outlets listed, as the names are set without a
// null check. Choose Folder and the View items are missing from the table because they were named
// where they were made.
void InterfaceResource::nameAndHoldMenuItems(AppDelegate& app) {
  // Each item under its outlet's name (the desktop gives the commands their keys by it).
  const std::pair<fb::ui::MenuItem*, const char*> names[] = {
      {app.outlets.systemAbout, "systemAbout"},
      {app.outlets.systemHideZFB, "systemHideZFB"},
      {app.outlets.systemHideOthers, "systemHideOthers"},
      {app.outlets.systemShowAll, "systemShowAll"},
      {app.outlets.systemQuitZFB, "systemQuitZFB"},
      {app.outlets.fileSave, "fileSave"},
      {app.outlets.fileSetup, "fileSetup"},
      {app.outlets.fileScan, "fileScan"},
      {app.outlets.fileQuit, "fileQuit"},
      {app.outlets.windowMini, "windowMini"}};
  for (const auto& [item, name] : names) item->setName(name);

  // Outlets such as fileSave outlive their item's removal from the menu (editions 2 and 3
  // take Save out at start-up), so the resource holds every item it made as well.
  for (const auto& top : mainMenu_->items()) {
    // Holding the top-level item also keeps the submenu attached to it, and so the raw menu
    // pointers in the outlets.
    objects_.push_back(top);
    if (!top->submenu()) continue;
    // Copies shared pointers as the menus stand now, separators included; an item added afterwards
    // has to be held by its menu.
    for (const auto& item : top->submenu()->items()) objects_.push_back(item);
  }
}

// applyTexts does not touch this window, so its texts are written here once, in the base language.
void InterfaceResource::buildSelectSourceWindow(AppDelegate& app, const LanguageFolderRef& texts) {
  using Sender = AppDelegate::Sender;
  fb::ui::Window* window = make<fb::ui::Window>("twainSelectSourceWindow");
  window->setContentSize({kSelectSourceWidth, kSelectSourceHeight});
  window->setTitle(text(texts, "SelectScannerModel"));
  selectSourceWindow_ = window;
  app.outlets.twainSelectSourceWindow = window;

  auto* label = make<fb::ui::TextField>("twainSelectSourceScannerType");
  label->setFrame(Rect(20, 260, 380, 20));
  label->setEditable(false);
  label->setStringValue(text(texts, "ScannerModel"));
  app.outlets.twainSelectSourceScannerType = label;

  // The column widths fill the table exactly: 8 + 16 + 236 = 260. The table ends at 20 + 260 =
  // 280, which leaves 10 points before the protocol list at 290.
  auto* sources = make<fb::ui::TableView>("_tableViewSelectSource");
  sources->setFrame(Rect(20, 60, 260, 190));
  // Two narrow leading columns keep the product name in column 2, the column that gets the
  // focus ring when the window opens.
  sources->addTableColumn("Marker").setWidth(8);
  sources->addTableColumn("Icon").setWidth(16);
  sources->addTableColumn("ProductName").setWidth(236);
  app.outlets._tableViewSelectSource = sources;

  auto* protocol = make<fb::ui::TableView>("_tableViewTWAIN");
  protocol->setFrame(Rect(290, 60, 110, 190));
  protocol->addTableColumn("Protocol").setWidth(110);
  app.outlets._tableViewTWAIN = protocol;

  // OK spans 300 to 400 and Cancel 190 to 290, so the right edge lines up with the protocol list,
  // 20 points inside the 420-point window.
  auto* ok = make<fb::ui::Button>("twainSelectSourceOK");
  ok->setFrame(Rect(300, 16, 100, 28));
  ok->setTitle(text(texts, "OK"));
  ok->setDefault(true);
  ok->setAction([&app](Sender s) { app.doBtnOK(s); });
  app.outlets.twainSelectSourceOK = ok;

  auto* cancel = make<fb::ui::Button>("twainSelectSourceCancel");
  cancel->setFrame(Rect(190, 16, 100, 28));
  cancel->setTitle(text(texts, "Cancel"));
  // Start-up treats a modal response other than kModalResponseStop as a cancel and ends the
  // program with the stored values kept.
  cancel->setAction([&app](Sender s) { app.doBtnCancel(s); });
  app.outlets.twainSelectSourceCancel = cancel;
}
