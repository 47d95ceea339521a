#pragma once
// Windows still open when the program ends (a data source's dialog) are deleted while the Qt
// application object still exists; a window deleted after it would touch what is gone.

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace fbdesk {

inline void deleteRemainingWindows() {
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
  for (auto& w : windows)
    if (w) delete w.data();
}

}  // namespace fbdesk
