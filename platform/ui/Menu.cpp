/*
 * Keeps a menu's ordered item list in step with the back pointer from each item to its menu.
 * Insertions, whichever method starts them, end in insertItem, which sets both; removals and the
 * destructor clear the pointer. Listeners hear of a list change only after both agree.
 */
#include "platform/ui/Menu.h"

namespace fb::ui {

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_shared<MenuItem>();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> m) {
  submenu_ = std::move(m);
  changed(Property::submenu);
}

void MenuItem::activate() {
  if (enabled_ && !separator_ && action_) action_(this);
}

Menu::~Menu() {
  for (auto& item : items_) {
    // Items are shared and may outlive the menu, so a pointer left here would dangle.
    if (item->menu_ == this) item->menu_ = nullptr;
  }
}

MenuItem* Menu::itemAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return items_[index].get();
}

MenuItem* Menu::itemWithTitle(const std::string& title) const {
  int i = indexOfItemWithTitle(title);
  return i < 0 ? nullptr : items_[i].get();
}

int Menu::indexOfItem(const MenuItem* item) const {
  for (int i = 0; i < numberOfItems(); ++i) {
    if (items_[i].get() == item) return i;
  }
  return -1;
}

int Menu::indexOfItemWithTitle(const std::string& title) const {
  for (int i = 0; i < numberOfItems(); ++i) {
    // Separators are skipped whatever their title, so a title search cannot land on one.
    if (!items_[i]->isSeparatorItem() && items_[i]->title() == title) return i;
  }
  return -1;
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, int index) {
  if (!item) return;
  // An item belongs to one menu at a time.
  if (item->menu_ && item->menu_ != this) item->menu_->removeItem(item.get());
  // Inserting an item into the menu it is already in neither moves nor duplicates it.
  if (item->menu_ == this) return;
  // An index outside the list appends: with 3 items, 3, 7 and -1 all insert at 3.
  if (index < 0 || index > numberOfItems()) index = numberOfItems();
  item->menu_ = this;
  items_.insert(items_.begin() + index, std::move(item));
  changed(Property::items);
}

MenuItem& Menu::addItemWithTitle(std::string title, Action action, std::string keyEquivalent) {
  return insertItemWithTitle(std::move(title), std::move(action), std::move(keyEquivalent),
                             numberOfItems());
}

MenuItem& Menu::insertItemWithTitle(std::string title, Action action, std::string keyEquivalent,
                                    int index) {
  auto item =
      std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
  MenuItem& ref = *item;
  insertItem(std::move(item), index);
  return ref;
}

void Menu::removeItemAtIndex(int index) {
  if (index < 0 || index >= numberOfItems()) return;
  // Must precede the erase, which may destroy the item.
  items_[index]->menu_ = nullptr;
  items_.erase(items_.begin() + index);
  changed(Property::items);
}

void Menu::removeAllItems() {
  if (items_.empty()) return;
  for (auto& item : items_) item->menu_ = nullptr;
  items_.clear();
  changed(Property::items);
}

}  // namespace fb::ui
