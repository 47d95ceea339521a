#pragma once
// What the bridge's window tests look for and wait with: its setup dialog on screen, and the
// loop run until something has come about.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <functional>

namespace fbtest {

// The bridge's setup dialog on screen, if any.
inline QWidget* bridgeDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<QComboBox*>("device")) return w;
  return nullptr;
}

// Runs the loop until `done` (a generous bound keeps a broken dialog from hanging the test).
inline bool processUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace fbtest
