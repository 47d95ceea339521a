#pragma once
// The application object: it owns the run's state for the whole program, one struct per
// subsystem declared in that subsystem's folder (output, profile settings, page list, catalogue
// and source selection, languages, display, the system's version, and the main window's
// objects, which the interface resource hands it as outlets). Its methods are spread over the
// subsystems' folders, in files named AppDelegate+Subsystem.cpp; each block below names the
// folder that defines it.
//
// Collaborators come in through the constructor: the fixed paths (copied: the object keeps
// its own value, whose scratch names it settles at construction), the main run loop and the
// presenter (alerts, modal sessions, panels), which the caller keeps alive longer than the
// object.

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/OsVersion.h"
#include "l10n/LanguageCatalogue.h"
#include "l10n/LanguageState.h"
#include "output/BatchRecovery.h"
#include "output/OutputState.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Geometry.h"
#include "platform/pdf/TextLayer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/twain/TwainTypes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "product/Paths.h"
#include "settings/ProfileSettings.h"
#include "twain/CatalogueState.h"
#include "twain/DataSourceCatalogue.h"
#include "ui/DisplayState.h"
#include "ui/MainWindowOutlets.h"
#include "ui/PageListContents.h"

class ImageView;            // the preview view (ui/)
class CellInfo;             // one record of the page list (ui/)
class MainWindowDelegates;  // the page list's and split view's data source and delegate (app/)
class InterfaceResource;
class ScratchLease;
class SourceChooserTables;
class SourceCalls;  // twain/SourceCalls.h
class ZvOutputLog;
class AppOutputServices;  // the writers' services for this object (output/)
struct MemoryBatch;       // the state of a running memory-transfer batch (twain/)

namespace ocr {
class RecognitionQueue;
}  // namespace ocr

namespace fb::image {
class Bitmap;
struct Image;
}  // namespace fb::image

// Output-format codes: the item index of the format list.
enum FileFormatCode : std::int32_t {
  FILEFORMAT_BMP = 0,
  FILEFORMAT_JPG = 1,
  FILEFORMAT_GIF = 2,
  FILEFORMAT_PDF = 3,
  FILEFORMAT_MPDF = 4,
  FILEFORMAT_TIF = 5,
  FILEFORMAT_MTIF = 6,
  FILEFORMAT_PNG = 7,
};

