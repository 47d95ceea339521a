#include "platform/ui/View.h"

namespace fb::ui {

void View::display() {
  setNeedsDisplay(false);
  changed("display");
}

void SplitView::addSubview(View* v) {
  if (!v) return;
  panes_.push_back(v);
  changed("subviews");
}

void SplitView::userResizedSubviews() {
  if (delegate_) delegate_->splitViewDidResizeSubviews(*this);
}

}  // namespace fb::ui
