// Construction, will-finish-launching per edition, the scratch folder, closing and quitting,
// the TWAIN session start and its callback, and About.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/InterfaceResource.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"
#include "platform/twain/PascalString.h"
#include "product/BuildEdition.h"
#include "product/EditionTable.h"
#include "support/AppFixture.h"
#include "twain/SourceCalls.h"
#include "twain/TWAINHandler.h"
#include "twain/TwainInit.h"

namespace apptest {

namespace fs = std::filesystem;
using fbtest::AppFixture;
using fbtest::kFeederBundle;
namespace {

using namespace std::chrono_literals;

// Tests in this fixture share process-wide globals such as gEditionCode, gTWAINHandler and
// gCallbackTarget with the application object, so a test that changes one has to think of the next
// test too.
class Shell : public AppFixture {
 protected:
  // The edition test below overwrites gEditionCode and ends on code 8. Putting the build's own
  // code back here keeps that value from leaking into whichever test runs next in the same
  // process.
  void TearDown() override {
    AppFixture::TearDown();
    gEditionCode = buildEditionCode();
  }
  // Keeps the toolbar's order, so comparing the result with a list checks position as well as
  // presence.
  std::vector<std::string> toolbarIdentifiers() const {
    std::vector<std::string> ids;
    for (const auto& item : app_->outlets.feederBenchToolbar->items())
      ids.push_back(item->itemIdentifier());
    return ids;
  }
  // Separators appear as "-", which lets one comparison check the titles, their order and where
  // the groups divide.
  std::vector<std::string> fileMenuTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : app_->outlets.fileMenuSave->items()) {
      titles.push_back(item->isSeparatorItem() ? "-" : item->title());
    }
    return titles;
  }
};

// Only construct() has run here, so these are the values before applicationWillFinishLaunching.
// The format list still has all 8 entries; StartupTest finds 7 once edition 2 has launched.
TEST_F(Shell, ConstructionGivesTheFieldsTheirFirstValues) {
  fb::ConsoleCapture console;
  AppDelegate& app = construct();
  EXPECT_EQ(gEditionCode, buildEditionCode());
  EXPECT_EQ(app.pageList._selectedRaw, -1);
  EXPECT_EQ(app.pageList._fitOrAcutalImage, 1);
  EXPECT_TRUE(app.display._FloppySwitchON);
  EXPECT_EQ(app.catalogue.mSourceDSSelect, -1);
  EXPECT_EQ(app.output.currentPage, 1);
  EXPECT_TRUE(app.pageList.imageFilePath.empty());
  EXPECT_EQ(app.output.mMenuFileSave, 1);
  EXPECT_FALSE(app.display.firstFitImage);
  EXPECT_FALSE(app.pageList.nonFileSaveImageInTempFolder);
  EXPECT_FALSE(app.display.changeThumbnailSelect);
  EXPECT_TRUE(app.display.mNeedSetImage);
  EXPECT_EQ(presenter().applicationIcon(), "ZFB");
  EXPECT_GE(app.systemVersion.mVersionMajor, 1);  // the build host reports a version
  ASSERT_NE(app.outlets.feederBenchWindow, nullptr);
  EXPECT_EQ(app.outlets.feederBenchWindow->contentSize(), (fb::ui::Size{1024, 678}));
  EXPECT_EQ(app.window(), app.outlets.feederBenchWindow);
  EXPECT_EQ(app.outlets.feederBenchToolbar_FileFormatsCombox->numberOfItems(), 8);
  EXPECT_EQ(app.outlets.feederBenchToolbar_FileFormatsCombox->itemObjectValueAtIndex(4),
            "Multi-page PDF");
  EXPECT_EQ(app.outlets.feederBenchToolbar_OpenDlg->toolTip(),
            "Choose the folder for the scanned pages");
}

// One edition code with what launching must leave behind. toggleImage is a bare file name that the
// loop appends to the bundle's Resources folder.
struct EditionCase {
  int code;
  std::vector<std::string> toolbar;
  std::vector<std::string> fileMenu;
  const char* toggleImage;
};

