/*
 * Edits the toolbar's ordered item list and announces each real change as `items`, while ignored
 * calls announce nothing.
 */
#include "platform/ui/Toolbar.h"

namespace fb::ui {

void ToolbarItem::press() {
  if (enabled_ && action_) action_(this);
}

void Toolbar::insertItem(std::shared_ptr<ToolbarItem> item, int index) {
  if (!item) return;
  // With two items, index 5 or -1 becomes 2, so the item is appended.
  if (index < 0 || index > count()) index = count();
  items_.insert(items_.begin() + index, std::move(item));
  changed(Property::items);
}

void Toolbar::removeItemAtIndex(int index) {
  if (index < 0 || index >= count()) return;
  items_.erase(items_.begin() + index);
  changed(Property::items);
}

// With duplicate identifiers the lowest index wins; the -1 result can go straight to
// removeItemAtIndex, which ignores it.
int Toolbar::indexOfItemWithIdentifier(const std::string& identifier) const {
  for (int i = 0; i < count(); ++i) {
    if (items_[i]->itemIdentifier() == identifier) return i;
  }
  return -1;
}

}  // namespace fb::ui
