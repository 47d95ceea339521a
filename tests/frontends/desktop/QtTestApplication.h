#pragma once
// One Qt widget application for a whole test program, made before the first test and gone after
// the last. Tests that need no real display run on Qt's offscreen platform; a program started
// under Xvfb (DISPLAY set, QT_QPA_PLATFORM unset) keeps the X11 one.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "support/TempDir.h"

namespace fbtest {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  explicit QtApplicationEnvironment(bool offscreen) : offscreen_(offscreen) {}
  void SetUp() override {
    if (offscreen_) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own runtime, settings and cache folders (the folder chooser remembers its places),
    // private to this test program.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_.str()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
      qputenv(name, QByteArray::fromStdString(runtime_.str() + "/" + name));
    // The offscreen platform tells of every window call it cannot do; that is no news here.
    previous_ = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          if (message.startsWith("This plugin does not support")) return;
          if (previous_) previous_(type, context, message);
        });
    static int argc = 1;
    static char name[] = "feederbench-test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    closeAllWindows();
    app_.reset();
  }

  // Deletes every window still open (dialogs a test left behind).
  static void closeAllWindows() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (auto& w : windows)
      if (w) delete w.data();
  }

 private:
  bool offscreen_;
  fbtest::TempDir runtime_;
  std::unique_ptr<QApplication> app_;
  static inline QtMessageHandler previous_ = nullptr;
};

// Registers the environment once per test program, whichever of its files asks first.
inline bool useQtApplication(bool offscreen) {
  static const bool registered =
      (::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment(offscreen)), true);
  return registered;
}

// Processes events until `condition` holds or `timeout` has passed; returns the condition.
// The bounded wait of a widget test: no fixed sleep.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace fbtest
