#pragma once
// The desktop program: the application started the same way as the headless one (AppSession),
// on the Qt run loop and the Qt presenter, with every window of the interface resource bound to
// its widgets before start-up shows any of them.

#include <memory>

#include "frontends/desktop/ModelListener.h"
#include "platform/runloop/QtRunLoop.h"
#include "product/Paths.h"

class AppDelegate;
class AppSession;

namespace fbdesk {

class MainWindow;
class QtPresenter;
class SelectSourceDialog;

class DesktopApp {
 public:
  DesktopApp(const Paths& paths, fb::QtRunLoop& loop);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Construction and the two launch notifications (which may end the program).
  void launch();
  // The event loop until the program ends; then the termination step, if nothing ran it.
  void run();
  bool terminated() const;

  AppDelegate& app();
  QtPresenter& presenter() { return *presenter_; }
  MainWindow* mainWindow() const { return main_.get(); }
  SelectSourceDialog* selectSourceDialog() const { return chooser_.get(); }

 private:
  void bind(AppDelegate& app);

  Paths paths_;
  fb::QtRunLoop& loop_;
  std::unique_ptr<QtPresenter> presenter_;
  ModelListener languageListener_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<SelectSourceDialog> chooser_;
};

}  // namespace fbdesk
