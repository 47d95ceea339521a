// Scan and Setup, and the handling of the two notifications the TWAIN callback schedules.
// While a run is under way (mScanSetup 1) the toolbar and the File menu are disabled; every
// way a run ends enables them again. A Scan's source may announce its first page (or its
// close request, when the page could not be started) a while after the enable: meanwhile the
// progress window shows, and Stop disables and closes the source.
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "log/Log.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"
#include "settings/SaveFolder.h"
#include "twain/TWAINHandler.h"

void AppDelegate::xferReady(void*) {
  fblog::entry("xferReady");
  awaitingFirstPage_ = false;
  // Only a Scan asks for memory transfer; a source that starts a transfer on its own before
  // any Scan of this run is served by file transfer.
  if (output.mNativeTransfer == 2) {
    completeMemoryXfer();
  } else {
    completeFileXfer();
  }
  fblog::exit("xferReady");
}

void AppDelegate::closeRequest(void*) {
  fblog::entry("closeRequest");
  // Also how a Scan ends whose source could not start its first page.
  const bool scanWaited = awaitingFirstPage_;
  awaitingFirstPage_ = false;
  TW_USERINTERFACE ui{};
  gTWAINHandler->DisableDS(&ui);
  gTWAINHandler->CloseDS();
  // The source's dialog may have changed its language: adopt it and apply the texts again.
  ReadWriteDSLanguageSetting(1, 0);
  initialApplicationUserInterface();
  output.mScanSetup = 0;
  enableToolbatItems(true);
  if (scanWaited) {
    ++output.mScansRefusedAtSource;
    presenter().batchEnded();
  }
  fblog::exit("closeRequest");
}

bool AppDelegate::awaitingSource() const {
  if (sourceCallUnderWay()) return true;
  return output.mScanSetup != 0 && !memoryBatch_ && gTWAINHandler && gTWAINHandler->mSourceEnabled;
}

void AppDelegate::stopAwaitingFirstPage() {
  fblog::entry("stopAwaitingFirstPage");
  awaitingFirstPage_ = false;
  fb::console("stopBatch: Stop before the first page; the source is closed");
  TWAINHandler& twain = *gTWAINHandler;
  TW_USERINTERFACE ui{};
  if (twain.DisableDS(&ui) != TWRC_SUCCESS) {
    // The page became ready just now, its notice on the way: it goes back to the source.
    TW_PENDINGXFERS pending{};
    twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    twain.DisableDS(&ui);
  }
  twain.CloseDS();
  output.mScanSetup = 0;
  enableToolbatItems(true);
  presenter().batchEnded();
  fblog::exit("stopAwaitingFirstPage");
}

TW_INT16 AppDelegate::setupUI() {
  fblog::entry("setupUI");
  TW_USERINTERFACE ui{};
  ui.ShowUI = 1;
  ui.ModalUI = 0;
  ui.hParent = nullptr;
  TW_INT16 rc = gTWAINHandler->OpenDS();
  if (rc != TWRC_SUCCESS) {
    fblog::exit("setupUI");
    return rc;
  }
  if (gTWAINHandler->EnableDSUIOnly(&ui) != TWRC_SUCCESS) {
    gTWAINHandler->DisableDS(&ui);
    gTWAINHandler->CloseDS();
    output.mScanSetup = 0;
    enableToolbatItems(true);
  }
  fblog::exit("setupUI");
  return 0;
}

TW_INT16 AppDelegate::nonUI() {
  fblog::entry("nonUI");
  TW_USERINTERFACE ui{};
  output.mNativeTransfer = 2;
  TW_INT16 rc = gTWAINHandler->OpenDS();
  if (rc != TWRC_SUCCESS) {
    ++output.mScansRefusedAtSource;
    output.mScanSetup = 0;
    enableToolbatItems(true);
    fblog::exit("nonUI");
    return rc;
  }
  if (gTWAINHandler->EnableDS(&ui) != TWRC_SUCCESS) {
    ++output.mScansRefusedAtSource;
    gTWAINHandler->DisableDS(&ui);
    gTWAINHandler->CloseDS();
    output.mScanSetup = 0;
    enableToolbatItems(true);
  } else {
    // The first page may be a while (a feeder waiting for paper, a slow network scanner): the
    // progress window and its Stop show from now on.
    awaitingFirstPage_ = true;
    presenter().batchStarted();
  }
  output.currentMultiPage = 1;
  fblog::exit("nonUI");
  return 0;
}

void AppDelegate::toolBarItemSetup(Sender) {
  fblog::entry("toolBarItemSetup");
  // A source that cancelled a page enables the toolbar while its batch may still go on.
  if (memoryBatchRunning() || sourceCallUnderWay()) return fblog::exit("toolBarItemSetup");
  output.mScanSetup = 1;
  enableToolbatItems(false);
  if (setupUI() != 0) {
    output.mScanSetup = 0;
    enableToolbatItems(true);
  }
  fblog::exit("toolBarItemSetup");
}

void AppDelegate::menuFileSetup(Sender) {
  toolBarItemSetup(nullptr);
}

void AppDelegate::toolBarItemScan(Sender) {
  fblog::entry("toolBarItemScan");
  if (memoryBatchRunning() || sourceCallUnderWay()) return fblog::exit("toolBarItemScan");
  gNoDisplayAlertState = 0;
  if (paths().scratchFolder.empty()) {
    // No private scratch folder could be had: scanning would have to put the pages where
    // another user could read or redirect them, so it is refused.
    fb::ui::Alert alert;
    alert.key = "NoScratchFolder";
    alert.title = " ";
    alert.message = localizedText(gAlertLangBundle, "NoScratchFolder");
    presenter().runAlert(alert);
    fblog::exit("toolBarItemScan");
    return;
  }

  std::string text =
      outlets.currentSaveFolder ? outlets.currentSaveFolder->stringValue() : std::string();
  if (text.empty()) {
    // With no remembered folder either, the pages go where a first run would put them,
    // never to "/_00001" at the top of the file system.
    if (profile.profileFolderName.empty()) profile.profileFolderName = defaultSaveFolderText();
    if (outlets.currentSaveFolder)
      outlets.currentSaveFolder->setStringValue(profile.profileFolderName);
  } else {
    profile.profileFolderName = text;
  }
  splitSaveFolderAtScanStart();
  // Quietly: a failure shows up as a failed save of the first page.
  if (!fb::fm::fileExists(output.createFolerprofileFolderName)) {
    savefolder::createSaveFolder(output.createFolerprofileFolderName, false);
  }

  output.mScanSetup = 1;
  enableToolbatItems(false);
  nonUI();
  fblog::exit("toolBarItemScan");
}

void AppDelegate::menuFileScan(Sender) {
  toolBarItemScan(nullptr);
}
