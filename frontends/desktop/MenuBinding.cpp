/*
 * Mirrors a tree of model menus as Qt menus and actions. The bar binding owns one item binding per
 * main menu item, an item with a submenu owns a menu binding, and that owns item bindings again.
 * Changes come down through model listeners: a new item list rebuilds one level, other changes
 * refresh the existing action. The user's choice goes up through the model item's activate(), and
 * the enabled state is pushed from each menu to the items below it.
 */
#include "frontends/desktop/MenuBinding.h"

namespace fbdesk {

namespace {
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

MenuItemBinding::MenuItemBinding(std::shared_ptr<fb::ui::MenuItem> item, QWidget& into, bool inBar)
    : item_(std::move(item)), into_(into), inBar_(inBar) {
  if (item_->isSeparatorItem()) {
    action_ = new QAction(&into_);
    action_->setSeparator(true);
    into_.addAction(action_);
    return;
  }
  if (item_->submenuPtr()) {
    attachSubmenu();
  } else {
    action_ = new QAction(&into_);
    action_->setObjectName(qs(item_->name()));
    // The model decides what the choice does, including the check mark it leaves.
    fb::ui::MenuItem* raw = item_.get();
    QObject::connect(action_, &QAction::triggered, action_, [raw] { raw->activate(); });
    into_.addAction(action_);
  }
  // Replacing the submenu leaves a bare action with no title or state, so sync() has to follow it.
  listener_ = ModelListener(*item_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::submenu) attachSubmenu();
    sync();
  });
  sync();
}

// Replaces the action without moving it: with A, B, C and B replaced, `before` is C and the new
// action goes in ahead of it. For the last item, or the first call from the constructor, `before`
// stays null and the action is appended.
void MenuItemBinding::attachSubmenu() {
  QAction* before = nullptr;
  if (action_) {
    // Keep the item's place among its neighbours.
    const QList<QAction*> actions = into_.actions();
    int at = static_cast<int>(actions.indexOf(action_.data()));
    if (at >= 0 && at + 1 < actions.size()) before = actions[at + 1];
    into_.removeAction(action_);
    // Tested before submenu_ is reset below, because a submenu's action belongs to its QMenu and
    // goes with it.
    if (!submenu_) action_->deleteLater();
  }
  // The title listener holds a plain pointer to the old menu, and submenu_ may hold the last
  // reference to it, so the listener goes first.
  submenuTitle_.reset();
  submenu_.reset();
  action_ = nullptr;
  if (!item_->submenuPtr()) {
    action_ = new QAction(&into_);
    fb::ui::MenuItem* raw = item_.get();
    QObject::connect(action_, &QAction::triggered, action_, [raw] { raw->activate(); });
  } else {
    auto* sub = new QMenu(&into_);
    submenu_ = std::make_unique<MenuBinding>(item_->submenuPtr(), sub);
    action_ = sub->menuAction();
    if (inBar_)
      submenuTitle_ =
          ModelListener(*item_->submenuPtr(), [this](fb::ui::Object&, fb::ui::Property property) {
            if (property == fb::ui::Property::title || property == fb::ui::Property::mnemonic)
              sync();
          });
  }
  action_->setObjectName(qs(item_->name()));
  into_.insertAction(before, action_);
}

MenuItemBinding::~MenuItemBinding() {
  listener_.reset();
  submenuTitle_.reset();
  if (action_) into_.removeAction(action_);
  // A submenu's action goes with its menu; a plain one by itself.
  if (!submenu_ && action_) action_->deleteLater();
  submenu_.reset();
}

void MenuItemBinding::detach() {
  if (action_) into_.removeAction(action_);
}

void MenuItemBinding::setParentEnabled(bool enabled) {
  if (parentEnabled_ == enabled) return;
  parentEnabled_ = enabled;
  sync();
}

// Parent and own state are combined and passed down: an enabled item in a disabled menu gets false
// && true, so it and everything under it are disabled.
void MenuItemBinding::sync() {
  if (!action_ || item_->isSeparatorItem()) return;
  std::string title = item_->title();
  if (inBar_ && item_->submenu() && !item_->submenu()->title().empty())
    title = item_->submenu()->title();
  action_->setText(titleWithMnemonic(qs(title), mnemonicFor(*item_, inBar_)));
  // Only an item that carries a check mark shows one.
  const bool checked = item_->state() != fb::ui::kOffState;
  // Any state but off counts as checked. Checkable is set first, since a check has no effect on an
  // action that is not checkable.
  action_->setCheckable(checked);
  action_->setChecked(checked);
  const bool enabled = parentEnabled_ && item_->isEnabled();
  action_->setEnabled(enabled);
  action_->setVisible(!item_->isHidden());
  if (submenu_) submenu_->setParentEnabled(enabled);
  if (!item_->submenuPtr()) action_->setShortcuts(shortcutsFor(*item_));
}

MenuBinding::MenuBinding(std::shared_ptr<fb::ui::Menu> menu, QMenu* qmenu)
    : menu_(std::move(menu)), qmenu_(qmenu) {
  qmenu_->setObjectName(qs(menu_->name()));
  listener_ = ModelListener(*menu_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::items) rebuild();
    if (property == fb::ui::Property::title && qmenu_) qmenu_->setTitle(qs(menu_->title()));
  });
  qmenu_->setTitle(qs(menu_->title()));
  rebuild();
}

MenuBinding::~MenuBinding() {
  listener_.reset();
  // The item bindings refer to the QMenu and take their actions out of it, so they go before it
  // does.
  items_.clear();
  if (qmenu_) qmenu_->deleteLater();
}

void MenuBinding::rebuild() {
  // The old actions leave the menu at once, or they would stand beside the new ones while their
  // bindings wait in retired_. A rebuild can be set off from within an old action's own triggered
  // signal.
  for (auto& item : items_) item->detach();
  retired_.add(std::move(items_));
  if (!qmenu_) return;
  for (const auto& item : menu_->items()) {
    items_.push_back(std::make_unique<MenuItemBinding>(item, *qmenu_, false));
    // A new binding starts with its parent taken as enabled, so a rebuild inside a disabled menu
    // must hand the state on again.
    items_.back()->setParentEnabled(parentEnabled_);
  }
}

void MenuBinding::setParentEnabled(bool enabled) {
  parentEnabled_ = enabled;
  for (auto& item : items_) item->setParentEnabled(enabled);
}

MenuBarBinding::MenuBarBinding(fb::ui::Menu& mainMenu, QMenuBar& bar) : main_(mainMenu), bar_(bar) {
  listener_ = ModelListener(main_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::items) rebuild();
  });
  rebuild();
}

MenuBarBinding::~MenuBarBinding() {
  listener_.reset();
  items_.clear();
}

void MenuBarBinding::rebuild() {
  for (auto& item : items_) item->detach();
  retired_.add(std::move(items_));
  // Nothing encloses the bar's items, so they keep the default of an enabled parent.
  for (const auto& item : main_.items())
    items_.push_back(std::make_unique<MenuItemBinding>(item, bar_, true));
}

}  // namespace fbdesk
