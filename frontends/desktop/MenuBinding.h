#pragma once
// The menu bar as the ui model has it: the main menu's items become the bar's menus, titled by
// their submenus; every item an action with the model's title and mnemonic, check mark,
// enabled state and shortcut (MenuKeys.h), sending the user's choice back through the item's
// activate(). An item inside a disabled menu is disabled too, so that its shortcut does
// nothing. Menus are rebuilt whenever their model's items change.

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <vector>

#include "frontends/desktop/MenuKeys.h"
#include "frontends/desktop/ModelListener.h"
#include "frontends/desktop/Retired.h"
#include "platform/ui/Menu.h"

namespace fbdesk {

class MenuBinding;

// One item: an action in a Qt menu or the bar. An item with a submenu is that submenu's own
// action, titled in the bar by the submenu's title and in a menu by the item's title.
class MenuItemBinding {
 public:
  MenuItemBinding(std::shared_ptr<fb::ui::MenuItem> item, QWidget& into, bool inBar);
  ~MenuItemBinding();
  QAction* action() const { return action_; }
  // Takes the action out of its menu; the binding itself may live on a little.
  void detach();
  // Whether the menus holding the item are enabled.
  void setParentEnabled(bool enabled);

 private:
  void sync();
  void attachSubmenu();
  std::shared_ptr<fb::ui::MenuItem> item_;
  QWidget& into_;
  bool inBar_;
  bool parentEnabled_ = true;
  QPointer<QAction> action_;
  std::unique_ptr<MenuBinding> submenu_;
  ModelListener listener_;
  ModelListener submenuTitle_;
};

// One menu: a QMenu whose actions follow the model's items.
class MenuBinding {
 public:
  MenuBinding(std::shared_ptr<fb::ui::Menu> menu, QMenu* qmenu);
  ~MenuBinding();
  QMenu* qmenu() const { return qmenu_; }
  void setParentEnabled(bool enabled);

 private:
  void rebuild();
  bool parentEnabled_ = true;
  std::shared_ptr<fb::ui::Menu> menu_;
  QPointer<QMenu> qmenu_;
  std::vector<std::unique_ptr<MenuItemBinding>> items_;
  Retired<MenuItemBinding> retired_;
  ModelListener listener_;
};

// The bar: one menu per item of the main menu.
class MenuBarBinding {
 public:
  MenuBarBinding(fb::ui::Menu& mainMenu, QMenuBar& bar);
  ~MenuBarBinding();

 private:
  void rebuild();
  fb::ui::Menu& main_;
  QMenuBar& bar_;
  std::vector<std::unique_ptr<MenuItemBinding>> items_;
  Retired<MenuItemBinding> retired_;
  ModelListener listener_;
};

}  // namespace fbdesk
