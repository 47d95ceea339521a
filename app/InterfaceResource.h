#pragma once
// The interface resource: the main window with its toolbar, panes and menus, and the
// select-source window, built in code in one place. Building it hands every object to the
// application object as its outlet and connects the actions to its methods. The resource owns
// every object for the life of the application object, so an outlet stays valid even after
// its object was taken out of a toolbar or menu.
//
// Texts the program never sets come from the given language folder (the base language) by the
// keys "LabelSave", "LabelFolder", "LabelSaveFolder", "LabelFitPage", "LabelActualPage",
// "TipSetup", "TipScan", "TipFolder", "TipFormat", "TipSaveFolder", "FormatBMP" … "FormatPNG";
// the others are applied later from the interface language.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

class AppDelegate;

namespace interface_layout {
// The main window's content and its panes (points).
inline constexpr double kContentWidth = 1024;
inline constexpr double kContentHeight = 678;
inline constexpr double kPageListWidth = 215;
inline constexpr double kDividerThickness = 1;
inline constexpr double kSelectSourceWidth = 420;
inline constexpr double kSelectSourceHeight = 300;
}  // namespace interface_layout

// Toolbar item identifiers.
namespace toolbar_id {
inline constexpr const char* kSetup = "FeederBench_Setup";
inline constexpr const char* kScan = "FeederBench_Scan";
inline constexpr const char* kSaveToggle = "FeederBench_SaveToggle";
// The item that editions 2 and 3 remove at start-up: a separator, whose removal costs nothing.
// It is not the save toggle, which every edition keeps.
inline constexpr const char* kRemovable = "FeederBench_FileFormat";
inline constexpr const char* kFolderButton = "FeederBench_OpenDlg";
inline constexpr const char* kFormatList = "FeederBench_FolderSelect";
inline constexpr const char* kSaveFolder = "FeederBench_CurrentFolder";
inline constexpr const char* kFitPage = "FeederBench_FitPage";
inline constexpr const char* kActualPage = "FeederBench_ActualPage";
}  // namespace toolbar_id

// The string-table keys of the eight format names, in format-code order.
inline constexpr const char* kFormatKeys[8] = {"FormatBMP",   "FormatJPEG", "FormatGIF",
                                               "FormatPDF",   "FormatMPDF", "FormatTIFF",
                                               "FormatMTIFF", "FormatPNG"};

class InterfaceResource {
 public:
  // Makers of the objects whose classes live in other modules: the save-folder field, the
  // preview view (which may set the application's mImageView) and the page list's cell. A
  // maker left empty gives the plain platform object.
  struct Factories {
    std::function<std::shared_ptr<fb::ui::TextField>(AppDelegate&)> saveFolderField;
    std::function<std::shared_ptr<fb::ui::View>(AppDelegate&)> previewView;
    std::function<std::shared_ptr<fb::ui::Cell>(AppDelegate&)> pageCell;
    // Called once every outlet is set, to attach data sources and delegates.
    std::function<void(AppDelegate&)> connect;
  };
  // The makers used by every resource built afterwards (the front ends set them once).
  static void setFactories(Factories factories);
  static const Factories& factories();

  InterfaceResource(AppDelegate& app, const LanguageFolderRef& baseTexts);
  ~InterfaceResource();
  InterfaceResource(const InterfaceResource&) = delete;
  InterfaceResource& operator=(const InterfaceResource&) = delete;

  // The menu bar: application menu, File, View, Window, Options.
  fb::ui::Menu& mainMenu() { return *mainMenu_; }
  fb::ui::Window& mainWindow() { return *mainWindow_; }
  fb::ui::Window& selectSourceWindow() { return *selectSourceWindow_; }
  fb::ui::Toolbar& toolbar() { return *toolbar_; }

  // The resource's own texts (labels and tooltips the program's menu and toolbar keys do not
  // cover, the format names) in the language of `texts`; applied again whenever the interface
  // language's texts are.
  void applyTexts(AppDelegate& app, const LanguageFolderRef& texts);

  // The items the desktop's keyboard needs beside the system's own: View (Fit Page, Actual
  // Size, the save toggle where File has no Save) and File > Choose Folder. Each follows the
  // enabled state of its toolbar item.
  fb::ui::Menu* viewMenu() const { return viewMenu_; }
  fb::ui::MenuItem* viewFitPage() const { return viewFitPage_; }
  fb::ui::MenuItem* viewActualPage() const { return viewActualPage_; }
  fb::ui::MenuItem* viewSaveToggle() const { return viewSaveToggle_; }
  fb::ui::MenuItem* fileChooseFolder() const { return fileChooseFolder_; }

 private:
  template <typename T, typename... Args>
  T* make(const std::string& name, Args&&... args);
  template <typename T>
  T* keep(std::shared_ptr<T> object, const std::string& name);

  void buildMainWindow(AppDelegate& app, const LanguageFolderRef& texts);
  void buildToolbar(AppDelegate& app, const LanguageFolderRef& texts);
  void buildMenus(AppDelegate& app);
  // buildMenus' steps, one per top-level menu, then the items' names and ownership.
  void addApplicationMenu(AppDelegate& app);
  void addFileMenu(AppDelegate& app);
  void addViewMenu(AppDelegate& app);
  void addWindowMenu(AppDelegate& app);
  void addOptionsMenu(AppDelegate& app);
  void nameAndHoldMenuItems(AppDelegate& app);
  void buildSelectSourceWindow(AppDelegate& app, const LanguageFolderRef& texts);
  void applyMenuTexts(AppDelegate& app, const LanguageFolderRef& texts);

  std::vector<std::shared_ptr<fb::ui::Object>> objects_;
  std::shared_ptr<fb::ui::Menu> mainMenu_;
  fb::ui::Window* mainWindow_ = nullptr;
  fb::ui::Window* selectSourceWindow_ = nullptr;
  fb::ui::Toolbar* toolbar_ = nullptr;
  fb::ui::Menu* viewMenu_ = nullptr;
  fb::ui::MenuItem* viewFitPage_ = nullptr;
  fb::ui::MenuItem* viewActualPage_ = nullptr;
  fb::ui::MenuItem* viewSaveToggle_ = nullptr;
  fb::ui::MenuItem* fileChooseFolder_ = nullptr;
};

// The mnemonic a language table gives under `key` ("MnemonicFile" = "D"): one character, or
// empty when the table has none.
std::string menuMnemonic(const LanguageFolderRef& folder, const std::string& key);
