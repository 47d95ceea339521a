// The widgets mirror their model objects and send the user's actions back through the model's
// entry points: menus (titles, check marks, key equivalents, rebuilt from inside their own
// items' actions), toolbar items, the format list, the text field, tables and drawn views.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QToolBar>

#include "QtTestApplication.h"
#include "frontends/desktop/ControlBindings.h"
#include "frontends/desktop/MenuBinding.h"
#include "frontends/desktop/TableWidget.h"
#include "frontends/desktop/ToolbarBinding.h"
#include "frontends/desktop/ViewWidget.h"
#include "platform/graphics/GraphicsContext.h"

using fb::ui::Menu;
using fb::ui::MenuItem;

namespace {

const bool kQtApplication = fbtest::useQtApplication(true);

QAction* actionTitled(const QList<QAction*>& actions, const std::string& title) {
  for (QAction* a : actions)
    if (QString(a->text()).remove('&').toStdString() == title) return a;
  return nullptr;
}

}  // namespace

TEST(MenuBinding, TheBarShowsTheModelsMenusAndFollowsTheirChanges) {
  Menu main("Main");
  auto file = std::make_shared<Menu>("File");
  int saves = 0;
  MenuItem& save = file->addItemWithTitle(
      "Save", [&](fb::ui::Object*) { ++saves; }, "s");
  save.setState(fb::ui::kOnState);
  file->addItem(MenuItem::separatorItem());
  MenuItem& quit = file->addItemWithTitle("Quit", nullptr, "q");
  main.addItemWithTitle("File item", nullptr).setSubmenu(file);

  QMenuBar bar;
  fbdesk::MenuBarBinding binding(main, bar);
  ASSERT_EQ(bar.actions().size(), 1);
  QAction* fileAction = bar.actions()[0];
  EXPECT_EQ(fileAction->text(), "&File")
      << "the bar shows the submenu's title, with the first letter no sibling uses as mnemonic";
  QMenu* fileMenu = fileAction->menu();
  ASSERT_NE(fileMenu, nullptr);
  ASSERT_EQ(fileMenu->actions().size(), 3);
  QAction* saveAction = fileMenu->actions()[0];
  EXPECT_TRUE(fileMenu->actions()[1]->isSeparator());
  EXPECT_EQ(saveAction->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_TRUE(saveAction->isCheckable() && saveAction->isChecked());
  EXPECT_FALSE(fileMenu->actions()[2]->isCheckable()) << "no check box without a check mark";

  saveAction->trigger();
  EXPECT_EQ(saves, 1);
  file->setTitle("Datei");
  save.setTitle("Sichern");
  save.setState(fb::ui::kOffState);
  quit.setEnabled(false);
  EXPECT_EQ(fileAction->text(), "&Datei");
  EXPECT_EQ(saveAction->text(), "&Sichern");
  EXPECT_FALSE(saveAction->isChecked());
  EXPECT_FALSE(fileMenu->actions()[2]->isEnabled());
  // The model refuses a disabled item's choice, whatever the widget does.
  save.setEnabled(false);
  saveAction->setEnabled(true);
  saveAction->trigger();
  EXPECT_EQ(saves, 1);
}

// Choosing a language rebuilds the menu that holds the chosen item, from inside its action.
TEST(MenuBinding, AnItemMayRebuildItsOwnMenu) {
  Menu main("Main");
  auto options = std::make_shared<Menu>("Options");
  std::function<void()> build = [&] {
    options->removeAllItems();
    for (const char* name : {"English", "Deutsch"}) {
      options->addItemWithTitle(name, [&, name](fb::ui::Object*) {
        build();
        options->itemWithTitle(name)->setState(fb::ui::kOnState);
      });
    }
  };
  build();
  main.addItemWithTitle("Options", nullptr).setSubmenu(options);
  QMenuBar bar;
  fbdesk::MenuBarBinding binding(main, bar);
  QMenu* menu = bar.actions()[0]->menu();
  for (int round = 0; round < 3; ++round) {
    QAction* deutsch = actionTitled(menu->actions(), "Deutsch");
    ASSERT_NE(deutsch, nullptr);
    deutsch->trigger();
    ASSERT_EQ(menu->actions().size(), 2) << "the old actions are gone at once";
    EXPECT_TRUE(actionTitled(menu->actions(), "Deutsch")->isChecked());
    EXPECT_FALSE(actionTitled(menu->actions(), "English")->isChecked());
    QCoreApplication::processEvents();
  }
}

TEST(MenuBinding, KeyEquivalentsBecomeControlShortcuts) {
  EXPECT_EQ(fbdesk::shortcutFor("q"), QKeySequence("Ctrl+Q"));
  EXPECT_EQ(fbdesk::shortcutFor("M"), QKeySequence("Ctrl+M"));
  EXPECT_TRUE(fbdesk::shortcutFor("").isEmpty());
}

TEST(ToolbarBinding, ButtonsAndControlsFollowTheirItems) {
  fb::ui::Toolbar toolbar("Bar");
  int presses = 0;
  auto scan = std::make_shared<fb::ui::ToolbarItem>("Scan");
  scan->setName("scanItem");
  scan->setLabel("Scan");
  scan->setToolTip("Scan every page");
  scan->setAction([&](fb::ui::Object*) { ++presses; });
  toolbar.addItem(scan);
  toolbar.addItem(std::make_shared<fb::ui::ToolbarItem>(fb::ui::kToolbarSeparatorItemIdentifier));
  fb::ui::ComboBox combo;
  combo.addItemsWithObjectValues({"BMP", "JPEG", "PDF"});
  int chosen = -1;
  combo.setAction([&](fb::ui::Object*) { chosen = combo.indexOfSelectedItem(); });
  auto format = std::make_shared<fb::ui::ToolbarItem>("Format");
  format->setLabel("File Format");
  format->setView(&combo);
  toolbar.addItem(format);

  QToolBar bar;
  fbdesk::ToolbarBinding binding(toolbar, bar);
  bar.show();
  QToolButton* button = binding.buttonFor("Scan");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Scan");
  EXPECT_EQ(button->toolTip(), "Scan every page");
  EXPECT_EQ(button->objectName(), "scanItem");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  scan->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  scan->setLabel("Scannen");
  EXPECT_EQ(button->text(), "Scannen");
  EXPECT_EQ(binding.buttonFor("Format"), nullptr) << "a control item has no button";

  auto* box = bar.findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 3);
  emit box->activated(2);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(combo.indexOfSelectedItem(), 2);
  combo.selectItemAtIndex(1);
  EXPECT_EQ(box->currentIndex(), 1);
  combo.setEnabled(false);
  EXPECT_FALSE(box->isEnabled());
  combo.removeItemAtIndex(2);
  EXPECT_EQ(box->count(), 2);

  // An item taken out of the toolbar leaves it.
  toolbar.removeItemAtIndex(0);
  EXPECT_EQ(binding.buttonFor("Scan"), nullptr);
  QCoreApplication::processEvents();
}

