#pragma once
// The root of the ui model. Every object the application touches is a plain C++ object that
// tells its listeners when one of its properties changes, so that a front end (the Qt window,
// the headless JSON dump) can mirror it without the application knowing about it.
//
// Contract:
// - changed(property) calls every listener in the order they were added, synchronously, on the
//   calling (main) thread. A listener may remove itself or others while being called.
// - Setters notify only when the value really changes.
// - Actions (std::function) are the target/action pairs of the system: a user action entry
//   point (press(), activate(), userSelect(), ...) calls the action with the object as sender,
//   and only while the object is enabled.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Property.h"

namespace fb::ui {

class Object;

// The target/action of a control; the argument is the sender.
using Action = std::function<void(Object* sender)>;

class Object {
 public:
  using Listener = std::function<void(Object& source, Property property)>;
  using ListenerId = std::uint64_t;

  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ListenerId addListener(Listener listener);
  void removeListener(ListenerId id);

  // A name for diagnostics and the ui dump (the outlet name, for example); not shown to users.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

 protected:
  void changed(Property property);

  // Sets `field` and notifies when the value differs.
  template <typename T, typename U>
  void assign(T& field, U&& value, Property property) {
    if (field == value) return;
    field = std::forward<U>(value);
    changed(property);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  std::string name_;
};

}  // namespace fb::ui
