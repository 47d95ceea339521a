// The toolbar and File menu commands that are not scanning: the save toggle, the format list,
// the folder choice, the show-in-folder option, quitting and the eyedropper pointer.
#include "app/AppDelegate.h"
#include "app/EditionTable.h"
#include "log/Log.h"
#include "ui/ImageView.h"
#include "ui/WindowLayout.h"

using fb::graphics::Rect;
using namespace windowlayout;

void AppDelegate::menuFileSave(Sender) {
  fblog::entry("menuFileSave");
  const EditionInfo& edition = currentEdition();
  // 1. The toggle button and the two controls that only matter while saving.
  _FloppySwitchON = !_FloppySwitchON;
  if (feederBenchToolbar_FileFormat)
    feederBenchToolbar_FileFormat->setImagePath(paths().resourcesFolder() + "/" +
                                                saveToggleImage(edition, _FloppySwitchON));
  if (feederBenchToolbar_FileFormatsCombox)
    feederBenchToolbar_FileFormatsCombox->setEnabled(_FloppySwitchON);
  if (currentSaveFolder) currentSaveFolder->setEnabled(_FloppySwitchON);

  // 2. The mode and File > Save's check mark.
  mMenuFileSave = mMenuFileSave == 1 ? 0 : 1;
  const bool savingOn = mMenuFileSave == 1;
  if (fileSave) fileSave->setState(savingOn ? fb::ui::kOnState : fb::ui::kOffState);
  // The field's toolbar item follows the new mode at once, as at the end of a scan; otherwise
  // a scan made while saving was off would leave it disabled until the next one ends.
  if (feederBenchToolbar_CurrentForder)
    feederBenchToolbar_CurrentForder->setEnabled(saveControlsEditable());

  // 3. The page-list panel and the divider.
  if (thumbnailView)
    thumbnailView->setFrameSize({savingOn ? kPageListPanelWidth : kCollapsed, kContentHeight});
  if (feederBenchSplitView)
    feederBenchSplitView->setPositionOfDividerAtIndex(savingOn ? kDividerPosition : kCollapsed, 0);

  // 4. The preview beside the panel, or over the whole width.
  if (previewView) {
    if (savingOn) {
      previewView->setFrame(
          Rect(kContentWidth - saveRect.width(), 0, saveRect.width(), kContentHeight));
    } else {
      if (thumbnailView) thumbnailView->setFrame(Rect(0, 0, 0, kContentHeight));
      previewView->setFrame(Rect(0, 0, kContentWidth, kContentHeight));
    }
    // 5. That frame is the new fit frame.
    orgRect = previewView->frame();
  }
  if (showImageScrollView) {
    showImageScrollView->setHasVerticalScroller(false);
    showImageScrollView->setHasHorizontalScroller(false);
  }
  previewSetFitorAcutalImage(_fitOrAcutalImage);

  // 6. At the origin, as high as the laid-out preview; as wide as it too while saving.
  orgRect.origin = {0, 0};
  orgRect.size.height = saveRect.height();
  if (savingOn) orgRect.size.width = saveRect.width();
  if (previewView) previewView->setFrame(orgRect);

  // 7. With saving off (or the preview page last) nothing is shown until the next page.
  if (!savingOn || nonFileSaveImageInTempFolder) {
    _selectedRaw = static_cast<std::int32_t>(cellInfos.size()) - 1;
  } else if (_selectedRaw != -1) {
    // 8. The selected row in the current mode.
    if (_fitOrAcutalImage == 1)
      showFitlSizeImage(_selectedRaw);
    else
      showActualSizeImage(_selectedRaw);
  }
  fblog::intValue("menuFileSave(orgRect.size.width)", static_cast<std::int64_t>(orgRect.width()));
  fblog::exit("menuFileSave");
}

void AppDelegate::toolBarItemFileFormat(Sender sender) {
  menuFileSave(sender);
}

void AppDelegate::toolBarItemFileFormatSelect(Sender sender) {
  auto* combo = dynamic_cast<fb::ui::ComboBox*>(sender);
  if (!combo) combo = feederBenchToolbar_FileFormatsCombox;
  const int index = combo ? combo->indexOfSelectedItem() : -1;
  profileFileformatSelect = (index >= 1 && index <= 7) ? index : 0;
  fblog::intValue("profileFileformatSelect", profileFileformatSelect);
}

void AppDelegate::toolBarItemFolderSelect(Sender) {
  fblog::entry("toolBarItemFolderSelect");
  refreshSaveImageName();
  fb::ui::OpenPanelRequest request;
  request.canChooseFiles = false;
  request.canChooseDirectories = true;
  request.allowsMultipleSelection = false;
  std::optional<std::vector<std::string>> chosen = presenter().runOpenPanel(request);
  // A cancelled panel changes nothing more; the folder is made when a scan starts.
  if (chosen) {
    for (const std::string& folder : *chosen) joinChosenSaveFolder(folder);
  }
  fblog::exit("toolBarItemFolderSelect");
}

void AppDelegate::showInFinder(Sender) {
  fblog::entry("showInFinder");
  fb::ui::MenuItem* options = fileMenuLanguage ? fileMenuLanguage->itemAtIndex(1) : nullptr;
  fb::ui::Menu* submenu = options ? options->submenu() : nullptr;
  fb::ui::MenuItem* item =
      submenu ? submenu->itemWithTitle(localizedText(mlangBundle, "ShowInFinder")) : nullptr;
  if (item) {
    if (item->state() == fb::ui::kOnState) {
      item->setState(fb::ui::kOffState);
      profileShowInFinder = 0;
    } else {
      item->setState(fb::ui::kOnState);
      profileShowInFinder = 1;
    }
  }
  fblog::intValue("profileShowInFinder", profileShowInFinder);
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