// The TWAIN callback registered with the Data Source Manager (twain/AppDelegate+TwainInit.cpp).
extern "C" TW_UINT16 TWAINCallback(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                   TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

class AppDelegate : public fb::ui::WindowDelegate {
 public:
  using Sender = fb::ui::Object*;

  // ---- Application lifecycle (app/) -------------------------------------------------------
  // Construction: the debug log first, the edition code, the application icon, the TWAIN
  // session and the source list, the system's version numbers, the available languages.
  AppDelegate(const Paths& paths, fb::RunLoop& runLoop, fb::ui::Presenter& presenter);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  void applicationWillFinishLaunching();
  void applicationDidFinishLaunching();
  // Start-up's last language hand-over to the source finally chosen in the chooser.
  void handOverDSLanguageToChosenSource();
  // The main window is about to close: the scratch folder goes, the application terminates.
  void windowWillClose(fb::ui::Window& window) override;
  // Every way of quitting ends here: profile save and data-source language restore, unless
  // start-up ended without a usable source.
  void applicationWillTerminate();
  // The platform's terminate: applicationWillTerminate, then the run loop's terminate. Runs
  // once; later calls do nothing.
  void terminate();
  bool isTerminated() const { return terminated_; }

  fb::ui::Window* window() const { return window_; }
  void setWindow(fb::ui::Window* w) { window_ = w; }

  const Paths& paths() const { return paths_; }
  fb::RunLoop& runLoop() { return runLoop_; }
  fb::ui::Presenter& presenter() { return presenter_; }
  InterfaceResource& interfaceResource() { return *interface_; }
  ZvOutputLog* outputLog() const { return outputLog_.get(); }

  // ---- Edition (app/) ---------------------------------------------------------------------
  // Text of `key` in `folder` (or the key itself when there is none or no entry).
  static std::string localizedText(const LanguageFolderRef& folder, const std::string& key);

  // ---- About panel (app/AppDelegate+About.cpp) --------------------------------------------
  void orderFrontStandardAboutPanel(Sender sender);
  // A modal message box with the two texts and the standard button.
  void input(const std::string& message, const std::string& defaultValue);

  // ---- Data-source catalogue (twain/AppDelegate+DataSourceCatalogue.cpp) ------------------
  void SearchAllDS();
  void getTwiainDSInfo();

  // ---- Source selection (twain/AppDelegate+SourceSelection.cpp) ---------------------------
  TW_INT16 selectSpcificSource();
  TW_INT16 CheckIdentityWithScannerName(const std::string& name);
  TW_INT16 CheckIdentity(std::int32_t row);
  TW_INT16 CheckDefaultIdentity();
  // The chooser window's buttons (stop / abort the modal session).
  void doBtnOK(Sender sender);
  void doBtnCancel(Sender sender);

  // ---- TWAIN session start (twain/AppDelegate+TwainInit.cpp) ------------------------------
  void TwainInit();

  // ---- Acquisition control (twain/AppDelegate+Acquisition.cpp) ----------------------------
  void xferReady(void* unused);
  void closeRequest(void* unused);
  void toolBarItemSetup(Sender sender);
  void menuFileSetup(Sender sender);
  void toolBarItemScan(Sender sender);
  void menuFileScan(Sender sender);
  TW_INT16 setupUI();
  TW_INT16 nonUI();
  // Stop while a Scan waits for its first page: the source is disabled and closed.
  void stopAwaitingFirstPage();

  // ---- Memory and file transfer (twain/AppDelegate+MemoryTransfer.cpp, +FileTransfer.cpp) ---
  // Starts the memory transfer of a Scan batch; the batch then runs as a chain of run-loop
  // tasks (twain/MemoryBatch.h) and ends with the toolbar enabled again.
  void completeMemoryXfer();
  // Whether a memory-transfer batch is under way.
  bool memoryBatchRunning() const { return static_cast<bool>(memoryBatch_); }
  // The Stop command (the progress window's button, Escape): the batch ends after the page
  // being received, whose pages stay saved; text recognition stops at once. While a Scan waits
  // for its first page the source is disabled and closed instead. Nothing without either.
  void stopBatch();
  // A Scan or the source's dialog is under way and waits for the source's notice (the source
  // is enabled, no batch runs), or a source call's answer: the headless front end waits for
  // work from other threads meanwhile.
  bool awaitingSource() const;
  // Asked after each page of a batch; true stops it as Stop does (a front end's ending signal).
  void setBatchStopCheck(std::function<bool()> check) { batchStopCheck_ = std::move(check); }
  // Runs `then` once no batch runs: at once, or when the running one (or a file transfer
  // waiting for its page) has ended.
  void afterBatch(std::function<void()> then);
  // The calls to the source that may wait for its device (twain/SourceCalls.h): at once unless
  // a front end hands in a runner of its own (the desktop program's thread).
  void setSourceCalls(std::unique_ptr<SourceCalls> calls);
  // Whether such a call is under way (its continuation has not run yet).
  bool sourceCallUnderWay() const;
  // A source's notice that falls due while a call is under way runs after the call's
  // continuation, as it would have had the call been made on the main loop.
  void afterSourceCall(std::function<void()> notice);
  std::uint64_t get_free_memory();
  void checkmemoryEnough();
  void followSavedBatchFile(const std::string& saved);
  void completeFileXfer();

  // ---- Save dispatcher and alerts (output/AppDelegate+SaveDispatcher.cpp) -----------------
  std::int32_t saveXferDatatoMedia(fb::image::Bitmap& page, fb::image::Image& orgImage,
                                   std::uint8_t* tmppDst1, double xRes, double yRes,
                                   const TW_IMAGEINFO& imageInfomation,
                                   std::int64_t imageBytesPerLine);
  void showMemoryNotEnoughMessage();
  void showNoDisplayImageMessage();
  void showNoImageSaveMessage();
  void showNoEnoughDiskSpaceMessage();
  // Start-up's alert about a batch that a killed run left unfinished: how many pages were
  // saved now, and where; or that they could not be written to the batch's file and are kept.
  void showRecoveredBatchMessage(const RecoveredBatch& batch);
  std::int32_t checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath);

  // ---- Searchable PDF (output/AppDelegate+SearchablePdf.cpp) ------------------------------
  // Options > Others > Searchable PDF: switches profileSearchablePDF and its check mark.
  void searchablePDF(Sender sender);
  // Hands a saved page's picture to text recognition in the interface language; `joined`
  // receives its text layer (nullopt: none) on the main thread, pages in the order handed over.
  // Waits for the oldest page first when as many pages as there are workers wait already.
  void recognisePageText(const fb::image::Bitmap& page, double dpi,
                         std::function<void(std::optional<fb::pdf::TextLayer>)> joined);
  // The two PDF formats' pages: the one-page PDF at `pdfPath`, made from the page file
  // `jpegFile`, is written again with its text layer when the page is joined; a page of the
  // multi-page PDF leaves its layer in batchTextLayers under the name of its page file.
  void recogniseOnePagePdf(const fb::image::Bitmap& page, double dpi, const std::string& jpegFile,
                           const std::string& pdfPath);
  void recogniseMultiPagePdfPage(const fb::image::Bitmap& page, double dpi,
                                 const std::string& jpegFile);
  // Joins the pages whose recognition is done; with `wait`, every page handed over, reporting
  // how many are left meanwhile.
  void joinRecognisedPages(bool wait);
  // Ends the recognition of every page handed over so far; those pages keep no text layer, and
  // their joins come at once. What a Stop command calls (main thread, like every command; the
  // queue's own stop() may also be called from another thread).
  void stopTextRecognition();
  // Pages handed to recognition and not yet joined.
  std::size_t pagesBeingRecognised() const;

  // ---- Settings and languages (settings/, l10n/) ------------------------------------------
  void ReadDefaultScannerName();
  void ReadUISettingForLastLanguage();
  void ReadUISetting();
  void ReadSettingForCreateFolder();
  // The profile save of the termination step.
  void SaveUISetting();
  void ReadWriteDSLanguageSetting(std::int32_t direction, std::int32_t orgLanaguage);
  // Builds the available language list (construction).
  void buildAvailableLanguages();
  std::int32_t setFirstUILanguage(std::int32_t mode);
  void changeLanguage(Sender sender);
  void checkLanguageMenuState(std::int32_t position, std::int32_t state);
  void SetToolbarItemAndMenuUI(const LanguageFolderRef& folder);
  void SetToolbarItemTip(const LanguageFolderRef& folder);
  void addLanguageItemtoMenu(const LanguageFolderRef& folder);
  void addOtherOptionsItemtoMenu(const LanguageFolderRef& folder);
  void initialApplicationUserInterface();

  // ---- settings/ and l10n/ ----------------------------------------------------------------------
  // The save-folder text (settings/AppDelegate+SaveFolder.cpp).
  // Scan start, after profileFolderName took the field's text: sets saveImageName and
  // createFolerprofileFolderName; creates the folder when the text ends in "/".
  void splitSaveFolderAtScanStart();
  // Before the folder dialog: profileFolderName becomes the field's text and saveImageName
  // its base name ("Image" for a text ending in "/" or an empty one).
  void refreshSaveImageName();
  // After the folder dialog with the chosen folder: profileFolderName and the field become
  // folder + "/" + saveImageName.
  void joinChosenSaveFolder(const std::string& folder);
  // The start-up text when the profile names no folder: home/Documents + "/Image".
  static std::string defaultSaveFolderText();
  // The key of this user's settings with the chosen model: login name + "/" + model.
  std::string profileEntryKey() const;

  // ---- Page list, preview and commands (ui/) ----------------------------------------------
  void GetImageFromImageFolder();
  // The preview-only page: whether it is listed last (entry and record), and its leaving the
  // page list, with its record, when a saved page or the next preview page takes its place
  // (clears nonFileSaveImageInTempFolder).
  bool previewPageListed() const;
  void dropPreviewPage();
  // The page list's table data source and delegate (_tableViewMain). The chooser's two
  // tables are served by SourceChooserTables (twain/SourceSelection.h).
  int numberOfRowsInTableView(fb::ui::TableView& table);
  std::any objectValueForTableColumn(fb::ui::TableView& table, fb::ui::TableColumn* column,
                                     int row);
  void willDisplayCell(fb::ui::TableView& table, fb::ui::Cell& cell, fb::ui::TableColumn* column,
                       int row);
  void tableViewSelectionDidChange(fb::ui::TableView& table);
  // The preview's display mode (mImageView->setFitorAcutalImage) when there is a preview.
  void previewSetFitorAcutalImage(std::int32_t mode);
  void showFitlSizeImage(std::int32_t row);
  void showActualSizeImage(std::int32_t row);
  void toolBarItemFitPage(Sender sender);
  void toolBarItemActualPage(Sender sender);
  // The steps Fit Page and Actual Page share: while pages are saved, nothing to show without a
  // selection or a preview page, and a selection made since the batch began drops the preview
  // page (false: nothing to do); then the row to show, the last record while the preview page is
  // the one shown.
  bool prepareModeSwitch();
  std::int32_t rowForModeSwitch();
  bool splitView_shouldHideDividerAtIndex(fb::ui::SplitView& splitView, int index);
  void splitViewDidResizeSubviews(fb::ui::SplitView& splitView);
  void enableToolbatItems(bool enable);
  // The format list and the save-folder item are usable while saving is on and nothing runs.
  bool saveControlsEditable() const;
  void menuFileSave(Sender sender);
  void toolBarItemFileFormat(Sender sender);
  void toolBarItemFileFormatSelect(Sender sender);
  void toolBarItemFolderSelect(Sender sender);
  void showInFinder(Sender sender);
  void menuFileSelectLanguage(Sender sender);
  void menuFileQuit(Sender sender);
  void eyeDropperCursor(Sender sender);

  // ======================== State, one part per subsystem ================================
  OutputState output;                  // output/OutputState.h
  profile::ProfileState profile;       // settings/ProfileSettings.h
  PageListContents pageList;           // ui/PageListContents.h
  CatalogueState catalogue;            // twain/CatalogueState.h
  LanguageState languages;             // l10n/LanguageState.h
  DisplayState display;                // ui/DisplayState.h
  SystemVersionNumbers systemVersion;  // app/OsVersion.h
  // The main window's objects (owned by the interface resource).
  MainWindowOutlets outlets;  // ui/MainWindowOutlets.h

 private:
  Paths paths_;
  fb::RunLoop& runLoop_;
  fb::ui::Presenter& presenter_;
  std::unique_ptr<ZvOutputLog> outputLog_;
  std::unique_ptr<InterfaceResource> interface_;
  std::unique_ptr<SourceChooserTables> chooserTables_;
  // The scratch folder this instance holds (app/ScratchFolder.h); null when none could be had.
  std::unique_ptr<ScratchLease> scratch_;
  // The unfinished batches recovered at start, told once the interface has its language.
  std::vector<RecoveredBatch> recoveredBatches_;
  // Made with the first page to recognise; its workers end with the application object.
  std::shared_ptr<ocr::RecognitionQueue> textRecognition_;
  // The running memory-transfer batch; its tasks hold it weakly.
  std::shared_ptr<MemoryBatch> memoryBatch_;
  // A Scan's source is enabled and its first page has not been announced yet.
  bool awaitingFirstPage_ = false;
  std::function<bool()> batchStopCheck_;
  std::vector<std::function<void()>> afterBatch_;
  std::unique_ptr<SourceCalls> sourceCalls_;
  std::vector<std::function<void()>> noticesAfterCall_;
  // `call` through sourceCalls_, then `then` on the main loop and the notices held meanwhile.
  void callSource(std::function<void()> call, std::function<void()> then);
  void runAfterBatch();
  void endFileXfer();
  void afterPageLeft();
  void closeBatchSource();
  // DAT_PENDINGXFERS `msg` into the running batch's record through callSource(), then `step`
  // if the batch still runs.
  void callPendingXfers(TW_UINT16 msg, void (AppDelegate::*step)());
  void beginBatchPage();
  void receiveBatchStrip();
  void endBatchPage();
  void finishMemoryBatch();
  void waitForBatchRecognition();
  void assembleMemoryBatch();
  void endMemoryBatch();
  void postBatchStep(void (AppDelegate::*step)(), std::chrono::milliseconds delay = {});
  // Did-finish-launching's steps (app/AppDelegate+Launch.cpp).
  void readLaunchSettings();
  void alertNoInstalledSource();
  void loadSourceSettings();
  bool takeOnlySource();
  bool chooseAmongSources();
  void showMainWindow(std::int32_t sourceCount);
  // The save dispatcher's steps (output/AppDelegate+SaveDispatcher.cpp).
  void showPreviewPage(AppOutputServices& services, std::uint8_t* bmpData, fb::image::Bitmap& page,
                       std::uint32_t xDpi, std::uint32_t yDpi);
  std::string nextSavedPagePath(std::int32_t format);
  std::int32_t writeSavedPage(AppOutputServices& services, std::int32_t format, std::string& path,
                              fb::image::Bitmap& page, fb::image::Image& orgImage,
                              std::uint8_t* bmpData, double xRes, std::uint32_t xDpi,
                              std::uint32_t yDpi);
  std::int32_t writeOnePagePdf(AppOutputServices& services, std::string& path,
                               fb::image::Bitmap& page, fb::image::Image& orgImage, double xRes,
                               std::uint32_t xDpi, std::uint32_t yDpi);
  std::int32_t writeBatchPage(AppOutputServices& services, std::int32_t format,
                              const std::string& path, fb::image::Bitmap& page,
                              fb::image::Image& orgImage, double xRes, std::uint32_t xDpi,
                              std::uint32_t yDpi);
  void followClaimedName(AppOutputServices& services, std::string& path);
  fb::ui::Window* window_ = nullptr;
  bool terminated_ = false;
  // Set when the select-source window was cancelled: the main window never showed, so the
  // stored profile is left as it is (termination would otherwise store an empty save folder).
  bool keepStoredProfile_ = false;
};
