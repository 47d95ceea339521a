#pragma once
// Menus and menu items. A menu holds its items in order (shared, so that an outlet survives
// the item's removal); an item may hold a submenu.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Object.h"

namespace fb::ui {

inline constexpr int kOffState = 0;
inline constexpr int kOnState = 1;
inline constexpr int kMixedState = -1;

class Menu;

class MenuItem : public Object {
 public:
  MenuItem() = default;
  MenuItem(std::string title, Action action, std::string keyEquivalent)
      : title_(std::move(title)),
        keyEquivalent_(std::move(keyEquivalent)),
        action_(std::move(action)) {}
  static std::shared_ptr<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string v) { assign(title_, std::move(v), Property::title); }
  int state() const { return state_; }
  void setState(int v) { assign(state_, v, Property::state); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { assign(enabled_, v, Property::enabled); }
  bool isHidden() const { return hidden_; }
  void setHidden(bool v) { assign(hidden_, v, Property::hidden); }
  bool isSeparatorItem() const { return separator_; }

  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string v) {
    assign(keyEquivalent_, std::move(v), Property::keyEquivalent);
  }
  // The character (UTF-8) the keyboard reaches the item by in an open menu; empty for none.
  const std::string& mnemonic() const { return mnemonic_; }
  void setMnemonic(std::string v) { assign(mnemonic_, std::move(v), Property::mnemonic); }
  int tag() const { return tag_; }
  void setTag(int v) { assign(tag_, v, Property::tag); }

  // Any value the application attaches (a language record, for example).
  const std::any& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::any v) {
    representedObject_ = std::move(v);
    changed(Property::representedObject);
  }

  Menu* submenu() const { return submenu_.get(); }
  const std::shared_ptr<Menu>& submenuPtr() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> m);
  bool hasSubmenu() const { return static_cast<bool>(submenu_); }

  // The menu that holds the item, if any.
  Menu* menu() const { return menu_; }

  void setAction(Action a) { action_ = std::move(a); }
  bool hasAction() const { return static_cast<bool>(action_); }
  // The user chose the item: its action runs with the item as sender, if it is enabled.
  void activate();

 private:
  friend class Menu;
  std::string title_;
  std::string keyEquivalent_;
  std::string mnemonic_;
  int state_ = kOffState;
  bool enabled_ = true;
  bool hidden_ = false;
  bool separator_ = false;
  int tag_ = 0;
  std::any representedObject_;
  std::shared_ptr<Menu> submenu_;
  Menu* menu_ = nullptr;
  Action action_;
};

class Menu : public Object {
 public:
  explicit Menu(std::string title = "") : title_(std::move(title)) {}
  ~Menu() override;

  const std::string& title() const { return title_; }
  void setTitle(std::string v) { assign(title_, std::move(v), Property::title); }
  // The character the keyboard reaches the menu by in the menu bar; empty for none.
  const std::string& mnemonic() const { return mnemonic_; }
  void setMnemonic(std::string v) { assign(mnemonic_, std::move(v), Property::mnemonic); }

  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  int numberOfItems() const { return static_cast<int>(items_.size()); }
  // nullptr when out of range.
  MenuItem* itemAtIndex(int index) const;
  // The first item with exactly that title, or nullptr.
  MenuItem* itemWithTitle(const std::string& title) const;
  // -1 when the item is not in this menu.
  int indexOfItem(const MenuItem* item) const;
  int indexOfItemWithTitle(const std::string& title) const;

  void insertItem(std::shared_ptr<MenuItem> item, int index);
  void addItem(std::shared_ptr<MenuItem> item) { insertItem(std::move(item), numberOfItems()); }
  MenuItem& addItemWithTitle(std::string title, Action action, std::string keyEquivalent = "");
  MenuItem& insertItemWithTitle(std::string title, Action action, std::string keyEquivalent,
                                int index);
  // Out-of-range indexes are ignored.
  void removeItemAtIndex(int index);
  void removeItem(const MenuItem* item) { removeItemAtIndex(indexOfItem(item)); }
  void removeAllItems();

  bool autoenablesItems() const { return autoenables_; }
  void setAutoenablesItems(bool v) { assign(autoenables_, v, Property::autoenablesItems); }

 private:
  std::string title_;
  std::string mnemonic_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  bool autoenables_ = true;
};

}  // namespace fb::ui
