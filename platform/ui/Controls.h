#pragma once
// The controls the application drives: push button, combo box (a list of texts with one
// selected), text field.

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace fb::ui {

class Button : public View {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { assign(title_, std::move(v), Property::title); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { assign(enabled_, v, Property::enabled); }
  // The button pressed with Return.
  bool isDefault() const { return default_; }
  void setDefault(bool v) { assign(default_, v, Property::default_); }
  void setAction(Action a) { action_ = std::move(a); }
  // The user clicked the button.
  void press();

 private:
  std::string title_;
  bool enabled_ = true;
  bool default_ = false;
  Action action_;
};

class ComboBox : public View {
 public:
  const std::vector<std::string>& items() const { return items_; }
  int numberOfItems() const { return static_cast<int>(items_.size()); }
  // "" when out of range.
  std::string itemObjectValueAtIndex(int index) const;
  void addItemWithObjectValue(std::string value);
  void addItemsWithObjectValues(const std::vector<std::string>& values);
  // Removing the selected item leaves nothing selected; the shown text stays as it was.
  // Out-of-range indexes are ignored.
  void removeItemAtIndex(int index);
  void setItemObjectValue(int index, std::string value);

  // -1 when nothing is selected.
  int indexOfSelectedItem() const { return selected_; }
  // Selecting an index out of range leaves nothing selected. Does not send the action.
  void selectItemAtIndex(int index);
  void deselectItemAtIndex(int index);
  // The text shown in the box.
  const std::string& stringValue() const { return text_; }
  void setStringValue(std::string v) { assign(text_, std::move(v), Property::stringValue); }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { assign(enabled_, v, Property::enabled); }
  void setAction(Action a) { action_ = std::move(a); }
  // The user picked item `index` from the list: select it, then send the action.
  void userSelect(int index);

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
  std::string text_;
  bool enabled_ = true;
  Action action_;
};

class TextField : public View {
 public:
  const std::string& stringValue() const { return text_; }
  void setStringValue(std::string v) { assign(text_, std::move(v), Property::stringValue); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { assign(enabled_, v, Property::enabled); }
  bool isEditable() const { return editable_; }
  void setEditable(bool v) { assign(editable_, v, Property::editable); }
  // Visible is the opposite of hidden; both names are used by the application.
  bool isVisible() const { return !isHidden(); }
  void setVisible(bool v) { setHidden(!v); }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string v) { assign(toolTip_, std::move(v), Property::toolTip); }
  void setAction(Action a) { action_ = std::move(a); }

  // Editing hooks; a subclass (the save-folder field) overrides them.
  virtual void textDidChange() {}
  virtual bool textShouldEndEditing() { return true; }
  virtual void textDidEndEditing() {}

  // The user replaced the text (typed, pasted); ignored while disabled or not editable.
  void userType(std::string text);
  // The user left the field or pressed Return: ends editing when the field agrees, then sends
  // the action. Returns whether editing ended.
  bool userEndEditing();

 private:
  std::string text_;
  std::string toolTip_;
  bool enabled_ = true;
  bool editable_ = true;
  Action action_;
};

}  // namespace fb::ui
