// feederbench: the program with its desktop window.
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/AppDelegate.h"
#include "frontends/cli/AppSession.h"
#include "frontends/cli/EndingSignals.h"
#include "frontends/desktop/DesktopApp.h"
#include "frontends/desktop/WindowCleanup.h"
#include "platform/foundation/Environment.h"

int main(int argc, char** argv) {
  // Qt ends the process when it finds no display; say so instead.
  if (!fb::environmentVariable("DISPLAY") && !fb::environmentVariable("WAYLAND_DISPLAY") &&
      !fb::environmentVariable("QT_QPA_PLATFORM")) {
    std::cerr << "feederbench: no display to show the window on (DISPLAY is not set).\n"
                 "Start it from a desktop session, or use feederbench-cli without one.\n";
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName("feederbench");

  std::string error;
  std::optional<std::string> bundle = runningBundlePath(&error);
  if (!bundle) {
    std::cerr << "feederbench: " << error << '\n';
    return 1;
  }
  fb::QtRunLoop loop;
  {
    fbdesk::DesktopApp desktop(launchPaths(*bundle, std::nullopt), loop);
    // Logout (SIGTERM, SIGHUP) and Ctrl+C in the terminal end the session as File > Quit does.
    std::unique_ptr<QSocketNotifier> endingSignals;
    if (fb::installEndingSignals()) {
      endingSignals =
          std::make_unique<QSocketNotifier>(fb::endingSignalWakeFd(), QSocketNotifier::Read);
      QObject::connect(endingSignals.get(), &QSocketNotifier::activated, [&desktop] {
        char drained[16];
        while (::read(fb::endingSignalWakeFd(), drained, sizeof drained) > 0) {
        }
        if (desktop.terminated()) return;
        AppDelegate& app = desktop.app();
        if (app.outlets.fileQuit) app.outlets.fileQuit->activate();
        if (!app.isTerminated()) app.terminate();
      });
    }
    desktop.launch();
    desktop.run();
  }
  // Windows a data source left open go before the application object does.
  fbdesk::deleteRemainingWindows();
  return 0;
}
