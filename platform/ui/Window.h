#pragma once
// A window: frame on the screen, content size, title, visibility and key state. Closing goes
// through the delegate's windowWillClose first, as the application expects.

#include <string>

#include "platform/ui/View.h"

namespace fb::ui {

class Window;

class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual void windowWillClose(Window& window) = 0;
};

class Window : public Object {
 public:
  // The size of the screen the headless model centres on; the front end may set the real one.
  static void setScreenSize(Size s);
  static Size screenSize();

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& r) { assign(frame_, r, Property::frame); }
  // The content area; the frame is kept equal to it (the title bar belongs to the front end).
  Size contentSize() const { return frame_.size; }
  void setContentSize(Size s) { setFrame(Rect(frame_.origin, s)); }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { assign(title_, std::move(t), Property::title); }

  // Places the window in the middle of the screen.
  void center();

  bool isVisible() const { return visible_; }
  bool isKeyWindow() const { return key_; }
  void makeKeyAndOrderFront();
  void orderFront() { assign(visible_, true, Property::visible); }
  void orderOut();
  // Closes without asking: windowWillClose first, then the window hides.
  void close();
  // The user pressed the close button.
  void performClose() { close(); }

  // Minimised into the dock; the front end restores it on a click.
  bool isMiniaturized() const { return miniaturized_; }
  void miniaturize() { assign(miniaturized_, true, Property::miniaturized); }
  void deminiaturize() { assign(miniaturized_, false, Property::miniaturized); }

  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  void setHidesOnDeactivate(bool v) { assign(hidesOnDeactivate_, v, Property::hidesOnDeactivate); }

  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* d) { delegate_ = d; }

  View& contentView() { return contentView_; }

  // Redraw request for the whole window.
  void display() { changed(Property::display); }
  void setViewsNeedDisplay(bool v) { contentView_.setNeedsDisplay(v); }

 private:
  Rect frame_;
  std::string title_;
  bool visible_ = false;
  bool key_ = false;
  bool miniaturized_ = false;
  bool hidesOnDeactivate_ = false;
  WindowDelegate* delegate_ = nullptr;
  View contentView_;
};

}  // namespace fb::ui