TEST_F(Shell, WillFinishLaunchingAdjustsToolbarAndFileMenuToTheEdition) {
  const std::vector<std::string> all = {
      toolbar_id::kSetup,        toolbar_id::kScan,
      toolbar_id::kSaveToggle,   toolbar_id::kRemovable,
      toolbar_id::kFolderButton, toolbar_id::kFormatList,
      toolbar_id::kSaveFolder,   fb::ui::kToolbarFlexibleSpaceItemIdentifier,
      toolbar_id::kFitPage,      toolbar_id::kActualPage};
  std::vector<std::string> without = all;
  // Offset 3 is kRemovable, which leaves nine of the ten entries. The offset is tied to the order
  // of the list above, so an entry inserted before it means changing both.
  without.erase(without.begin() + 3);
  // Choose Folder is the folder button's twin, so that the keyboard reaches the chooser.
  const std::vector<std::string> fullMenu = {"Save",           "-", "Setup", "Scan",
                                             "Choose Folder…", "-", "Quit"};
  // Compared with the full menu, Save goes together with the separator after it, so seven entries
  // become five and the menu doesn't open with a separator.
  const std::vector<std::string> shortMenu = {"Setup", "Scan", "Choose Folder…", "-", "Quit"};
  const EditionCase cases[] = {
      {0, all, fullMenu, "Floppy.png"},
      {2, without, shortMenu, "CollapsePagesPanel.png"},
      {3, without, shortMenu, "CollapsePagesPanel.png"},
      {5, all, fullMenu, "Floppy.png"},
      {8, all, fullMenu, "Floppy.png"},
  };
  for (const EditionCase& c : cases) {
    SCOPED_TRACE(c.code);
    // Each case needs a fresh application, because launching under editions 2 and 3 takes items
    // out of the toolbar and the menu, and a later full edition would find them missing.
    startOver();
    AppDelegate& app = construct();
    // The order matters. Construction leaves gEditionCode at the build's own code, as the first
    // test checks, so the case's code is set after it, and before the launch step whose result
    // depends on it.
    gEditionCode = c.code;
    fb::ConsoleCapture console;
    app.applicationWillFinishLaunching();
    // The same line is expected for every edition, including 2 and 3, whose final toolbar no
    // longer has its original entry at index 3. The capture starts after construct(), so the line
    // has to come from the launch step.
    EXPECT_TRUE(console.contains("Index : 3, Identifier : FeederBench_FileFormat"));
    EXPECT_EQ(toolbarIdentifiers(), c.toolbar);
    EXPECT_EQ(fileMenuTitles(), c.fileMenu);
    EXPECT_EQ(app.outlets.feederBenchToolbar_FileFormat->imagePath(),
              bundle_ + "/Contents/Resources/" + c.toggleImage);
    EXPECT_FALSE(app.outlets.feederBenchToolbar->allowsUserCustomization());
    EXPECT_TRUE(app.pageList.cellInfos.empty());
  }
}

TEST_F(Shell, ScratchFolderIsMadeAfreshAndPrivateWithTheScratchFilesInside) {
  // A leftover page from an earlier run is placed before the application exists. MultiImage must
  // be there again afterwards but without old.bmp, which shows that the contents were cleared and
  // not merely reused.
  fs::create_directories(paths_.scratchFolder + "/MultiImage");
  fbtest::writeFile(paths_.scratchFolder + "/MultiImage/old.bmp", "old page");
  AppDelegate& app = construct();
  app.applicationWillFinishLaunching();
  const Paths& p = app.paths();
  EXPECT_EQ(p.scratchFolder, paths_.scratchFolder);
  EXPECT_FALSE(fs::exists(p.scratchFolder + "/MultiImage/old.bmp"));
  EXPECT_TRUE(fs::is_directory(p.multiImageFolder()));
  EXPECT_TRUE(fs::is_directory(p.multiImageScaleFolder()));
  struct stat st {};
  // lstat reports on the name itself and doesn't follow a symbolic link, so the mode checked is
  // that of a real folder.
  ASSERT_EQ(lstat(p.scratchFolder.c_str(), &st), 0);
  // The mask drops the file type bits. 0700 leaves read, write and search to the owner and nothing
  // to group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(p.previewPage, p.scratchFolder + "/ZFB_image.bmp");
  EXPECT_EQ(p.thumbnailFile, p.scratchFolder + "/1.jpg");
  EXPECT_EQ(p.tempFolder, p.scratchFolder);
}

