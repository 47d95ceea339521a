#include "frontends/cli/CliRunner.h"

#include <any>
#include <chrono>
#include <ostream>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "frontends/cli/AppSession.h"
#include "frontends/cli/EndingSignals.h"
#include "frontends/cli/UiState.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/ui/HeadlessPresenter.h"

namespace {

// Text that is not UTF-8 (a save-folder text, a data source's product name) cannot go into
// JSON as it is: its stray bytes are shown escaped ("\xFF") instead.
void escapeInvalidText(nlohmann::json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (!fb::text::isValidUtf8(text)) value = fb::text::escapeInvalidUtf8(text);
  } else if (value.is_structured()) {
    for (auto& item : value) escapeInvalidText(item);
  }
}

// The item of the Options > Others submenu that carries `tag`.
fb::ui::MenuItem* otherOptionItem(const AppDelegate& app, const std::string& tag) {
  if (!app.outlets.subMenuItemFileOption || !app.outlets.subMenuItemFileOption->submenu())
    return nullptr;
  const fb::ui::Menu& others = *app.outlets.subMenuItemFileOption->submenu();
  for (const auto& item : others.items()) {
    const auto* carried = std::any_cast<std::string>(&item->representedObject());
    if (carried && *carried == tag) return item.get();
  }
  return nullptr;
}

// The item that switches the show-in-folder option.
fb::ui::MenuItem* showInFinderItem(const AppDelegate& app) {
  if (fb::ui::MenuItem* item = otherOptionItem(app, "ShowInFinder")) return item;
  return app.outlets.subMenuItemFileOption && app.outlets.subMenuItemFileOption->submenu()
             ? app.outlets.subMenuItemFileOption->submenu()->itemAtIndex(0)
             : nullptr;
}

class Performer {
 public:
  Performer(AppDelegate& app, fb::ui::HeadlessPresenter& presenter, std::ostream& out,
            std::ostream& err)
      : app_(app), presenter_(presenter), out_(out), err_(err) {}

  void perform(const CliAction& a) {
    const std::string& w = a.word;
    if (w == "scan") {
      press(app_.outlets.feederBenchToolbar_Scan);
    } else if (w == "setup") {
      press(app_.outlets.feederBenchToolbar_Setup);
    } else if (w == "format") {
      if (app_.outlets.feederBenchToolbar_FileFormatsCombox &&
          app_.outlets.feederBenchToolbar_FileFormatsCombox->isEnabled()) {
        app_.outlets.feederBenchToolbar_FileFormatsCombox->userSelect(static_cast<int>(a.number));
      } else {
        refused(a, "the format list is disabled");
      }
    } else if (w == "folder") {
      if (app_.outlets.currentSaveFolder) app_.outlets.currentSaveFolder->userType(a.text);
    } else if (w == "choose-folder") {
      presenter_.queueOpenPanelAnswer(std::vector<std::string>{a.text});
      press(app_.outlets.feederBenchToolbar_OpenDlg);
    } else if (w == "save") {
      // Editions that take File > Save out of the menu keep the toggle button.
      if (app_.outlets.fileSave && app_.outlets.fileSave->menu()) {
        app_.outlets.fileSave->activate();
      } else {
        press(app_.outlets.feederBenchToolbar_FileFormat);
      }
    } else if (w == "fit") {
      press(app_.outlets.feederBenchToolbar_FitPage);
    } else if (w == "actual") {
      press(app_.outlets.feederBenchToolbar_ActualPage);
    } else if (w == "select") {
      if (app_.outlets._tableViewMain)
        app_.outlets._tableViewMain->userSelectRow(static_cast<int>(a.number));
    } else if (w == "language") {
      fb::ui::Menu* languages =
          app_.outlets.subMenuItemLanguage ? app_.outlets.subMenuItemLanguage->submenu() : nullptr;
      fb::ui::MenuItem* item = languages ? languages->itemWithTitle(a.text) : nullptr;
      // The untranslated name identifies the item whatever its title shows.
      if (!item && languages) {
        for (const auto& candidate : languages->items()) {
          const auto* name = std::any_cast<std::string>(&candidate->representedObject());
          if (name && *name == a.text) item = candidate.get();
        }
      }
      if (item) {
        item->activate();
      } else {
        refused(a, "Options > Language has no such item");
      }
    } else if (w == "show-in-finder") {
      if (fb::ui::MenuItem* item = showInFinderItem(app_)) item->activate();
    } else if (w == "ocr") {
      // The item is chosen only when its check mark differs, as a user would.
      fb::ui::MenuItem* item = otherOptionItem(app_, "SearchablePDF");
      if (!item) {
        refused(a, "Options > Others has no Searchable PDF item");
      } else if ((item->state() == fb::ui::kOnState) != (a.text == "on")) {
        item->activate();
      }
    } else if (w == "about") {
      if (app_.outlets.systemAbout) app_.outlets.systemAbout->activate();
    } else if (w == "state") {
      nlohmann::json state = uiState(app_);
      // What the headless presenter was asked to show, which a window shows by itself.
      state["presenter"] = {{"revealedFolders", presenter_.revealedPaths()},
                            {"aboutPanels", presenter_.countCalls("about")},
                            {"messageBoxes", presenter_.countCalls("messageBox")},
                            {"openPanels", presenter_.countCalls("openPanel")},
                            {"recognitionCounts", presenter_.recognitionCounts()},
                            {"cursor", presenter_.cursor().imagePath}};
      escapeInvalidText(state);
      out_ << state.dump() << '\n' << std::flush;
    } else if (w == "close") {
      if (app_.outlets.feederBenchWindow) app_.outlets.feederBenchWindow->performClose();
    } else if (w == "quit") {
      if (app_.outlets.fileQuit) app_.outlets.fileQuit->activate();
    }
  }

