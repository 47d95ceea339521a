#pragma once
// What the keyboard reaches a menu item by: its mnemonic, shown underlined in the title, and
// its shortcut. The language tables give each menu and item its mnemonic letter; an item
// without one (the application menu, titled by the brand) takes the first letter of its title
// that no sibling uses. The commands a person repeats have shortcuts: the desktop's standard
// key where it has one, otherwise a fixed one.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <string>

#include "platform/ui/Menu.h"

namespace fbdesk {

// `title` with `mnemonic` marked for Qt: an '&' before the mnemonic's first occurrence (any
// case), or " (&X)" after a title that does not contain it (the custom of scripts without
// those letters). A literal '&' of the title is kept as one.
QString titleWithMnemonic(const QString& title, const QString& mnemonic);

// The mnemonic of an item, or of the menu an item of the menu bar holds: the model's, else the
// first letter of its title that no sibling in the same menu has.
QString mnemonicFor(const fb::ui::MenuItem& item, bool inBar);

// The shortcuts of a menu item, the first one shown in the menu: by the item's name for the
// program's commands, else Ctrl with the model's key equivalent; none for an empty one.
QList<QKeySequence> shortcutsFor(const fb::ui::MenuItem& item);

// Ctrl with a key equivalent ("q": Ctrl+Q); none for an empty one.
QKeySequence shortcutFor(const std::string& keyEquivalent);

}  // namespace fbdesk
