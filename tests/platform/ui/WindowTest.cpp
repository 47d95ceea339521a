/*
 * Checks that closing a window calls its delegate while the window is still visible, and that
 * centring keeps the content size and the frame within the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace {

using namespace fb::ui;

struct Closing : WindowDelegate {
  std::vector<bool> visibleWhenCalled;
  void windowWillClose(Window& w) override { visibleWhenCalled.push_back(w.isVisible()); }
};

TEST(UiWindow, CloseTellsTheDelegateFirstThenHides) {
  Window window;
  Closing delegate;
  window.setDelegate(&delegate);
  window.makeKeyAndOrderFront();
  EXPECT_TRUE(window.isKeyWindow());
  window.performClose();
  EXPECT_EQ(delegate.visibleWhenCalled, std::vector<bool>{true});
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.isKeyWindow());
}

TEST(UiWindow, CenterKeepsTheSizeAndStaysOnScreen) {
  Window::setScreenSize({1440, 900});
  Window window;
  window.setContentSize({1024, 678});
  window.center();
  EXPECT_EQ(window.contentSize(), (Size{1024, 678}));
  // (1440 - 1024) / 2 = 208.
  EXPECT_DOUBLE_EQ(window.frame().minX(), 208);
  EXPECT_GE(window.frame().minY(), 0);
  EXPECT_LE(window.frame().maxY(), 900);
  Window big;
  big.setContentSize({2000, 1000});
  big.center();
  // Plain centring would give (1440 - 2000) / 2 = -280; a window larger than the screen is
  // expected at the origin instead.
  EXPECT_DOUBLE_EQ(big.frame().minX(), 0);
  EXPECT_DOUBLE_EQ(big.frame().minY(), 0);
}

}  // namespace
