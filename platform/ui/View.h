#pragma once
// Views: a rectangle in its superview that can ask to be redrawn. ScrollView and SplitView are
// kept to what the application sets; the front end does the layout and drawing.

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Object.h"

namespace fb::graphics {
class GraphicsContext;
}  // namespace fb::graphics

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
  void setFrame(const Rect& r) { assign(frame_, r, Property::frame); }
  void setFrameSize(const Size& s) { setFrame(Rect(frame_.origin, s)); }
  // The view's own coordinate space: its frame moved to the origin.
  Rect bounds() const { return Rect(Point{}, frame_.size); }

  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsDisplay(bool v) { assign(needsDisplay_, v, Property::needsDisplay); }
  // Redraws at once: the front end draws on the "display" notification.
  virtual void display();

  bool isHidden() const { return hidden_; }
  void setHidden(bool v) { assign(hidden_, v, Property::hidden); }

  bool isFlipped() const { return flipped_; }
  void setFlipped(bool v) { assign(flipped_, v, Property::flipped); }

  // Called by the front end when a live resize of the window ends.
  virtual void viewDidEndLiveResize() {}

  // Draws the view's content in its own coordinates (bounds); the front end calls it with a
  // context whose transformation starts at the view's origin. The plain view draws nothing.
  virtual void drawRect(fb::graphics::GraphicsContext& context, const Rect& dirtyRect) {}
  // Whether the view paints every pixel of its bounds (the front end then draws nothing
  // behind it).
  virtual bool isOpaque() const { return false; }

  // Asks the enclosing scroll view to scroll so that `rect` is visible (the page display passes
  // the frame's top-left corner). The front end scrolls on the "scrollRectToVisible"
  // notification; the last request is kept.
  void scrollRectToVisible(const Rect& rect) {
    lastScrollRect_ = rect;
    changed(Property::scrollRectToVisible);
  }
  const std::optional<Rect>& lastScrollRectToVisible() const { return lastScrollRect_; }

 private:
  Rect frame_;
  bool needsDisplay_ = false;
  bool hidden_ = false;
  bool flipped_ = false;
  std::optional<Rect> lastScrollRect_;
};

class ScrollView : public View {
 public:
  View* documentView() const { return documentView_; }
  void setDocumentView(View* v) { assign(documentView_, v, Property::documentView); }
  bool hasVerticalScroller() const { return vertical_; }
  bool hasHorizontalScroller() const { return horizontal_; }
  void setHasVerticalScroller(bool v) { assign(vertical_, v, Property::hasVerticalScroller); }
  void setHasHorizontalScroller(bool v) { assign(horizontal_, v, Property::hasHorizontalScroller); }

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
  void setVertical(bool v) { assign(vertical_, v, Property::vertical); }
  SplitViewDelegate* delegate() const { return delegate_; }
  void setDelegate(SplitViewDelegate* d) { delegate_ = d; }
  // The front end reports a divider drag or a window resize here.
  void userResizedSubviews();

  // Moves divider `index` (0 is between the first two panes) to `position` points from the
  // split view's left (or top) edge; a negative position collapses the first pane. The front
  // end lays the panes out on the "dividerPosition" notification and then reports the new
  // layout through userResizedSubviews, as a drag would.
  void setPositionOfDividerAtIndex(double position, int index);
  // The last position set for the divider; nullopt when none was set.
  std::optional<double> positionOfDividerAtIndex(int index) const;
  // Whether the divider is drawn hidden: the delegate's answer, no without a delegate.
  bool isDividerHidden(int index);

 private:
  std::vector<View*> panes_;
  bool vertical_ = true;
  SplitViewDelegate* delegate_ = nullptr;
  std::vector<std::optional<double>> dividers_;
};

}  // namespace fb::ui
