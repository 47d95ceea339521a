#pragma once
// A listener on a ui-model object that removes itself when it goes: every binding of the window
// holds its listeners in these, so that a widget that is gone is never called.

#include <utility>

#include "platform/ui/Object.h"

namespace fbdesk {

class ModelListener {
 public:
  ModelListener() = default;
  ModelListener(fb::ui::Object& object, fb::ui::Object::Listener listener)
      : object_(&object), id_(object.addListener(std::move(listener))) {}
  ~ModelListener() { reset(); }
  ModelListener(ModelListener&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), id_(other.id_) {}
  ModelListener& operator=(ModelListener&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
      id_ = other.id_;
    }
    return *this;
  }
  ModelListener(const ModelListener&) = delete;
  ModelListener& operator=(const ModelListener&) = delete;

  void reset() {
    if (object_) object_->removeListener(id_);
    object_ = nullptr;
  }

 private:
  fb::ui::Object* object_ = nullptr;
  fb::ui::Object::ListenerId id_ = 0;
};

}  // namespace fbdesk
