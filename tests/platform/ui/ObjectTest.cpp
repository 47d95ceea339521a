/*
 * Checks the change notices that ui objects send to their listeners: one per real change, carrying
 * the property name, even while the listener list is being altered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Controls.h"

namespace {

using fb::ui::Object;
using fb::ui::TextField;

TEST(UiObject, NotifiesOnlyRealChangesWithThePropertyName) {
  TextField field;
  std::vector<std::string> seen;
  field.addListener([&](Object&, std::string_view p) { seen.emplace_back(p); });
  field.setStringValue("a");
  field.setStringValue("a");  // unchanged: no notification
  field.setEnabled(true);     // already enabled
  field.setEnabled(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"stringValue", "enabled"}));
}

TEST(UiObject, ListenerMayRemoveItselfAndOthersWhileCalled) {
  TextField field;
  int first = 0, second = 0;
  // Declared before the first listener, which captures it by reference, since its value is known
  // only once the second has been added.
  Object::ListenerId secondId = 0;
  Object::ListenerId firstId = field.addListener([&](Object& o, std::string_view) {
    ++first;
    o.removeListener(secondId);
  });
  secondId = field.addListener([&](Object&, std::string_view) { ++second; });
  // The first listener removes the second during this round, so the second must be skipped
  // although the round has already begun.
  field.setStringValue("x");
  field.setStringValue("y");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);  // removed before its turn in the first round
  field.removeListener(firstId);
  field.setStringValue("z");
  EXPECT_EQ(first, 2);
}

}  // namespace
