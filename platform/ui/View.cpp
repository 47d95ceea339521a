/*
 * Turns view and split-view requests into change notifications, and passes resize and divider
 * questions to an optional delegate.
 */
#include "platform/ui/View.h"

namespace fb::ui {

void View::display() {
  // Cleared before notifying, so a redraw request made during the notification is not lost.
  setNeedsDisplay(false);
  changed(Property::display);
}

void SplitView::addSubview(View* v) {
  if (!v) return;
  panes_.push_back(v);
  changed(Property::subviews);
}

void SplitView::userResizedSubviews() {
  if (delegate_) delegate_->splitViewDidResizeSubviews(*this);
}

void SplitView::setPositionOfDividerAtIndex(double position, int index) {
  if (index < 0) return;
  // Index 2 on an empty list makes three entries, the first two still nullopt.
  if (dividers_.size() <= static_cast<std::size_t>(index)) dividers_.resize(index + 1);
  // An unset entry never equals a number, so even a first position of 0 is stored and announced.
  if (dividers_[index] == position) return;
  dividers_[index] = position;
  changed(Property::dividerPosition);
}

std::optional<double> SplitView::positionOfDividerAtIndex(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= dividers_.size()) return std::nullopt;
  return dividers_[index];
}

bool SplitView::isDividerHidden(int index) {
  return delegate_ && delegate_->splitView_shouldHideDividerAtIndex(*this, index);
}

}  // namespace fb::ui