 private:
  void press(fb::ui::ToolbarItem* item) {
    // A disabled item ignores the click, as the window's does.
    if (item) item->press();
  }
  void refused(const CliAction& a, const char* why) {
    err_ << "feederbench-cli: " << a.word << " " << a.text << ": " << why << '\n';
  }

  AppDelegate& app_;
  fb::ui::HeadlessPresenter& presenter_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

namespace {

// Runs the loop until nothing is left to do, and as long as a Scan or a source's dialog waits
// for the source's notice, for work posted from the source's own threads. An ending signal
// meanwhile stops the wait as Stop does.
void settle(AppDelegate& app, fb::HeadlessRunLoop& loop) {
  for (;;) {
    loop.runUntilIdle();
    if (app.isTerminated() || !app.awaitingSource()) return;
    if (fb::endingSignalReceived()) {
      app.stopBatch();
      loop.runUntilIdle();
      return;
    }
    loop.waitForWork(std::chrono::milliseconds(100));
  }
}

// Ends the run as File > Quit does (the termination step at the latest).
void quit(AppDelegate& app, fb::HeadlessRunLoop& loop) {
  if (app.isTerminated()) return;
  if (app.outlets.fileQuit) app.outlets.fileQuit->activate();
  loop.runUntilIdle();
  if (!app.isTerminated()) app.terminate();
}

}  // namespace

int runCli(const CliCommand& command, const Paths& paths, std::ostream& out, std::ostream& err) {
  fb::HeadlessRunLoop loop;
  fb::ui::HeadlessPresenter presenter(loop);
  bool pagesNotSaved = false;
  presenter.setAlertHandler([&out, &pagesNotSaved](const fb::ui::Alert& alert) {
    out << "ALERT " << alert.key << ": " << alert.message << '\n' << std::flush;
    if (alert.key == "NoSaveImage" || alert.key == "NoEnoughDiskSpace") pagesNotSaved = true;
  });

  AppSession session(paths, loop, presenter);
  // The select-source window, if start-up shows it.
  presenter.queueModalAction([&session, &command](fb::ui::Window&) {
    AppDelegate& app = session.app();
    if (command.cancel) {
      if (app.outlets.twainSelectSourceCancel) app.outlets.twainSelectSourceCancel->press();
      return;
    }
    if (command.chooseRow && app.outlets._tableViewSelectSource) {
      app.outlets._tableViewSelectSource->userSelectRow(static_cast<int>(*command.chooseRow));
    }
    if (app.outlets.twainSelectSourceOK) app.outlets.twainSelectSourceOK->press();
  });

  session.launch();
  // SIGINT, SIGTERM or SIGHUP during a scan stop the batch after the page being received; its
  // pages are kept, and the run then ends as Quit does.
  if (session.launched())
    session.app().setBatchStopCheck([] { return fb::endingSignalReceived() != 0; });
  loop.runUntilIdle();
  AppDelegate& app = session.app();
  // Start-up ends the program only without a usable scanner: none installed, the chooser
  // cancelled, or the chosen one refused to open.
  const bool noScanner = app.isTerminated();
  Performer performer(app, presenter, out, err);
  for (const CliAction& action : command.actions) {
    if (app.isTerminated() || fb::endingSignalReceived()) break;
    performer.perform(action);
    settle(app, loop);
  }
  quit(app, loop);

  if (int signo = fb::endingSignalReceived()) return 128 + signo;
  // A Scan the source would not start is as much "no scanner" to a script as one that could
  // not be opened at start-up (a scanner missing is found at the first Scan by some sources).
  if (noScanner || app.output.mScansRefusedAtSource > 0) return kCliNoScanner;
  if (pagesNotSaved) return kCliPagesNotSaved;
  if (app.output.mPagesCancelledAtSource > 0) return kCliCancelledAtSource;
  return kCliSuccess;
}
