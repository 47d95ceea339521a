// Enabling and disabling the controls around a Scan or Setup run. The format list and the
// save-folder item follow the save mode and the run state rather than the argument, so they
// stay usable while saving is on and nothing runs, and stay off while saving is off.
#include "app/AppDelegate.h"
#include "log/Log.h"

namespace {

template <typename Control>
void setEnabled(Control* control, bool enabled) {
  if (control) control->setEnabled(enabled);
}

}  // namespace

bool AppDelegate::saveControlsEditable() const {
  return mMenuFileSave != 0 && mScanSetup != 1;
}

void AppDelegate::enableToolbatItems(bool enable) {
  fblog::entry("enableToolbatItems");
  // In the order of the controls' table.
  setEnabled(feederBenchToolbar_Setup, enable);
  setEnabled(feederBenchToolbar_Scan, enable);
  setEnabled(feederBenchToolbar_FileFormat, enable);
  setEnabled(feederBenchToolbar_FolderSelect, enable);
  const bool editable = saveControlsEditable();
  setEnabled(feederBenchToolbar_FileFormatsCombox, editable);
  setEnabled(feederBenchToolbar_CurrentForder, editable);
  setEnabled(feederBenchToolbar_OpenDlg, enable);
  setEnabled(feederBenchToolbar_FitPage, enable);
  setEnabled(feederBenchToolbar_ActualPage, enable);
  setEnabled(fileMenuItem, enable);
  setEnabled(subMenuItemLanguage, enable);
  setEnabled(subMenuItemFileOption, enable);
  fblog::exit("enableToolbatItems");
}