TEST(ControlBindings, TheFieldSendsTypingAndShowsTheModelsText) {
  fb::ui::TextField model;
  model.setStringValue("/home/u/Documents/Image");
  QWidget parent;
  fbdesk::TextFieldWidget field(model, &parent);
  EXPECT_EQ(field.text(), "/home/u/Documents/Image");
  field.clear();
  QTest::keyClicks(&field, "/srv/x");
  EXPECT_EQ(model.stringValue(), "/srv/x");
  model.setStringValue("/srv/Chosen/x");
  EXPECT_EQ(field.text(), "/srv/Chosen/x");
  model.setEnabled(false);
  EXPECT_FALSE(field.isEnabled());
  model.setEnabled(true);
  model.setEditable(false);
  EXPECT_TRUE(field.isReadOnly());
}

namespace {

class Rows final : public fb::ui::TableViewDataSource, public fb::ui::TableViewDelegate {
 public:
  std::vector<std::string> names{"Alpha", "Beta", "Gamma"};
  std::vector<int> selections;
  int numberOfRowsInTableView(fb::ui::TableView&) override {
    return static_cast<int>(names.size());
  }
  std::any objectValueForTableColumn(fb::ui::TableView&, fb::ui::TableColumn*, int row) override {
    return names[row];
  }
  void tableViewSelectionDidChange(fb::ui::TableView& t) override {
    selections.push_back(t.selectedRow());
  }
};

}  // namespace

