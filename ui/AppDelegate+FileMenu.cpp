// The toolbar and File menu commands that are not scanning: the save toggle, the format list,
// the folder choice, the show-in-folder option, quitting and the eyedropper pointer.
#include "app/AppDelegate.h"
#include "log/Log.h"
#include "product/EditionTable.h"
#include "ui/FolderPanelStart.h"
#include "ui/ImageView.h"
#include "ui/WindowLayout.h"

using fb::graphics::Rect;
using namespace windowlayout;

void AppDelegate::menuFileSave(Sender) {
  fblog::entry("menuFileSave");
  const EditionInfo& edition = currentEdition();
  // 1. The toggle button and the two controls that only matter while saving.
  display._FloppySwitchON = !display._FloppySwitchON;
  if (outlets.feederBenchToolbar_FileFormat)
    outlets.feederBenchToolbar_FileFormat->setImagePath(
        paths().resourcesFolder() + "/" + saveToggleImage(edition, display._FloppySwitchON));
  if (outlets.feederBenchToolbar_FileFormatsCombox)
    outlets.feederBenchToolbar_FileFormatsCombox->setEnabled(display._FloppySwitchON);
  if (outlets.currentSaveFolder) outlets.currentSaveFolder->setEnabled(display._FloppySwitchON);

  // 2. The mode and File > Save's check mark.
  output.mMenuFileSave = output.mMenuFileSave == 1 ? 0 : 1;
  const bool savingOn = output.mMenuFileSave == 1;
  if (outlets.fileSave) outlets.fileSave->setState(savingOn ? fb::ui::kOnState : fb::ui::kOffState);
  // The field's toolbar item follows the new mode at once, as at the end of a scan; otherwise
  // a scan made while saving was off would leave it disabled until the next one ends.
  if (outlets.feederBenchToolbar_CurrentForder)
    outlets.feederBenchToolbar_CurrentForder->setEnabled(saveControlsEditable());

  // 3. The page-list panel and the divider.
  if (outlets.thumbnailView)
    outlets.thumbnailView->setFrameSize(
        {savingOn ? kPageListPanelWidth : kCollapsed, kContentHeight});
  if (outlets.feederBenchSplitView)
    outlets.feederBenchSplitView->setPositionOfDividerAtIndex(
        savingOn ? kDividerPosition : kCollapsed, 0);

  // 4. The preview beside the panel, or over the whole width.
  if (outlets.previewView) {
    if (savingOn) {
      outlets.previewView->setFrame(Rect(kContentWidth - display.saveRect.width(), 0,
                                         display.saveRect.width(), kContentHeight));
    } else {
      if (outlets.thumbnailView) outlets.thumbnailView->setFrame(Rect(0, 0, 0, kContentHeight));
      outlets.previewView->setFrame(Rect(0, 0, kContentWidth, kContentHeight));
    }
    // 5. That frame is the new fit frame.
    display.orgRect = outlets.previewView->frame();
  }
  if (outlets.showImageScrollView) {
    outlets.showImageScrollView->setHasVerticalScroller(false);
    outlets.showImageScrollView->setHasHorizontalScroller(false);
  }
  previewSetFitorAcutalImage(pageList._fitOrAcutalImage);

  // 6. At the origin, as high as the laid-out preview; as wide as it too while saving.
  display.orgRect.origin = {0, 0};
  display.orgRect.size.height = display.saveRect.height();
  if (savingOn) display.orgRect.size.width = display.saveRect.width();
  if (outlets.previewView) outlets.previewView->setFrame(display.orgRect);

  // 7. With saving off (or the preview page last) nothing is shown until the next page.
  if (!savingOn || pageList.nonFileSaveImageInTempFolder) {
    pageList._selectedRaw = static_cast<std::int32_t>(pageList.cellInfos.size()) - 1;
  } else if (pageList._selectedRaw != -1) {
    // 8. The selected row in the current mode.
    if (pageList._fitOrAcutalImage == 1)
      showFitlSizeImage(pageList._selectedRaw);
    else
      showActualSizeImage(pageList._selectedRaw);
  }
  fblog::intValue("menuFileSave(orgRect.size.width)",
                  static_cast<std::int64_t>(display.orgRect.width()));
  fblog::exit("menuFileSave");
}

void AppDelegate::toolBarItemFileFormat(Sender sender) {
  menuFileSave(sender);
}

void AppDelegate::toolBarItemFileFormatSelect(Sender sender) {
  auto* combo = dynamic_cast<fb::ui::ComboBox*>(sender);
  if (!combo) combo = outlets.feederBenchToolbar_FileFormatsCombox;
  const int index = combo ? combo->indexOfSelectedItem() : -1;
  profile.profileFileformatSelect = (index >= 1 && index <= 7) ? index : 0;
  fblog::intValue("profileFileformatSelect", profile.profileFileformatSelect);
}

void AppDelegate::toolBarItemFolderSelect(Sender) {
  fblog::entry("toolBarItemFolderSelect");
  refreshSaveImageName();
  fb::ui::OpenPanelRequest request;
  request.canChooseFiles = false;
  request.canChooseDirectories = true;
  request.allowsMultipleSelection = false;
  request.directory = folderPanelStart(profile.profileFolderName);
  std::optional<std::vector<std::string>> chosen = presenter().runOpenPanel(request);
  // A cancelled panel changes nothing more; the folder is made when a scan starts.
  if (chosen) {
    for (const std::string& folder : *chosen) joinChosenSaveFolder(folder);
  }
  fblog::exit("toolBarItemFolderSelect");
}

void AppDelegate::showInFinder(Sender) {
  fblog::entry("showInFinder");
  fb::ui::MenuItem* options =
      outlets.fileMenuLanguage ? outlets.fileMenuLanguage->itemAtIndex(1) : nullptr;
  fb::ui::Menu* submenu = options ? options->submenu() : nullptr;
  fb::ui::MenuItem* item =
      submenu ? submenu->itemWithTitle(localizedText(languages.mlangBundle, "ShowInFinder"))
              : nullptr;
  if (item) {
    if (item->state() == fb::ui::kOnState) {
      item->setState(fb::ui::kOffState);
      profile.profileShowInFinder = 0;
    } else {
      item->setState(fb::ui::kOnState);
      profile.profileShowInFinder = 1;
    }
  }
  fblog::intValue("profileShowInFinder", profile.profileShowInFinder);
  fblog::exit("showInFinder");
}

void AppDelegate::menuFileSelectLanguage(Sender) {
  // The languages are the items of its submenu (changeLanguage).
}

void AppDelegate::menuFileQuit(Sender) {
  terminate();
}

void AppDelegate::eyeDropperCursor(Sender) {
  presenter().setCursor(fb::ui::Cursor{paths().resourcesFolder() + "/eyedropper.png", {0, 0}});
}
