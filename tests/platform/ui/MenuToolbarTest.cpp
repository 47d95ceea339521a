/*
 * Checks the menu and toolbar models: adding, inserting, finding and removing items, and running
 * their actions. Both containers hold items through shared pointers, so an item taken out lives on
 * for as long as someone else holds it. Indexes outside the range are tolerated: lookups give null
 * or -1 and removals do nothing. Actions receive the item itself as sender and run only while it
 * is enabled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"

namespace {

using namespace fb::ui;

TEST(UiMenu, AddInsertRemoveAndFindByTitle) {
  Menu menu("File");
  menu.addItemWithTitle("Save", nullptr, "s");
  menu.addItem(MenuItem::separatorItem());
  menu.addItemWithTitle("Quit", nullptr, "q");
  // Index 2 lies between the separator and "Quit", so "Quit" moves from 2 to 3.
  menu.insertItemWithTitle("Scan", nullptr, "", 2);
  ASSERT_EQ(menu.numberOfItems(), 4);
  EXPECT_EQ(menu.itemAtIndex(2)->title(), "Scan");
  EXPECT_EQ(menu.indexOfItemWithTitle("Quit"), 3);
  EXPECT_EQ(menu.itemWithTitle("Missing"), nullptr);
  EXPECT_EQ(menu.itemAtIndex(4), nullptr);
  EXPECT_EQ(menu.itemAtIndex(-1), nullptr);

  // Items move down after a removal, so removing index 0 twice takes "Save" and then the
  // separator, leaving "Scan" first.
  menu.removeItemAtIndex(0);
  menu.removeItemAtIndex(0);
  EXPECT_EQ(menu.itemAtIndex(0)->title(), "Scan");
  menu.removeItemAtIndex(7);  // out of range: ignored
  EXPECT_EQ(menu.numberOfItems(), 2);
  menu.removeAllItems();
  EXPECT_EQ(menu.numberOfItems(), 0);
}

// Adding an item to a second menu takes it out of the first, and removing it clears its menu
// pointer.
TEST(UiMenu, AnItemBelongsToOneMenuAndSurvivesItsRemoval) {
  Menu a, b;
  MenuItem& item = a.addItemWithTitle("Save", nullptr);
  // This extra owner keeps the object alive after b lets go of it. Without it, the plain reference
  // item could dangle in the checks that follow the removal.
  std::shared_ptr<MenuItem> shared = a.items()[0];
  b.addItem(shared);
  EXPECT_EQ(a.numberOfItems(), 0);
  EXPECT_EQ(b.numberOfItems(), 1);
  EXPECT_EQ(item.menu(), &b);
  b.removeItem(&item);
  EXPECT_EQ(item.menu(), nullptr);
  item.setTitle("still here");  // the outlet's object is alive
  EXPECT_EQ(shared->title(), "still here");
}

TEST(UiMenu, ActivateRunsTheActionOnlyWhenEnabled) {
  Menu menu;
  Object* sender = nullptr;
  int runs = 0;
  MenuItem& item = menu.addItemWithTitle("Scan", [&](Object* s) {
    sender = s;
    ++runs;
  });
  item.activate();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sender, &item);
  item.setEnabled(false);
  item.activate();
  EXPECT_EQ(runs, 1);
  // A separator never runs its action, even with one set and the item explicitly enabled, so runs
  // stays at 1.
  auto separator = MenuItem::separatorItem();
  separator->setAction([&](Object*) { ++runs; });
  separator->setEnabled(true);
  separator->activate();
  EXPECT_EQ(runs, 1);
}

TEST(UiMenu, SubmenuCheckStateAndRepresentedObject) {
  Menu options;
  MenuItem& language = options.addItemWithTitle("Language", nullptr);
  auto submenu = std::make_shared<Menu>("Language");
  MenuItem& english = submenu->addItemWithTitle("English", nullptr);
  // Stored as a std::string on purpose: any_cast below needs exactly that type and would throw for
  // a character pointer.
  english.setRepresentedObject(std::string("English"));
  language.setSubmenu(submenu);
  english.setState(kOnState);
  ASSERT_TRUE(language.hasSubmenu());
  EXPECT_EQ(language.submenu()->itemWithTitle("English")->state(), kOnState);
  EXPECT_EQ(std::any_cast<std::string>(english.representedObject()), "English");
}

// Removing B moves C from index 2 to 1. The indexes 5 and -1 are then out of range and change
// nothing.
TEST(UiToolbar, RemoveAtIndexKeepsOrderAndIgnoresBadIndexes) {
  Toolbar bar("main");
  for (const char* id : {"A", "B", "C"}) bar.addItem(std::make_shared<ToolbarItem>(id));
  // Taken before the removal, so the item can be relabelled while outside the toolbar and put back
  // afterwards.
  std::shared_ptr<ToolbarItem> b = bar.items()[1];
  bar.removeItemAtIndex(1);
  bar.removeItemAtIndex(5);
  bar.removeItemAtIndex(-1);
  ASSERT_EQ(bar.count(), 2);
  EXPECT_EQ(bar.items()[1]->itemIdentifier(), "C");
  EXPECT_EQ(bar.indexOfItemWithIdentifier("B"), -1);
  EXPECT_EQ(bar.indexOfItemWithIdentifier("C"), 1);
  b->setLabel("kept");  // an outlet may hold a removed item
  EXPECT_EQ(b->label(), "kept");
  bar.insertItem(b, 0);
  EXPECT_EQ(bar.items()[0]->itemIdentifier(), "B");
}

TEST(UiToolbar, PressRunsTheActionOnlyWhenEnabled) {
  ToolbarItem item("Scan");
  int runs = 0;
  item.setAction([&](Object* s) {
    EXPECT_EQ(s, &item);
    ++runs;
  });
  item.press();
  item.setEnabled(false);
  item.press();
  EXPECT_EQ(runs, 1);
}

}  // namespace
