#pragma once
// Bindings whose model object left its menu or toolbar are not destroyed at once: the change
// may come from inside that very object's action (choosing a language rebuilds the menu that
// holds the chosen item). They are kept until the event loop next runs.

#include <QTimer>
#include <memory>
#include <vector>

namespace fbdesk {

template <typename T>
class Retired {
 public:
  void add(std::vector<std::unique_ptr<T>>&& items) {
    for (auto& item : items) retired_.push_back(std::move(item));
    items.clear();
    if (!scheduled_ && !retired_.empty()) {
      scheduled_ = true;
      QTimer::singleShot(0, &guard_, [this] {
        scheduled_ = false;
        retired_.clear();
      });
    }
  }

 private:
  std::vector<std::unique_ptr<T>> retired_;
  bool scheduled_ = false;
  QObject guard_;  // the timer dies with this object
};

}  // namespace fbdesk
