#pragma once
// The main window's objects as the application object reaches them: the window, its toolbar
// items, menus, panes and preview, and the select-source window. The interface resource owns
// the objects and fills these in when it builds them.

#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

class ImageView;            // the preview view
class MainWindowDelegates;  // the page list's and split view's data source and delegate

struct MainWindowOutlets {
  fb::ui::Window* feederBenchWindow = nullptr;
  fb::ui::Toolbar* feederBenchToolbar = nullptr;
  fb::ui::ToolbarItem* feederBenchToolbar_Setup = nullptr;
  fb::ui::ToolbarItem* feederBenchToolbar_Scan = nullptr;
  fb::ui::ToolbarItem* feederBenchToolbar_FolderSelect = nullptr;
  fb::ui::ToolbarItem* feederBenchToolbar_OpenDlg = nullptr;
  fb::ui::ToolbarItem* feederBenchToolbar_FitPage = nullptr;
  fb::ui::ToolbarItem* feederBenchToolbar_ActualPage = nullptr;
  // The save toggle.
  fb::ui::ToolbarItem* feederBenchToolbar_FileFormat = nullptr;
  fb::ui::ComboBox* feederBenchToolbar_FileFormatsCombox = nullptr;
  // The toolbar item that holds the save-folder field.
  fb::ui::ToolbarItem* feederBenchToolbar_CurrentForder = nullptr;
  fb::ui::TextField* currentSaveFolder = nullptr;

  // Menus: application menu, File, Window, Options.
  fb::ui::MenuItem* systemAbout = nullptr;
  fb::ui::MenuItem* systemHideZFB = nullptr;
  fb::ui::MenuItem* systemHideOthers = nullptr;
  fb::ui::MenuItem* systemShowAll = nullptr;
  fb::ui::MenuItem* systemQuitZFB = nullptr;
  fb::ui::Menu* fileMenuSave = nullptr;  // the File menu
  fb::ui::MenuItem* fileSave = nullptr;
  fb::ui::MenuItem* fileSetup = nullptr;
  fb::ui::MenuItem* fileScan = nullptr;
  fb::ui::MenuItem* fileQuit = nullptr;
  fb::ui::MenuItem* fileMenuItem = nullptr;  // the main-menu item holding the File menu
  fb::ui::Menu* fileNumeWindow = nullptr;    // the Window menu
  fb::ui::MenuItem* windowMini = nullptr;
  fb::ui::Menu* fileMenuLanguage = nullptr;  // the Options menu
  fb::ui::MenuItem* subMenuItemLanguage = nullptr;
  fb::ui::MenuItem* subMenuItemFileOption = nullptr;

  // The select-source window.
  fb::ui::Window* twainSelectSourceWindow = nullptr;
  fb::ui::TextField* twainSelectSourceScannerType = nullptr;
  fb::ui::Button* twainSelectSourceOK = nullptr;
  fb::ui::Button* twainSelectSourceCancel = nullptr;
  fb::ui::TableView* _tableViewSelectSource = nullptr;
  fb::ui::TableView* _tableViewTWAIN = nullptr;

  // The main window's panes.
  fb::ui::TableView* _tableViewMain = nullptr;
  fb::ui::ScrollView* thumbnailView = nullptr;
  fb::ui::ScrollView* showImageScrollView = nullptr;
  fb::ui::SplitView* feederBenchSplitView = nullptr;
  // The preview; the view that the interface resource puts into showImageScrollView until
  // the preview class is there is previewView.
  ImageView* mImageView = nullptr;
  fb::ui::View* previewView = nullptr;
  // Set by the main window's classes (app/MainWindowClasses.h) when they connect the page list
  // and the split view to this object.
  std::shared_ptr<MainWindowDelegates> mainWindowDelegates;
};
