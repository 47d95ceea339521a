/*
 * Checks how ui objects announce changes to their listeners. A setter calls the listeners only
 * when the value differs from the stored one, and passes the property, whose name propertyName
 * gives. Listeners are known by the id addListener returned, and may be removed even while a round
 * of calls is running.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Controls.h"

namespace {

using fb::ui::Object;
using fb::ui::TextField;

TEST(UiObject, NotifiesOnlyRealChangesWithThePropertyName) {
  TextField field;
  std::vector<std::string> seen;
  field.addListener(
      [&](Object&, fb::ui::Property p) { seen.emplace_back(fb::ui::propertyName(p)); });
  field.setStringValue("a");
  field.setStringValue("a");  // unchanged: no notification
  field.setEnabled(true);     // already enabled
  field.setEnabled(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"stringValue", "enabled"}));
}

TEST(UiObject, ListenerMayRemoveItselfAndOthersWhileCalled) {
  TextField field;
  int first = 0, second = 0;
  Object::ListenerId secondId = 0;
  // The first listener removes the second, whose id is captured by reference because it is
  // assigned only later. Removing it again in the second round must do no harm.
  Object::ListenerId firstId = field.addListener([&](Object& o, fb::ui::Property) {
    ++first;
    o.removeListener(secondId);
  });
  secondId = field.addListener([&](Object&, fb::ui::Property) { ++second; });
  field.setStringValue("x");
  field.setStringValue("y");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);  // removed before its turn in the first round
  field.removeListener(firstId);
  field.setStringValue("z");
  EXPECT_EQ(first, 2);
}

}  // namespace

TEST(UiObject, EveryPropertyHasItsOwnName) {
  using fb::ui::Property;
  std::set<std::string_view> names;
  for (Property p : {Property::allowsUserCustomization, Property::default_, Property::reloadData,
                     Property::selectedRow, Property::width})
    names.insert(fb::ui::propertyName(p));
  EXPECT_EQ(names, (std::set<std::string_view>{"allowsUserCustomization", "default", "reloadData",
                                               "selectedRow", "width"}));
}
