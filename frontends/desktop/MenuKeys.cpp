/*
 * Works out the keyboard access of a menu item from the model, without keeping any state beyond a
 * constant table. A mnemonic is taken from the model or derived from the shown title, and then
 * marked in the text for Qt. Shortcuts are looked up by the item's name first, and only names
 * outside the table use the model's key equivalent.
 */
#include "frontends/desktop/MenuKeys.h"

#include <map>

namespace fbdesk {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// The title the item shows (an item of the bar shows its menu's).
QString shownTitle(const fb::ui::MenuItem& item, bool inBar) {
  if (inBar && item.submenu() && !item.submenu()->title().empty())
    return qs(item.submenu()->title());
  return qs(item.title());
}

// In the bar the submenu's mnemonic wins; if it is empty, the item's own is used, which may be
// empty too.
QString givenMnemonic(const fb::ui::MenuItem& item, bool inBar) {
  if (inBar && item.submenu() && !item.submenu()->mnemonic().empty())
    return qs(item.submenu()->mnemonic());
  return qs(item.mnemonic());
}

struct Keys {
  QKeySequence::StandardKey standard;
  QKeySequence fallback;
};

// The program's commands by their menu item's name. Quit belongs to File > Quit; the
// application menu's Quit shows none, as two actions on one key would cancel each other.
const std::map<std::string, Keys>& commandKeys() {
  // An entry with neither a standard key nor a fallback still matters: the name is found, so the
  // item gets no shortcut even if the model gives it a key equivalent.
  static const std::map<std::string, Keys> keys = {
      {"fileScan", {QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_Return)}},
      {"fileSetup", {QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)}},
      {"fileSave", {QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {"viewSaveToggle", {QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {"fileChooseFolder", {QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {"fileQuit", {QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)}},
      {"viewFitPage", {QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_9)}},
      {"viewActualPage", {QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_0)}},
      {"systemQuitZFB", {QKeySequence::UnknownKey, QKeySequence()}},
  };
  return keys;
}

}  // namespace

QString titleWithMnemonic(const QString& title, const QString& mnemonic) {
  QString escaped = title;
  escaped.replace('&', QStringLiteral("&&"));
  if (mnemonic.isEmpty()) return escaped;
  // Search the title itself: the escaped one has doubled '&'s.
  const qsizetype at = title.indexOf(mnemonic, 0, Qt::CaseInsensitive);
  if (at < 0) return escaped + QStringLiteral(" (&") + mnemonic.toUpper() + ')';
  // Each '&' before the match takes two characters in the escaped text, so the position shifts by
  // their number. For "A&B" with "B" the match is at 2, the insertion at 3, and "A&&&B" shows as
  // A&B with the B underlined.
  const qsizetype ampersandsBefore = title.left(at).count('&');
  escaped.insert(at + ampersandsBefore, '&');
  return escaped;
}

QString mnemonicFor(const fb::ui::MenuItem& item, bool inBar) {
  QString given = givenMnemonic(item, inBar);
  // An item outside any menu has no siblings to compare with, so its mnemonic stays empty if none
  // is given.
  if (!given.isEmpty() || !item.menu()) return given;
  // Collects the siblings' given mnemonics in upper case, so the comparison ignores case. With "F"
  // taken, the title "Feed" yields "E"; if no letter is free, the result is empty.
  QString taken;
  for (const auto& sibling : item.menu()->items())
    if (sibling.get() != &item && !sibling->isSeparatorItem())
      taken += givenMnemonic(*sibling, inBar).toUpper();
  for (QChar c : shownTitle(item, inBar))
    if (c.isLetter() && !taken.contains(c.toUpper())) return QString(c.toUpper());
  return {};
}

QList<QKeySequence> shortcutsFor(const fb::ui::MenuItem& item) {
  auto it = commandKeys().find(item.name());
  if (it == commandKeys().end()) {
    QKeySequence key = shortcutFor(item.keyEquivalent());
    return key.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{key};
  }
  const Keys& keys = it->second;
  if (keys.standard != QKeySequence::UnknownKey) {
    QList<QKeySequence> standard = QKeySequence::keyBindings(keys.standard);
    // A platform may bind no key to a standard command; the fixed key below then applies.
    if (!standard.isEmpty()) return standard;
  }
  return keys.fallback.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{keys.fallback};
}

QKeySequence shortcutFor(const std::string& key) {
  if (key.empty()) return {};
  return QKeySequence(QStringLiteral("Ctrl+") + qs(key).toUpper());
}

}  // namespace fbdesk
