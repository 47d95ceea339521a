#pragma once
// Views: a rectangle in its superview that can ask to be redrawn. ScrollView and SplitView are
// kept to what the application sets; the front end does the layout and drawing.

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Object.h"

namespace fb::ui {

using fb::graphics::Point;
using fb::graphics::Rect;
using fb::graphics::Size;

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static Color systemBlue() { return {0, 0, 1, 1}; }
  static Color gridDefault() { return {0.8, 0.8, 0.8, 1}; }
};

class View : public Object {
 public:
  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& r) { assign(frame_, r, "frame"); }
  void setFrameSize(const Size& s) { setFrame(Rect(frame_.origin, s)); }
  // The view's own coordinate space: its frame moved to the origin.
  Rect bounds() const { return Rect(Point{}, frame_.size); }

  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsDisplay(bool v) { assign(needsDisplay_, v, "needsDisplay"); }
  // Redraws at once: the front end draws on the "display" notification.
  virtual void display();

  bool isHidden() const { return hidden_; }
  void setHidden(bool v) { assign(hidden_, v, "hidden"); }

  bool isFlipped() const { return flipped_; }
  void setFlipped(bool v) { assign(flipped_, v, "flipped"); }

  // Called by the front end when a live resize of the window ends.
  virtual void viewDidEndLiveResize() {}

 private:
  Rect frame_;
  bool needsDisplay_ = false;
  bool hidden_ = false;
  bool flipped_ = false;
};

class ScrollView : public View {
 public:
  View* documentView() const { return documentView_; }
  void setDocumentView(View* v) { assign(documentView_, v, "documentView"); }
  bool hasVerticalScroller() const { return vertical_; }
  bool hasHorizontalScroller() const { return horizontal_; }
  void setHasVerticalScroller(bool v) { assign(vertical_, v, "hasVerticalScroller"); }
  void setHasHorizontalScroller(bool v) { assign(horizontal_, v, "hasHorizontalScroller"); }

 private:
  View* documentView_ = nullptr;
  bool vertical_ = true;
  bool horizontal_ = true;
};

class SplitView;

class SplitViewDelegate {
 public:
  virtual ~SplitViewDelegate() = default;
  virtual bool splitView_shouldHideDividerAtIndex(SplitView& splitView, int index) { return false; }
  virtual void splitViewDidResizeSubviews(SplitView& splitView) {}
};

class SplitView : public View {
 public:
  // The panes, first (left or top) to last; the views are owned elsewhere.
  const std::vector<View*>& subviews() const { return panes_; }
  void addSubview(View* v);
  bool isVertical() const { return vertical_; }
  void setVertical(bool v) { assign(vertical_, v, "vertical"); }
  SplitViewDelegate* delegate() const { return delegate_; }
  void setDelegate(SplitViewDelegate* d) { delegate_ = d; }
  // The front end reports a divider drag or a window resize here.
  void userResizedSubviews();

 private:
  std::vector<View*> panes_;
  bool vertical_ = true;
  SplitViewDelegate* delegate_ = nullptr;
};

}  // namespace fb::ui
