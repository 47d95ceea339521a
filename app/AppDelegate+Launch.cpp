// Did-finish-launching: the remembered settings, the catalogue, the choice of the data source
// (none: the program ends; one: taken; several: the select-source window), then the main
// window is finished and shown.
#include "app/AppDelegate.h"
#include "log/Log.h"
#include "log/LogScope.h"
#include "product/EditionTable.h"
#include "twain/SourceSelection.h"

namespace {

// Ends the start-up without a usable source.
void abortStartup(AppDelegate& app) {
  gStartupAborted = 1;
  app.terminate();
}

}  // namespace

// The chooser's preselected source already had its language remembered and replaced. Reading
// the same file again would remember our own language and lose the driver's for good, and a
// different confirmed source would leave the preselected one in our language; so the
// preselected source gets its language back first when the choice moved, and only a source
// not yet remembered is remembered.
void AppDelegate::handOverDSLanguageToChosenSource() {
  if (catalogue.currentDSIndex != languages.rememberedDSIndex) {
    std::int32_t chosen = catalogue.currentDSIndex;
    catalogue.currentDSIndex = languages.rememberedDSIndex;
    ReadWriteDSLanguageSetting(2, 1);
    catalogue.currentDSIndex = chosen;
    ReadWriteDSLanguageSetting(1, 1);
    languages.rememberedDSIndex = chosen;
  }
  ReadWriteDSLanguageSetting(2, 0);
}

// The remembered settings, the catalogue and the interface in its first language.
void AppDelegate::readLaunchSettings() {
  ReadDefaultScannerName();
  SearchAllDS();
  ReadUISettingForLastLanguage();
  initialApplicationUserInterface();
  setFirstUILanguage(1);
  // Told before anything else can end the start.
  for (const RecoveredBatch& batch : recoveredBatches_) showRecoveredBatchMessage(batch);
  recoveredBatches_.clear();
}

void AppDelegate::alertNoInstalledSource() {
  fb::ui::Alert alert;
  alert.key = "NOInstallDS";
  alert.title = localizedText(languages.osLangBundle, "szWarning");
  alert.message = localizedText(languages.osLangBundle, "NOInstallDS");
  alert.button = localizedText(languages.osLangBundle, "Exit");
  presenter().runAlert(alert);
}

// The current source's identity, its remembered interface settings, and its language handed
// over to ours.
void AppDelegate::loadSourceSettings() {
  getTwiainDSInfo();
  ReadUISetting();
  initialApplicationUserInterface();
  ReadWriteDSLanguageSetting(1, 1);
  ReadWriteDSLanguageSetting(2, 0);
}

// The only installed source is taken without asking; false when it cannot be opened.
bool AppDelegate::takeOnlySource() {
  catalogue.mSourceDSSelect = 0;
  outlets._tableViewSelectSource->reloadData();
  loadSourceSettings();
  if (CheckIdentity(0) != 0) {
    ReadWriteDSLanguageSetting(2, 1);
    abortStartup(*this);
    return false;
  }
  return true;
}

// The select-source window; false when the start ends there (cancelled, terminated, or the
// chosen source cannot be opened).
bool AppDelegate::chooseAmongSources() {
  outlets.twainSelectSourceWindow->setViewsNeedDisplay(true);
  outlets._tableViewSelectSource->reloadData();
  outlets.twainSelectSourceWindow->center();

  // A remembered model that is not listed preselects row 0 (see preselectedRow).
  catalogue.mSourceDSDefault = preselectedRow(catalogue.dsArray, profile.scannerName);
  fblog::intValue("mSourceDSDefault", catalogue.mSourceDSDefault);
  outlets._tableViewSelectSource->selectRow(catalogue.mSourceDSDefault);
  outlets._tableViewSelectSource->setGridColor(fb::ui::Color::systemBlue());
  outlets._tableViewSelectSource->setFocusedColumn(2);

  loadSourceSettings();
  languages.rememberedDSIndex = catalogue.currentDSIndex;

  int response = presenter().runModalForWindow(*outlets.twainSelectSourceWindow);
  outlets.twainSelectSourceWindow->close();
  fblog::intValue("runModalForWindow", response);
  if (isTerminated()) return false;
  if (response != fb::kModalResponseStop) {
    // Cancel: nothing was chosen or changed, so every stored value survives; the data
    // source still gets its own language back.
    keepStoredProfile_ = true;
    terminate();
    return false;
  }
  TW_INT16 rc = (catalogue.mSourceDSSelect >= 0 && catalogue.mSourceDSSelect < kChooserRowLimit)
                    ? CheckIdentity(catalogue.mSourceDSSelect)
                    : CheckDefaultIdentity();
  if (rc != 0) {
    ReadWriteDSLanguageSetting(2, 1);
    abortStartup(*this);
    return false;
  }
  getTwiainDSInfo();
  ReadUISetting();
  return true;
}

// The main window finished for the chosen source and shown.
void AppDelegate::showMainWindow(std::int32_t sourceCount) {
  outlets.feederBenchWindow->center();
  outlets.feederBenchToolbar_FileFormatsCombox->selectItemAtIndex(0);

  display.orgRect = outlets.previewView->frame();
  display.saveRect = display.orgRect;
  pageList._fitOrAcutalImage = 1;
  previewSetFitorAcutalImage(1);

  std::optional<std::string> savePath;
  if (profile.dictCurrentFolder)
    savePath = fb::plist::stringFor(*profile.dictCurrentFolder, "SavePath");
  if (!savePath || savePath->empty()) {
    savePath = defaultSaveFolderText();
  }
  profile.profileFolderName = *savePath;
  outlets.currentSaveFolder->setStringValue(profile.profileFolderName);
  fblog::textValue("profileFolderName", profile.profileFolderName);

  presenter().activateIgnoringOtherApps();
  outlets.feederBenchWindow->setHidesOnDeactivate(false);
  outlets.feederBenchWindow->center();
  outlets.feederBenchWindow->makeKeyAndOrderFront();

  outlets.feederBenchToolbar_FileFormatsCombox->selectItemAtIndex(profile.profileFileformatSelect);
  outlets.currentSaveFolder->setVisible(true);

  initialApplicationUserInterface();
  if (sourceCount != 1) handOverDSLanguageToChosenSource();

  outlets.showImageScrollView->setHasVerticalScroller(false);
  outlets.showImageScrollView->setHasHorizontalScroller(false);
  outlets.feederBenchWindow->setTitle(std::string(currentEdition().windowTitle));
  if (!currentEdition().keepsPngFormat)
    outlets.feederBenchToolbar_FileFormatsCombox->removeItemAtIndex(7);
}

void AppDelegate::applicationDidFinishLaunching() {
  const fblog::Scope logged("applicationDidFinishLaunching");
  readLaunchSettings();

  const std::int32_t n = catalogue.SelectSourceCount;
  fblog::intValue("SelectSourceCount", n);
  gStartupAborted = 0;

  if (n == 0) {
    alertNoInstalledSource();
    abortStartup(*this);
    return;
  }
  const bool sourceReady = n == 1 ? takeOnlySource() : chooseAmongSources();
  if (sourceReady) showMainWindow(n);
}
