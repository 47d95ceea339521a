/*
 * Owns the desktop program's parts and runs them from start to end. The constructor joins
 * presenter and session, launch starts the application and has bind build the widgets, and run
 * turns the event loop and makes sure termination has happened. The order is fixed: the widgets
 * and listeners refer to the application's model, so they are made after it and released before
 * it.
 */
#include "frontends/desktop/DesktopApp.h"

#include <QApplication>
#include <QScreen>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/InterfaceResource.h"
#include "frontends/cli/AppSession.h"
#include "frontends/desktop/MainWindow.h"
#include "frontends/desktop/QtPresenter.h"
#include "frontends/desktop/SelectSourceDialog.h"
#include "platform/foundation/LanguageFolder.h"
#include "twain/SourceCalls.h"

namespace fbdesk {

// The hooks capture this and look at the members only when called. Until bind has run, main_ and
// chooser_ are null, so each hook must cope with that.
DesktopApp::DesktopApp(const Paths& paths, fb::QtRunLoop& loop) : paths_(paths), loop_(loop) {
  QtPresenter::Hooks hooks;
  hooks.widgetFor = [this](fb::ui::Window& window) -> QWidget* {
    if (session_ && session_->launched() &&
        &window == session_->app().outlets.twainSelectSourceWindow)
      return chooser_.get();
    return main_.get();
  };
  hooks.mainWidget = [this]() -> QWidget* { return main_.get(); };
  // The bundle is looked up at each call, so a change of language takes effect without new hooks.
  hooks.text = [](const std::string& key) { return fb::lookupText(gAlertLangBundle.get(), key); };
  hooks.showProgress = [this](const QString& text) {
    if (main_) main_->showProgress(text);
  };
  hooks.setBatchRunning = [this](bool running, const QString& stopText) {
    if (main_) main_->setBatchRunning(running, stopText);
  };
  hooks.languageFolder = [] { return gAlertLangBundle ? gAlertLangBundle->path() : std::string(); };
  presenter_ = std::make_unique<QtPresenter>(loop_, paths_.resourcesFolder(), std::move(hooks));
  session_ = std::make_unique<AppSession>(paths_, loop_, *presenter_);
}

DesktopApp::~DesktopApp() {
  // Declared before session_, the listener would by default be destroyed after it, so it is
  // released here while the menu still exists.
  languageListener_.reset();
  // The widgets let go of the model before the application object goes.
  chooser_.reset();
  main_.reset();
  session_.reset();
}

AppDelegate& DesktopApp::app() {
  return session_->app();
}

// A session that never launched counts as terminated, so run() does not enter the loop.
bool DesktopApp::terminated() const {
  return !session_->launched() || session_->app().isTerminated();
}

void DesktopApp::launch() {
  // Must precede the session's launch, so that start-up sees the real size. A 1920 by 1080 screen
  // with a 40 pixel panel gives 1920 by 1040.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QSize size = screen->availableGeometry().size();
    fb::ui::Window::setScreenSize(
        {static_cast<double>(size.width()), static_cast<double>(size.height())});
  }
  session_->launch([this](AppDelegate& app) { bind(app); });
}

void DesktopApp::bind(AppDelegate& app) {
  // The window goes on painting and answering while the source waits for its device.
  app.setSourceCalls(std::make_unique<ThreadedSourceCalls>(loop_));
  // The File menu's title changes with every new interface language.
  presenter_->useInterfaceLanguageForQt();
  if (app.outlets.fileMenuSave)
    languageListener_ =
        ModelListener(*app.outlets.fileMenuSave, [this](fb::ui::Object&, fb::ui::Property p) {
          if (p == fb::ui::Property::title) presenter_->useInterfaceLanguageForQt();
        });
  main_ = std::make_unique<MainWindow>(app, app.interfaceResource().mainMenu());
  // The parts are references, so all six outlets must be set by now.
  chooser_ = std::make_unique<SelectSourceDialog>(SelectSourceParts{
      *app.outlets.twainSelectSourceWindow, *app.outlets.twainSelectSourceScannerType,
      *app.outlets._tableViewSelectSource, *app.outlets._tableViewTWAIN,
      *app.outlets.twainSelectSourceOK, *app.outlets.twainSelectSourceCancel});
}

void DesktopApp::run() {
  if (!terminated()) loop_.run();
  // A loop ended from outside (the session manager) still ends in the termination step.
  if (session_->launched() && !session_->app().isTerminated()) session_->app().terminate();
  // Both are null if bind never ran.
  if (main_) main_->hide();
  if (chooser_) chooser_->hide();
}

}  // namespace fbdesk
