// Did-finish-launching: the remembered settings, the catalogue, the choice of the data source
// (none: the program ends; one: taken; several: the select-source window), then the main
// window is finished and shown.
#include "app/AppDelegate.h"
#include "app/EditionTable.h"
#include "log/Log.h"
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
  if (currentDSIndex != rememberedDSIndex) {
    std::int32_t chosen = currentDSIndex;
    currentDSIndex = rememberedDSIndex;
    ReadWriteDSLanguageSetting(2, 1);
    currentDSIndex = chosen;
    ReadWriteDSLanguageSetting(1, 1);
    rememberedDSIndex = chosen;
  }
  ReadWriteDSLanguageSetting(2, 0);
}

void AppDelegate::applicationDidFinishLaunching() {
  fblog::entry("applicationDidFinishLaunching");
  ReadDefaultScannerName();
  SearchAllDS();
  ReadUISettingForLastLanguage();
  initialApplicationUserInterface();
  setFirstUILanguage(1);
  // Told before anything else can end the start.
  for (const RecoveredBatch& batch : recoveredBatches_) showRecoveredBatchMessage(batch);
  recoveredBatches_.clear();

  const std::int32_t n = SelectSourceCount;
  fblog::intValue("SelectSourceCount", n);
  gStartupAborted = 0;

  if (n == 0) {
    fb::ui::Alert alert;
    alert.key = "NOInstallDS";
    alert.title = localizedText(osLangBundle, "szWarning");
    alert.message = localizedText(osLangBundle, "NOInstallDS");
    alert.button = localizedText(osLangBundle, "Exit");
    presenter().runAlert(alert);
    abortStartup(*this);
    fblog::exit("applicationDidFinishLaunching");
    return;
  }

  if (n == 1) {
    mSourceDSSelect = 0;
    _tableViewSelectSource->reloadData();
    getTwiainDSInfo();
    ReadUISetting();
    initialApplicationUserInterface();
    ReadWriteDSLanguageSetting(1, 1);
    ReadWriteDSLanguageSetting(2, 0);
    if (CheckIdentity(0) != 0) {
      ReadWriteDSLanguageSetting(2, 1);
      abortStartup(*this);
      fblog::exit("applicationDidFinishLaunching");
      return;
    }
  } else {
    twainSelectSourceWindow->setViewsNeedDisplay(true);
    _tableViewSelectSource->reloadData();
    twainSelectSourceWindow->center();

    // A remembered model that is not listed preselects row 0 (see preselectedRow).
    mSourceDSDefault = preselectedRow(dsArray, scannerName);
    fblog::intValue("mSourceDSDefault", mSourceDSDefault);
    _tableViewSelectSource->selectRow(mSourceDSDefault);
    _tableViewSelectSource->setGridColor(fb::ui::Color::systemBlue());
    _tableViewSelectSource->setFocusedColumn(2);

    getTwiainDSInfo();
    ReadUISetting();
    initialApplicationUserInterface();
    ReadWriteDSLanguageSetting(1, 1);
    ReadWriteDSLanguageSetting(2, 0);
    rememberedDSIndex = currentDSIndex;

    int response = presenter().runModalForWindow(*twainSelectSourceWindow);
    twainSelectSourceWindow->close();
    fblog::intValue("runModalForWindow", response);
    if (isTerminated()) {
      fblog::exit("applicationDidFinishLaunching");
      return;
    }
    if (response != fb::kModalResponseStop) {
      // Cancel: nothing was chosen or changed, so every stored value survives; the data
      // source still gets its own language back.
      keepStoredProfile_ = true;
      terminate();
      fblog::exit("applicationDidFinishLaunching");
      return;
    }
    TW_INT16 rc = (mSourceDSSelect >= 0 && mSourceDSSelect < kChooserRowLimit)
                      ? CheckIdentity(mSourceDSSelect)
                      : CheckDefaultIdentity();
    if (rc != 0) {
      ReadWriteDSLanguageSetting(2, 1);
      abortStartup(*this);
      fblog::exit("applicationDidFinishLaunching");
      return;
    }
    getTwiainDSInfo();
    ReadUISetting();
  }

  feederBenchWindow->center();
  feederBenchToolbar_FileFormatsCombox->selectItemAtIndex(0);

  orgRect = previewView->frame();
  saveRect = orgRect;
  _fitOrAcutalImage = 1;
  previewSetFitorAcutalImage(1);

  std::optional<std::string> savePath;
  if (dictCurrentFolder) savePath = fb::plist::stringFor(*dictCurrentFolder, "SavePath");
  if (!savePath || savePath->empty()) {
    savePath = defaultSaveFolderText();
  }
  profileFolderName = *savePath;
  currentSaveFolder->setStringValue(profileFolderName);
  fblog::textValue("profileFolderName", profileFolderName);

  presenter().activateIgnoringOtherApps();
  feederBenchWindow->setHidesOnDeactivate(false);
  feederBenchWindow->center();
  feederBenchWindow->makeKeyAndOrderFront();

  feederBenchToolbar_FileFormatsCombox->selectItemAtIndex(profileFileformatSelect);
  currentSaveFolder->setVisible(true);

  initialApplicationUserInterface();
  if (n != 1) handOverDSLanguageToChosenSource();

  showImageScrollView->setHasVerticalScroller(false);
  showImageScrollView->setHasHorizontalScroller(false);
  feederBenchWindow->setTitle(std::string(currentEdition().windowTitle));
  if (!currentEdition().keepsPngFormat) feederBenchToolbar_FileFormatsCombox->removeItemAtIndex(7);
  fblog::exit("applicationDidFinishLaunching");
}
