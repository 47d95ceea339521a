/*
 * Checks the combo box and the text field of the ui model without a real screen. Methods starting
 * with "user" play the part of a person and respect the enabled and editable flags, while the
 * plain setters stand for program code. The tests follow the selected index and shown text through
 * removals, and the order in which editing hooks and actions run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Controls.h"

namespace {

using namespace fb::ui;

// Gives eight items, so the valid indexes are 0 to 7.
void fill(ComboBox& box) {
  for (const char* f : {"BMP", "JPEG", "GIF", "PDF", "MPDF", "TIFF", "MTIFF", "PNG"}) {
    box.addItemWithObjectValue(f);
  }
}

// With item 5 (TIFF) selected, removing item 2 shifts TIFF down to index 4. The shown text is read
// before the removal and must be the same after it, even when the selected item itself goes.
TEST(UiComboBox, SelectionFollowsRemovals) {
  struct Case {
    int selected;
    int removed;
    int selectedAfter;
  };
  const Case cases[] = {
      {7, 7, -1},  // the selected item goes: nothing selected
      {5, 2, 4},   // an item before it: the selection moves with its item
      {2, 5, 2},   // an item after it: unchanged
      {3, 9, 3},   // out of range: nothing happens
  };
  for (const Case& c : cases) {
    ComboBox box;
    fill(box);
    box.selectItemAtIndex(c.selected);
    std::string shown = box.stringValue();
    box.removeItemAtIndex(c.removed);
    EXPECT_EQ(box.indexOfSelectedItem(), c.selectedAfter) << c.selected << " " << c.removed;
    EXPECT_EQ(box.stringValue(), shown);  // the shown text stays
  }
}

TEST(UiComboBox, SelectingOutOfRangeLeavesNothingSelected) {
  ComboBox box;
  fill(box);
  box.selectItemAtIndex(3);
  EXPECT_EQ(box.stringValue(), "PDF");
  // One past the last item: the earlier selection of 3 is cleared, not kept.
  box.selectItemAtIndex(8);
  EXPECT_EQ(box.indexOfSelectedItem(), -1);
}

// The action reads the index from its sender, so seeing 6 proves the selection was made first. The
// missing item and the disabled box send nothing and leave 6 selected.
TEST(UiComboBox, UserSelectSendsTheActionAfterSelecting) {
  ComboBox box;
  fill(box);
  std::vector<int> seen;
  box.setAction(
      [&](Object* s) { seen.push_back(static_cast<ComboBox*>(s)->indexOfSelectedItem()); });
  box.userSelect(6);
  box.userSelect(12);  // no such item
  box.setEnabled(false);
  box.userSelect(1);
  EXPECT_EQ(seen, std::vector<int>{6});
  EXPECT_EQ(box.indexOfSelectedItem(), 6);
}

// Logs each editing hook in call order; allowEnd is the answer given when the field asks whether
// editing may end.
class RecordingField : public TextField {
 public:
  void textDidChange() override { events.push_back("change:" + stringValue()); }
  bool textShouldEndEditing() override {
    events.push_back("should");
    return allowEnd;
  }
  void textDidEndEditing() override { events.push_back("end"); }
  std::vector<std::string> events;
  bool allowEnd = true;
};

TEST(UiTextField, TypingAndEndingEditingGoThroughTheHooks) {
  RecordingField field;
  int actions = 0;
  field.setAction([&](Object*) { ++actions; });
  field.userType("/a/Scan");
  field.userType("/a/Scan");  // same text: no change
  EXPECT_TRUE(field.userEndEditing());
  // When the hook refuses, neither the end hook nor the action runs: the log gains only "should"
  // and the action count stays at 1.
  field.allowEnd = false;
  EXPECT_FALSE(field.userEndEditing());
  EXPECT_EQ(field.events, (std::vector<std::string>{"change:/a/Scan", "should", "end", "should"}));
  EXPECT_EQ(actions, 1);
}

TEST(UiTextField, DisabledOrReadOnlyFieldIgnoresTheUser) {
  for (bool disable : {true, false}) {
    RecordingField field;
    // Text set by the program is stored without calling textDidChange, which is why the event list
    // is still expected to be empty at the end.
    field.setStringValue("keep");
    if (disable) {
      field.setEnabled(false);
    } else {
      field.setEditable(false);
    }
    field.userType("other");
    EXPECT_FALSE(field.userEndEditing());
    EXPECT_EQ(field.stringValue(), "keep");
    EXPECT_TRUE(field.events.empty());
  }
}

TEST(UiTextField, VisibleIsTheOppositeOfHidden) {
  TextField field;
  field.setVisible(false);
  EXPECT_TRUE(field.isHidden());
  field.setVisible(true);
  EXPECT_FALSE(field.isHidden());
}

}  // namespace