// The victim folder shows both ways a followed link would do harm: clearing the scratch folder
// would delete precious.txt, and filling it would create MultiImage next to it.
TEST_F(Shell, PlantedLinkAtTheScratchNameIsNeverFollowed) {
  std::string victim = root_.str() + "/victim";
  fs::create_directories(victim);
  fbtest::writeFile(victim + "/precious.txt", "keep me");
  // The link has to be in place before construct(), so that the scratch name is already taken when
  // the application prepares its folder.
  fs::create_directory_symlink(victim, paths_.scratchFolder);
  AppDelegate& app = construct();
  app.applicationWillFinishLaunching();
  EXPECT_EQ(fbtest::readFile(victim + "/precious.txt"), "keep me");
  EXPECT_FALSE(fs::exists(victim + "/MultiImage"));
  // The folder in use can differ from paths_.scratchFolder here, so it is read from the
  // application. This is a reference into the application's paths, so the application object must
  // outlive its last use below.
  const std::string& inUse = app.paths().scratchFolder;
  EXPECT_FALSE(fs::is_symlink(inUse));
  EXPECT_TRUE(fs::is_directory(inUse + "/MultiImage"));
  EXPECT_EQ(app.paths().previewPage, inUse + "/ZFB_image.bmp");

  // Closing the window removes the folder in use, and still not through a link.
  app.outlets.feederBenchWindow->performClose();
  EXPECT_EQ(fbtest::readFile(victim + "/precious.txt"), "keep me");
  EXPECT_FALSE(fs::exists(inUse + "/MultiImage"));
  // With an error code remove_all reports failure instead of throwing, and a folder that has
  // already gone is no error, so the cleanup can't fail the test.
  std::error_code ec;
  fs::remove_all(inUse, ec);  // a fallback folder lives outside the test's folder
}

// Both ways out terminate the application and the loop and save the profile. They differ only in
// the scratch folder: closeWindow true expects it gone, false expects it still there.
TEST_F(Shell, ClosingTheWindowDeletesTheScratchFolderAndQuittingKeepsIt) {
  struct Case {
    bool closeWindow;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.closeWindow);
    startOver();
    // A single source lets launch() run through: with none it would end at the warning, and with
    // several it would open the chooser.
    addSource("A.ds", "Feeder A");
    AppDelegate& app = launch();
    ASSERT_FALSE(app.isTerminated());
    std::string scratch = app.paths().scratchFolder;
    ASSERT_TRUE(fs::is_directory(scratch));
    if (c.closeWindow) {
      app.outlets.feederBenchWindow->performClose();
    } else {
      app.outlets.fileQuit->activate();
    }
    EXPECT_TRUE(app.isTerminated());
    EXPECT_TRUE(loop().terminated());
    EXPECT_EQ(fs::exists(scratch), !c.closeWindow);
    EXPECT_TRUE(profile());  // both ways save the profile
  }
}

TEST_F(Shell, ApplicationMenuQuitTerminatesOnce) {
  addSource("A.ds", "Feeder A", "Zelvora", {{"Language", 3}});
  AppDelegate& app = launch();
  ASSERT_FALSE(app.isTerminated());
  app.outlets.systemQuitZFB->activate();
  EXPECT_TRUE(app.isTerminated());
  // The first terminate has saved the profile. Deleting the file makes a second save visible,
  // since it would bring the file back.
  fs::remove(paths_.profileFile());
  app.terminate();  // a second terminate does nothing
  EXPECT_FALSE(profile());
}

// construct() alone is enough for an open session and a set callback target; no launch step is
// needed. The identity's strings carry their length in the first byte, hence fromPascal before
// each comparison.
TEST_F(Shell, SessionStartsUnderTheEditionsIdentity) {
  AppDelegate& app = construct();
  ASSERT_NE(gTWAINHandler, nullptr);
  const EditionInfo& e = currentEdition();
  const TW_IDENTITY& id = gTWAINHandler->mAppIdentity;
  EXPECT_EQ(fb::twain::fromPascal(id.Manufacturer), e.twainManufacturer);
  EXPECT_EQ(fb::twain::fromPascal(id.ProductFamily), "LeafKeeper");
  EXPECT_EQ(fb::twain::fromPascal(id.ProductName), e.twainProductName);
  EXPECT_EQ(fb::twain::fromPascal(id.Version.Info), "1.00");
  EXPECT_TRUE(gTWAINHandler->mManagerOpen);
  EXPECT_EQ(gCallbackTarget, &app);
}

TEST_F(Shell, DeliveredEditionLogsTheSessionCreation) {
  // The setting must be on disk before construct(), because the session whose creation is looked
  // for in the log starts during construction.
  fbtest::writeFile(paths_.debugConfig, "DebugLevel 1\n");
  construct();
  app_.reset();  // the log is written line by line; nothing stays open
  // The records are UTF-16 with ASCII text here: dropping the zero bytes gives the text.
  std::string bytes = fbtest::readFile(fs::path(paths_.debugConfig).parent_path().string() +
                                       "/ZelvoraFeederBenchLog.txt");
  std::string text;
  // This works for ASCII only: "T" is stored as the bytes 0x54 and 0x00, in either byte order, so
  // removing the zero leaves the letter. A byte order mark would leave two stray bytes, which a
  // substring search ignores.
  for (char ch : bytes) {
    if (ch != 0) text += ch;
  }
  EXPECT_NE(text.find("gTWAINHandler COMPANYNAME_TESSALINE"), std::string::npos);
  EXPECT_NE(text.find("TwainInit"), std::string::npos);
}

