/*
 * Finds the bundle, settles the paths and takes the application object through start-up. The
 * session keeps its own copy of the paths but holds the run loop and presenter by reference, so
 * both must outlive it.
 */
#include "frontends/cli/AppSession.h"

#include <filesystem>

#include "app/AppDelegate.h"
#include "app/MainWindowClasses.h"
#include "platform/foundation/Bundle.h"

std::optional<std::string> runningBundlePath(std::string* error) {
  std::optional<std::string> executable = fb::runningExecutablePath();
  if (!executable) {
    if (error) *error = "the program cannot tell where it runs from";
    return std::nullopt;
  }
  std::optional<std::string> bundle = fb::bundlePathForExecutable(*executable);
  if (!bundle && error) *error = "the program does not run from its bundle: " + *executable;
  return bundle;
}

Paths launchPaths(const std::string& bundlePath, const std::optional<std::string>& root) {
  if (!root) {
    Paths paths;
    paths.bundlePath = bundlePath;
    return paths;
  }
  Paths paths = Paths::under(*root, bundlePath);
  std::error_code ec;
  // The error_code overload does not throw, so start-up goes on even when the folder cannot be
  // made.
  std::filesystem::create_directories(paths.tempFolder, ec);
  return paths;
}

AppSession::AppSession(const Paths& paths, fb::RunLoop& loop, fb::ui::Presenter& presenter)
    : paths_(paths), loop_(loop), presenter_(presenter) {}

AppSession::~AppSession() {
  // The application object is destroyed while the main run loop is still set; clearing the loop
  // first would leave its teardown without one.
  app_.reset();
  fb::setMainRunLoop(nullptr);
}

void AppSession::launch(const std::function<void(AppDelegate&)>& constructed) {
  fb::setMainRunLoop(&loop_);
  // The main window's page cell, preview view and save-folder field, and the page list's
  // data source, in the interface resource the application object builds.
  installMainWindowClasses();
  app_ = std::make_unique<AppDelegate>(paths_, loop_, presenter_);
  if (constructed) constructed(*app_);
  app_->applicationWillFinishLaunching();
  // The first notification can already end the program, and the second is then not sent.
  if (!app_->isTerminated()) app_->applicationDidFinishLaunching();
}
