/*
 * Carries out the behaviour of buttons, combo boxes and text fields along two paths. Program calls
 * change the state and report it by property, without running the action themselves. press and the
 * user methods stand for input: they check that the control accepts it, then reuse the setters and
 * run the action or text hooks.
 */
#include "platform/ui/Controls.h"

namespace fb::ui {

void Button::press() {
  if (enabled_ && !isHidden() && action_) action_(this);
}

std::string ComboBox::itemObjectValueAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) return "";
  return items_[index];
}

void ComboBox::addItemWithObjectValue(std::string value) {
  items_.push_back(std::move(value));
  changed(Property::items);
}

void ComboBox::addItemsWithObjectValues(const std::vector<std::string>& values) {
  if (values.empty()) return;
  items_.insert(items_.end(), values.begin(), values.end());
  changed(Property::items);
}

void ComboBox::removeItemAtIndex(int index) {
  if (index < 0 || index >= numberOfItems()) return;
  items_.erase(items_.begin() + index);
  changed(Property::items);
  // The selection follows its item: with 3 selected, removing 1 leaves 2 selected. Removing the
  // selected item clears the index but not the text.
  if (selected_ == index) {
    selected_ = -1;
    changed(Property::selectedIndex);
  } else if (selected_ > index) {
    --selected_;
    changed(Property::selectedIndex);
  }
}

void ComboBox::setItemObjectValue(int index, std::string value) {
  if (index < 0 || index >= numberOfItems()) return;
  if (items_[index] == value) return;
  items_[index] = std::move(value);
  changed(Property::items);
  if (selected_ == index) setStringValue(items_[index]);
}

void ComboBox::selectItemAtIndex(int index) {
  // An index out of range, such as -1, deselects and keeps the text.
  if (index < 0 || index >= numberOfItems()) {
    assign(selected_, -1, Property::selectedIndex);
    return;
  }
  assign(selected_, index, Property::selectedIndex);
  setStringValue(items_[index]);
}

void ComboBox::deselectItemAtIndex(int index) {
  if (index == selected_) assign(selected_, -1, Property::selectedIndex);
}

void ComboBox::userSelect(int index) {
  if (!enabled_ || index < 0 || index >= numberOfItems()) return;
  selectItemAtIndex(index);
  // Runs even when the selected item is picked again.
  if (action_) action_(this);
}

void TextField::userType(std::string text) {
  if (!enabled_ || !editable_) return;
  if (text == stringValue()) return;
  setStringValue(std::move(text));
  textDidChange();
}

bool TextField::userEndEditing() {
  if (!enabled_ || !editable_) return false;
  // A refusal skips both the end hook and the action.
  if (!textShouldEndEditing()) return false;
  textDidEndEditing();
  if (action_) action_(this);
  return true;
}

}  // namespace fb::ui
