#pragma once
// The window's toolbar as the model has it: a button with icon and label under it for each
// command item, the item's control (format list, save-folder field) with its label under it for
// an item that holds one, separators and spaces. A click goes to the item's press(); labels,
// tooltips, images and the enabled state follow the model. The toolbar is rebuilt when its
// items change (editions 2 and 3 take one out at start-up).

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <vector>

#include "frontends/desktop/ModelListener.h"
#include "frontends/desktop/Retired.h"
#include "platform/ui/Toolbar.h"

class QLabel;

namespace fbdesk {

class ToolbarItemBinding {
 public:
  ToolbarItemBinding(std::shared_ptr<fb::ui::ToolbarItem> item, QToolBar& bar);
  ~ToolbarItemBinding();
  void detach();
  // The button of a command item; null for other items.
  QToolButton* button() const { return button_; }

 private:
  void sync();
  std::shared_ptr<fb::ui::ToolbarItem> item_;
  QToolBar& bar_;
  QPointer<QAction> action_;
  QPointer<QToolButton> button_;
  QPointer<QLabel> label_;
  QPointer<QWidget> holder_;
  std::string iconPath_;
  ModelListener listener_;
};

class ToolbarBinding {
 public:
  ToolbarBinding(fb::ui::Toolbar& toolbar, QToolBar& bar);
  ~ToolbarBinding();
  // The button of the item with that identifier (tests click it); null when there is none.
  QToolButton* buttonFor(const std::string& identifier) const;

 private:
  void rebuild();
  fb::ui::Toolbar& toolbar_;
  QToolBar& bar_;
  std::vector<std::unique_ptr<ToolbarItemBinding>> items_;
  std::vector<std::string> identifiers_;
  Retired<ToolbarItemBinding> retired_;
  ModelListener listener_;
};

}  // namespace fbdesk
