/*
 * Centres, shows, hides and closes windows through property assignments, with one screen size
 * shared by all windows.
 */
#include "platform/ui/Window.h"

namespace fb::ui {

namespace {
Size gScreen{1440, 900};
}

void Window::setScreenSize(Size s) {
  gScreen = s;
}
Size Window::screenSize() {
  return gScreen;
}

void Window::center() {
  // Slightly above the middle, as desktop windows are usually centred.
  double x = (gScreen.width - frame_.size.width) / 2;
  // A 480-point-high window on the 900-point screen gets y = 420 * 2 / 3 = 280.
  double y = (gScreen.height - frame_.size.height) * 2 / 3;
  setFrame(Rect(Point{x < 0 ? 0 : x, y < 0 ? 0 : y}, frame_.size));
}

void Window::makeKeyAndOrderFront() {
  assign(visible_, true, Property::visible);
  assign(key_, true, Property::key);
}

void Window::orderOut() {
  // Key state goes first, so a window is not left key while hidden.
  assign(key_, false, Property::key);
  assign(visible_, false, Property::visible);
}

void Window::close() {
  // The delegate must not destroy the window here, because orderOut still uses it.
  if (delegate_) delegate_->windowWillClose(*this);
  orderOut();
}

}  // namespace fb::ui
