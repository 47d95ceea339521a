#pragma once
// The window's toolbar and its items. Items are shared: the toolbar holds them in order, an
// outlet may keep one after it was removed from the toolbar.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace fb::ui {

class ToolbarItem : public Object {
 public:
  explicit ToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}

  const std::string& itemIdentifier() const { return identifier_; }

  const std::string& label() const { return label_; }
  void setLabel(std::string v) { assign(label_, std::move(v), Property::label); }
  const std::string& paletteLabel() const { return paletteLabel_; }
  void setPaletteLabel(std::string v) {
    assign(paletteLabel_, std::move(v), Property::paletteLabel);
  }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string v) { assign(toolTip_, std::move(v), Property::toolTip); }
  // Full path of the item's image file; empty for none.
  const std::string& imagePath() const { return imagePath_; }
  void setImagePath(std::string v) { assign(imagePath_, std::move(v), Property::imagePath); }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { assign(enabled_, v, Property::enabled); }

  // An item that holds a control (the format list, the save-folder field) shows that view.
  View* view() const { return view_; }
  void setView(View* v) { assign(view_, v, Property::view); }

  void setAction(Action a) { action_ = std::move(a); }
  bool hasAction() const { return static_cast<bool>(action_); }
  // The user clicked the item: its action runs with the item as sender, if it is enabled.
  void press();

 private:
  std::string identifier_;
  std::string label_;
  std::string paletteLabel_;
  std::string toolTip_;
  std::string imagePath_;
  bool enabled_ = true;
  View* view_ = nullptr;
  Action action_;
};

// The standard identifiers of the spacing items.
inline constexpr const char* kToolbarSeparatorItemIdentifier = "NSToolbarSeparatorItem";
inline constexpr const char* kToolbarSpaceItemIdentifier = "NSToolbarSpaceItem";
inline constexpr const char* kToolbarFlexibleSpaceItemIdentifier = "NSToolbarFlexibleSpaceItem";

class Toolbar : public Object {
 public:
  explicit Toolbar(std::string identifier) : identifier_(std::move(identifier)) {}
  const std::string& identifier() const { return identifier_; }

  const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  void insertItem(std::shared_ptr<ToolbarItem> item, int index);
  void addItem(std::shared_ptr<ToolbarItem> item) { insertItem(std::move(item), count()); }
  // Out-of-range indexes are ignored.
  void removeItemAtIndex(int index);
  // -1 when no item has that identifier.
  int indexOfItemWithIdentifier(const std::string& identifier) const;

  bool allowsUserCustomization() const { return allowsCustomization_; }
  void setAllowsUserCustomization(bool v) {
    assign(allowsCustomization_, v, Property::allowsUserCustomization);
  }
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { assign(visible_, v, Property::visible); }

 private:
  std::string identifier_;
  std::vector<std::shared_ptr<ToolbarItem>> items_;
  bool allowsCustomization_ = true;
  bool visible_ = true;
};

}  // namespace fb::ui
