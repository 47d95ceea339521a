#include "platform/ui/Object.h"

#include <algorithm>

namespace fb::ui {

Object::ListenerId Object::addListener(Listener listener) {
  ListenerId id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Object::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Object::changed(Property property) {
  // A copy, so that a listener may add or remove listeners while it runs.
  std::vector<Entry> current = listeners_;
  for (const Entry& e : current) {
    bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                  [&](const Entry& l) { return l.id == e.id; });
    if (stillThere && e.listener) e.listener(*this, property);
  }
}

}  // namespace fb::ui
