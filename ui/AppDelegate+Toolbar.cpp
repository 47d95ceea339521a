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
  return output.mMenuFileSave != 0 && output.mScanSetup != 1;
}

void AppDelegate::enableToolbatItems(bool enable) {
  fblog::entry("enableToolbatItems");
  // In the order of the controls' table.
  setEnabled(outlets.feederBenchToolbar_Setup, enable);
  setEnabled(outlets.feederBenchToolbar_Scan, enable);
  setEnabled(outlets.feederBenchToolbar_FileFormat, enable);
  setEnabled(outlets.feederBenchToolbar_FolderSelect, enable);
  const bool editable = saveControlsEditable();
  setEnabled(outlets.feederBenchToolbar_FileFormatsCombox, editable);
  setEnabled(outlets.feederBenchToolbar_CurrentForder, editable);
  setEnabled(outlets.feederBenchToolbar_OpenDlg, enable);
  setEnabled(outlets.feederBenchToolbar_FitPage, enable);
  setEnabled(outlets.feederBenchToolbar_ActualPage, enable);
  setEnabled(outlets.fileMenuItem, enable);
  setEnabled(outlets.subMenuItemLanguage, enable);
  setEnabled(outlets.subMenuItemFileOption, enable);
  fblog::exit("enableToolbatItems");
}
