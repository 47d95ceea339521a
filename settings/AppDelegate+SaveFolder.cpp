// The save-folder text of the application object: split at scan start, base-name refresh
// before the folder dialog and the join after it.

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/foundation/UserInfo.h"
#include "settings/SaveFolder.h"

void AppDelegate::splitSaveFolderAtScanStart() {
  fblog::entry("splitSaveFolderAtScanStart");
  // The field keeps what the user typed; the pages go to its absolute reading.
  const std::string text = savefolder::absoluteSaveFolderText(profileFolderName, fb::homeFolder());
  savefolder::Split split = savefolder::splitAtScanStart(text);
  if (split.namesFolder) savefolder::createSaveFolder(text);
  saveImageName = split.saveImageName;
  createFolerprofileFolderName = split.createFolerprofileFolderName;
  fblog::textValue("saveImageName", saveImageName);
  fblog::textValue("createFolerprofileFolderName", createFolerprofileFolderName);
  fblog::exit("splitSaveFolderAtScanStart");
}

void AppDelegate::refreshSaveImageName() {
  fblog::entry("refreshSaveImageName");
  profileFolderName = currentSaveFolder ? currentSaveFolder->stringValue() : "";
  saveImageName = savefolder::baseNameForFolderChoice(profileFolderName);
  fblog::textValue("saveImageName", saveImageName);
  fblog::exit("refreshSaveImageName");
}

void AppDelegate::joinChosenSaveFolder(const std::string& folder) {
  fblog::entry("joinChosenSaveFolder");
  profileFolderName = savefolder::joinAfterFolderChoice(folder, saveImageName);
  if (currentSaveFolder) currentSaveFolder->setStringValue(profileFolderName);
  fblog::textValue("profileFolderName", profileFolderName);
  fblog::exit("joinChosenSaveFolder");
}

std::string AppDelegate::defaultSaveFolderText() {
  return savefolder::defaultSaveFolderText(fb::homeFolder());
}
