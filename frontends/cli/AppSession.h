#pragma once
// How a front end starts the program, the same for the headless and the desktop one: the
// application bundle found from the executable's own path (or given), every fixed path at its
// place (or moved under a root folder, for tests), the main run loop set, then the
// application object constructed and the two launch notifications sent, in that order.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Presenter.h"
#include "product/Paths.h"

class AppDelegate;

// The bundle that holds the running executable, or nullopt with a message.
std::optional<std::string> runningBundlePath(std::string* error);

// The fixed paths with the bundle; with a root every fixed path moves under it and the root's
// "tmp" folder is made when missing, so that the scratch folder can be created there.
Paths launchPaths(const std::string& bundlePath, const std::optional<std::string>& root);

class AppSession {
 public:
  AppSession(const Paths& paths, fb::RunLoop& loop, fb::ui::Presenter& presenter);
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // Construction, will-finish-launching and did-finish-launching. Start-up may end the program
  // (no scanner, the chooser cancelled): app().isTerminated() says so. `constructed` runs
  // between construction and will-finish-launching: a window front end binds its widgets to
  // the interface resource there, before start-up shows any window.
  void launch(const std::function<void(AppDelegate&)>& constructed = {});

  AppDelegate& app() { return *app_; }
  bool launched() const { return static_cast<bool>(app_); }

 private:
  Paths paths_;
  fb::RunLoop& loop_;
  fb::ui::Presenter& presenter_;
  std::unique_ptr<AppDelegate> app_;
};