TEST_F(Shell, CallbackOnlySchedulesTheHandlingATenthOfASecondLater) {
  construct();
  // scheduled counts the tasks the callback itself adds, ran the tasks that run when the delay
  // ends. They differ for MSG_XFERREADY, whose handling adds a further task that is due at once.
  struct Case {
    TW_UINT16 msg;
    std::size_t scheduled;
    // Tasks run at 100 ms: the handling, and for a transfer the step after its source calls
    // (which may wait for the device, so they end a task of their own).
    std::size_t ran;
  };
  for (Case c : {Case{MSG_XFERREADY, 1, 2}, Case{MSG_CLOSEDSREQ, 1, 1}, Case{MSG_CLOSEDSOK, 1, 1},
                 Case{MSG_DEVICEEVENT, 0, 0}}) {
    // Work left by the previous case is run first, so that neither the pending count nor the
    // number of tasks run includes it.
    loop().runUntilIdle();
    std::size_t before = loop().pendingCount();
    EXPECT_EQ(TWAINCallback(nullptr, nullptr, DG_CONTROL, DAT_NULL, c.msg, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(loop().pendingCount(), before + c.scheduled) << c.msg;
    // The two steps pin the delay to 100 ms: nothing may run after 99, and the last millisecond
    // must release the whole count. MSG_DEVICEEVENT also returns success but schedules nothing, so
    // both counts are 0.
    EXPECT_EQ(loop().advance(99ms), 0u);
    EXPECT_EQ(loop().advance(1ms), c.ran) << c.msg;
  }
}

// A manager whose source holds a file transfer's page (DAT_IMAGEFILEXFER) until released, and
// that records every call.
struct HeldPage {
  // Guards the fields below, which the thread making the source calls and the test's own thread
  // both use.
  std::mutex mutex;
  std::condition_variable changed;
  // Cleared by the test to let the page go. It starts true, so the first file transfer blocks.
  bool held = true;
  // Set by the entry point once the transfer has begun. Both flags are signalled through the same
  // condition variable, so each side waits with a predicate of its own.
  bool waiting = false;
  std::vector<std::pair<TW_UINT16, TW_UINT16>> calls;  // (DAT, MSG)
};
// The entry point is a plain function without a context argument, so it reaches the test's state
// through this pointer, which must be set whenever the manager can be called.
HeldPage* gHeldPage = nullptr;

// Answers success to everything. A call is recorded before it blocks, so the held transfer already
// shows in the list.
TW_UINT16 heldPageEntry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg,
                        TW_MEMREF) {
  HeldPage& h = *gHeldPage;
  std::unique_lock lock(h.mutex);
  h.calls.emplace_back(dat, msg);
  if (dat == DAT_IMAGEFILEXFER) {
    h.waiting = true;
    h.changed.notify_all();
    // Waiting releases the mutex, so the test can read the calls meanwhile. The predicate covers
    // spurious wake-ups and a release that came before the wait.
    h.changed.wait(lock, [&] { return !h.held; });
  }
  return TWRC_SUCCESS;
}

// The calls that wait for the device run on a thread of their own: a source's notice that falls
// due meanwhile waits for the call's step, so it never comes between the source's calls (here it
// belongs to the session the transfer then closed, and is dropped).
TEST_F(Shell, ANoticeThatFallsDueWhileASourceCallWaitsRunsAfterTheCallsStep) {
  AppDelegate& app = construct();
  HeldPage held;
  // Set before the new handler gets heldPageEntry, which dereferences it on each call.
  gHeldPage = &held;
  delete gTWAINHandler;
  // Each string starts with its length: 7, 10, 12 and 4. The last two literals are split because a
  // hex escape takes in every hex digit that follows: "\x0cFeeder" would swallow "Feede", and
  // "\x041.00" the 1.
  gTWAINHandler = new TWAINHandler("\x07Zelvora", "\x0aLeafKeeper",
                                   "\x0c"
                                   "Feeder Bench",
                                   "\x04"
                                   "1.00",
                                   heldPageEntry);
  // The source is only marked open and enabled, so no MSG_OPENDS is recorded, yet closing still
  // has to disable and close it.
  gTWAINHandler->mSourceOpen = gTWAINHandler->mSourceEnabled = true;
  // On the test's own thread the held transfer would block the very thread that later releases it.
  app.setSourceCalls(std::make_unique<ThreadedSourceCalls>(loop()));
  // Returns a copy made under the lock, because the other thread may be adding a call.
  auto callsSoFar = [&] {
    std::lock_guard lock(held.mutex);
    return held.calls;
  };
  using Call = std::pair<TW_UINT16, TW_UINT16>;
  const std::vector<Call> transfer{{DAT_PENDINGXFERS, MSG_GET},
                                   {DAT_SETUPFILEXFER, MSG_GETDEFAULT},
                                   {DAT_IMAGEFILEXFER, MSG_GET}};

  TWAINCallback(nullptr, nullptr, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
  loop().advance(100ms);
  {
    // advance() only drives the loop, while the source call runs on a real thread, so its arrival
    // is awaited in real time. The block's end frees the mutex, which callsSoFar needs below.
    std::unique_lock lock(held.mutex);
    ASSERT_TRUE(held.changed.wait_for(lock, 10s, [&] { return held.waiting; }));
  }
  EXPECT_TRUE(app.sourceCallUnderWay());
  EXPECT_TRUE(app.awaitingSource());
  TWAINCallback(nullptr, nullptr, DG_CONTROL, DAT_NULL, MSG_CLOSEDSREQ, nullptr);
  // The close request was due after 100 ms, so 200 ms would have run it if nothing held it back.
  loop().advance(200ms);
  EXPECT_EQ(callsSoFar(), transfer) << "the close request ran while the page was transferred";

  {
    // Changing the flag under the mutex keeps the waiting thread from missing it between testing
    // the predicate and going to sleep.
    std::lock_guard lock(held.mutex);
    held.held = false;
  }
  held.changed.notify_all();
  while (app.sourceCallUnderWay() && loop().waitForWork(10s)) loop().runUntilIdle();
  loop().advance(200ms);
  std::vector<Call> whole = transfer;
  // Seven calls in all, with one MSG_DISABLEDS and one MSG_CLOSEDS: the late close request added
  // none of its own.
  whole.insert(whole.end(), {{DAT_PENDINGXFERS, MSG_ENDXFER},
                             {DAT_PENDINGXFERS, MSG_RESET},
                             {DAT_USERINTERFACE, MSG_DISABLEDS},
                             {DAT_IDENTITY, MSG_CLOSEDS}});
  EXPECT_EQ(callsSoFar(), whole);
  EXPECT_FALSE(app.sourceCallUnderWay());
  EXPECT_EQ(app.output.mScanSetup, 0);
  // The application goes first, while held is still alive and gHeldPage still points to it, so a
  // call made during its destruction finds valid state.
  app_.reset();
  gHeldPage = nullptr;
}

// Covers both orders: a task scheduled while the application lived that falls due after its end,
// and a callback that arrives when there is no target, which returns success and schedules
// nothing.
TEST_F(Shell, CallbackAfterTheApplicationObjectHasGoneRunsNothing) {
  construct();
  TWAINCallback(nullptr, nullptr, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
  app_.reset();
  EXPECT_EQ(gCallbackTarget, nullptr);
  loop().advance(200ms);  // the task finds no target (ASan would see a dead one)
  EXPECT_EQ(TWAINCallback(nullptr, nullptr, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
            TWRC_SUCCESS);
  EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(Shell, AboutUsesTheMessageBoxFromMinorVersion14) {
  AppDelegate& app = construct();
  const EditionInfo& e = currentEdition();
  std::string copyright = copyrightLine(e, fb::clock::currentYear());
  // Written over the host's value so that both sides of the limit, 14 and 13, are tested on any
  // build machine.
  app.systemVersion.mVersionMinor = 14;
  app.outlets.systemAbout->activate();
  ASSERT_EQ(presenter().messageBoxes().size(), 1u);
  EXPECT_EQ(presenter().messageBoxes()[0].first, std::string(e.aboutName) + "\n1.0.0");
  EXPECT_EQ(presenter().messageBoxes()[0].second, copyright);
  app.systemVersion.mVersionMinor = 13;
  app.outlets.systemAbout->activate();
  ASSERT_EQ(presenter().aboutPanels().size(), 1u);
  EXPECT_EQ(presenter().aboutPanels()[0].applicationName, e.aboutName);
  EXPECT_EQ(presenter().aboutPanels()[0].applicationVersion, "1.0.0");
  EXPECT_EQ(presenter().aboutPanels()[0].copyright, copyright);
}

}  // namespace
}  // namespace apptest