TEST(TableWidget, ClicksAndArrowsSelectThroughTheModel) {
  fb::ui::TableView table;
  Rows rows;
  table.setDataSource(&rows);
  table.setDelegate(&rows);
  table.addTableColumn("Marker").setWidth(8);
  table.addTableColumn("Name").setWidth(200);
  table.setRowHeight(20);
  fbdesk::TableWidget widget(table);
  widget.resize(240, 100);
  widget.show();
  EXPECT_EQ(widget.minimumHeight(), 60);
  EXPECT_EQ(table.tableColumns()[1]->width(), 232) << "the last column fills the width";
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(50, 45));
  EXPECT_EQ(table.selectedRow(), 2);
  QTest::keyClick(&widget, Qt::Key_Up);
  EXPECT_EQ(table.selectedRow(), 1);
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(50, 90));  // below the rows
  EXPECT_EQ(table.selectedRow(), 1);
  EXPECT_EQ(rows.selections, (std::vector<int>{2, 1}));
  table.setEnabled(false);
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(50, 5));
  EXPECT_EQ(table.selectedRow(), 1) << "a disabled table takes no click";

  // Rows are drawn by their cells: the selected row on the highlight, the others on white.
  QImage image = widget.grab().toImage();
  EXPECT_EQ(image.pixelColor(230, 30),
            widget.palette().color(QPalette::Inactive, QPalette::Highlight));
  EXPECT_EQ(image.pixelColor(230, 5), widget.palette().color(QPalette::Base));
  rows.names.push_back("Delta");
  table.reloadData();
  EXPECT_EQ(widget.minimumHeight(), 80);
}

namespace {

class Square final : public fb::ui::View {
 public:
  int draws = 0;
  void drawRect(fb::graphics::GraphicsContext& context, const fb::graphics::Rect&) override {
    ++draws;
    context.fillRect(bounds(), fb::graphics::Color{0, 0, 1, 1});
    // A red square at the view's origin: the bottom-left corner, y growing upwards.
    context.fillRect(fb::graphics::Rect(0, 0, 10, 10), fb::graphics::Color{1, 0, 0, 1});
  }
  bool isOpaque() const override { return true; }
};

}  // namespace

TEST(ViewWidget, DrawsTheViewFollowsItsFrameAndClearsTheRedrawRequest) {
  Square view;
  view.setFrame(fb::graphics::Rect(216, 0, 60, 40));
  fbdesk::ViewWidget widget(view);
  EXPECT_EQ(widget.size(), QSize(60, 40));
  view.setNeedsDisplay(true);
  QImage image = widget.grab().toImage();
  EXPECT_GE(view.draws, 1);
  EXPECT_FALSE(view.needsDisplay()) << "drawing answers the request";
  EXPECT_EQ(image.pixelColor(5, 35), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
  view.setFrameSize({100, 80});
  EXPECT_EQ(widget.size(), QSize(100, 80));
}

TEST(ViewWidget, FrameRectanglesMapToTheWidget) {
  struct Case {
    const char* name;
    fb::graphics::Rect frame;
    bool flipped;
    fb::graphics::Rect rect;
    QRect expected;
  } cases[] = {
      {"top-left corner of a y-up view",
       {216, 0, 2495, 3518},
       false,
       {216, 3518, 1, 1},
       QRect(0, -1, 1, 1)},
      {"bottom-left of a y-up view", {0, 0, 100, 50}, false, {0, 0, 10, 10}, QRect(0, 40, 10, 10)},
      {"flipped view", {10, 20, 100, 50}, true, {10, 20, 10, 10}, QRect(0, 0, 10, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fbdesk::widgetRectForFrameRect(c.frame, c.flipped, c.rect), c.expected);
  }
}
