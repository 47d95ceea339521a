// The save-folder text of the application object: split at scan start, base-name refresh
// before the folder dialog and the join after it.

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/foundation/UserInfo.h"
#include "settings/SaveFolder.h"

void AppDelegate::splitSaveFolderAtScanStart() {
  fblog::entry("splitSaveFolderAtScanStart");
  // The field keeps what the user typed; the pages go to its absolute reading.
  const std::string text =
      savefolder::absoluteSaveFolderText(profile.profileFolderName, fb::homeFolder());
  savefolder::Split split = savefolder::splitAtScanStart(text);
  if (split.namesFolder) savefolder::createSaveFolder(text);
  output.saveImageName = split.saveImageName;
  output.createFolerprofileFolderName = split.createFolerprofileFolderName;
  fblog::textValue("saveImageName", output.saveImageName);
  fblog::textValue("createFolerprofileFolderName", output.createFolerprofileFolderName);
  fblog::exit("splitSaveFolderAtScanStart");
}

void AppDelegate::refreshSaveImageName() {
  fblog::entry("refreshSaveImageName");
  profile.profileFolderName =
      outlets.currentSaveFolder ? outlets.currentSaveFolder->stringValue() : "";
  output.saveImageName = savefolder::baseNameForFolderChoice(profile.profileFolderName);
  fblog::textValue("saveImageName", output.saveImageName);
  fblog::exit("refreshSaveImageName");
}

void AppDelegate::joinChosenSaveFolder(const std::string& folder) {
  fblog::entry("joinChosenSaveFolder");
  profile.profileFolderName = savefolder::joinAfterFolderChoice(folder, output.saveImageName);
  if (outlets.currentSaveFolder)
    outlets.currentSaveFolder->setStringValue(profile.profileFolderName);
  fblog::textValue("profileFolderName", profile.profileFolderName);
  fblog::exit("joinChosenSaveFolder");
}

std::string AppDelegate::defaultSaveFolderText() {
  return savefolder::defaultSaveFolderText(fb::homeFolder());
}
