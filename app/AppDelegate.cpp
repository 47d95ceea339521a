// Construction, will-finish-launching, the main window's closing and termination.
#include "app/AppDelegate.h"

#include "app/InterfaceResource.h"
#include "app/OsVersion.h"
#include "app/ScratchFolder.h"
#include "log/Log.h"
#include "log/ZvOutputLog.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/LanguageFolder.h"
#include "platform/twain/DataSourceManager.h"
#include "product/BuildEdition.h"
#include "product/EditionTable.h"
#include "twain/SourceCalls.h"
#include "twain/SourceSelection.h"
#include "twain/TWAINHandler.h"

namespace {

// The folder of the language the interface resource is written in.
constexpr const char* kBaseLanguageFolder = "en.lproj";

}  // namespace

std::string AppDelegate::localizedText(const LanguageFolderRef& folder, const std::string& key) {
  return fb::lookupText(folder.get(), key);
}

AppDelegate::AppDelegate(const Paths& paths, fb::RunLoop& runLoop, fb::ui::Presenter& presenter)
    : paths_(paths), runLoop_(runLoop), presenter_(presenter) {
  // The debug log comes first, so that every later step can write to it.
  outputLog_ = std::make_unique<ZvOutputLog>(paths_.debugConfig);
  outputLog_->setDebugLevelAndCreateLogFile();
  setGlobalOutputLog(outputLog_.get());
  fblog::entry("init");

  // The scratch names live inside the scratch folder (see ScratchFolder.h).
  placeScratchFilesIn(paths_, paths_.scratchFolder);
  sourceCalls_ = std::make_unique<InlineSourceCalls>(runLoop_);

  pageList._selectedRaw = -1;
  pageList._fitOrAcutalImage = 1;
  gEditionCode = buildEditionCode();
  presenter_.setApplicationIconImage("ZFB");
  display._FloppySwitchON = true;

  // The manager is configured once per process, before the session opens it.
  if (!gTWAINHandler) fb::dsm::configure(paths_.sourcesFolder, &runLoop_);
  TwainInit();
  selectSpcificSource();
  catalogue.SelectSourceCount = static_cast<std::int32_t>(catalogue.dsArray.size());
  catalogue.mSourceDSSelect = -1;

  output.currentPage = 1;
  pageList.imageFilePath.clear();

  OsVersion version = readOsVersion();
  if (version.known) {
    systemVersion.mVersionMajor = version.major;
    systemVersion.mVersionMinor = version.minor;
    systemVersion.mVersionBugFix = version.patch;
    fblog::textValue("Mac OS X version", formatOsVersion(version));
  }
  buildAvailableLanguages();

  output.mMenuFileSave = 1;
  display.firstFitImage = false;
  pageList.nonFileSaveImageInTempFolder = false;
  display.changeThumbnailSelect = false;
  display.mNeedSetImage = true;

  // The interface resource hands over its objects as outlets.
  interface_ = std::make_unique<InterfaceResource>(
      *this, fb::LanguageFolder::loadShared(paths_.resourcesFolder() + "/" + kBaseLanguageFolder));
  chooserTables_ = std::make_unique<SourceChooserTables>(*this);
  for (fb::ui::TableView* table : {outlets._tableViewSelectSource, outlets._tableViewTWAIN}) {
    table->setDataSource(chooserTables_.get());
    table->setDelegate(chooserTables_.get());
  }
  fblog::exit("init");
}

AppDelegate::~AppDelegate() {
  // A call to the source under way ends first: it writes into records of the batch.
  sourceCalls_.reset();
  // The session outlives the application object; its callback must not reach a dead one.
  if (gCallbackTarget == this) gCallbackTarget = nullptr;
  if (globalOutputLog() == outputLog_.get()) setGlobalOutputLog(nullptr);
}

void AppDelegate::applicationWillFinishLaunching() {
  fblog::entry("applicationWillFinishLaunching");
  const EditionInfo& edition = currentEdition();

  // The system's product version, for the console only.
  OsVersion version = readOsVersion();
  if (version.known) {
    fb::consolef("OS Version : %s", version.text.c_str());
    fb::consolef("OS Version : %d", version.major);
  } else {
    fb::console("Cnanot get OS Version.");
  }

  int removable = 3;
  bool found = false;
  const auto& items = outlets.feederBenchToolbar->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    fb::consolef("Index : %d, Identifier : %s", static_cast<int>(i),
                 items[i]->itemIdentifier().c_str());
    if (!found && items[i]->itemIdentifier() == toolbar_id::kRemovable) {
      removable = static_cast<int>(i);
      found = true;
    }
  }

  outlets.feederBenchToolbar_FileFormat->setImagePath(paths().resourcesFolder() + "/" +
                                                      std::string(edition.saveToggleImage));
  if (edition.removesSaveItems) {
    outlets.feederBenchToolbar->removeItemAtIndex(removable);
    outlets.fileMenuSave->removeItemAtIndex(0);
    outlets.fileMenuSave->removeItemAtIndex(0);
  }
  outlets.feederBenchToolbar->setAllowsUserCustomization(false);

  // A batch that a killed run left unfinished is saved before the folder is emptied.
  scratch_ = takeScratchFolder(paths_.scratchFolder, [this, &edition](const std::string& folder) {
    Paths at = paths_;
    placeScratchFilesIn(at, folder);
    std::optional<RecoveredBatch> batch =
        recoverUnfinishedBatch(at, gEditionCode, edition.mergesTiffEx);
    if (batch) recoveredBatches_.push_back(*batch);
    // Pages that could not be saved are kept for the next start.
    return !batch || !batch->path.empty();
  });
  const std::string scratch = scratch_ ? scratch_->path() : std::string();
  if (scratch != paths_.scratchFolder) placeScratchFilesIn(paths_, scratch);
  pageList.cellInfos.clear();
  fblog::exit("applicationWillFinishLaunching");
}

void AppDelegate::windowWillClose(fb::ui::Window& window) {
  fblog::entry("windowWillClose");
  if (&window == outlets.feederBenchWindow) {
    if (!paths_.scratchFolder.empty()) removeScratchFolder(paths_.scratchFolder);
    terminate();
  }
  fblog::exit("windowWillClose");
}

void AppDelegate::applicationWillTerminate() {
  fblog::entry("applicationWillTerminate");
  // An aborted start-up has no settings worth storing, and its language step is already settled:
  // applicationDidFinishLaunching() either had no source or made the same (2, 1) call before
  // aborting. A cancelled chooser sets only keepStoredProfile_, so the language is still given
  // back here.
  if (!gStartupAborted) {
    if (!keepStoredProfile_) SaveUISetting();
    ReadWriteDSLanguageSetting(2, 1);
  }
  fblog::exit("applicationWillTerminate");
}

void AppDelegate::terminate() {
  if (terminated_) return;
  // Set before the work starts, so a nested call made during the save or from the run loop returns
  // at once and the profile is stored only once.
  terminated_ = true;
  applicationWillTerminate();
  runLoop_.terminate();
}
