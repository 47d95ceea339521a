#pragma once
// The menu bar as the ui model has it: the main menu's items become the bar's menus, titled by
// their submenus; every item an action with the model's title, check mark, enabled state and
// key equivalent (Ctrl with the key), sending the user's choice back through the item's
// activate(). Menus are rebuilt whenever their model's items change.

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <vector>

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

 private:
  void sync();
  void attachSubmenu();
  std::shared_ptr<fb::ui::MenuItem> item_;
  QWidget& into_;
  bool inBar_;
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

 private:
  void rebuild();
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

// Ctrl with the model's key equivalent ("q" → Ctrl+Q); none for an empty one.
QKeySequence shortcutFor(const std::string& keyEquivalent);

}  // namespace fbdesk
