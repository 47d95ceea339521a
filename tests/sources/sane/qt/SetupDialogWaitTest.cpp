// The bridge's Qt setup dialog while the scripted device is slow to be found: the dialog opens
// at once and fills itself from the program's loop once the device answers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <memory>

#include "../BridgeHarness.h"
#include "../Gate.h"
#include "DialogWindows.h"
#include "sources/sane/qt/QtBridgeUi.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

struct HeldDiscovery {
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  Bridge b{Dictionary{}, std::make_unique<fb::sanebridge::QtBridgeUi>()};
  HeldDiscovery() {
    b.sane().onDevices = [g = gate] { g->wait(); };
  }
};

}  // namespace

TEST(SetupDialogWait, OpensAtOnceWhileTheScannersAreLookedForAndFillsOnceFound) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  HeldDiscovery held;
  Bridge& b = held.b;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_TRUE(held.gate->reached()) << "discovery runs on the bridge's thread";
  QWidget* dialog = bridgeDialog();
  ASSERT_TRUE(dialog) << "the dialog is shown while discovery is held";
  auto* device = dialog->findChild<QComboBox*>("device");
  auto* message = dialog->findChild<QLabel*>("message");
  auto* ok = dialog->findChild<QPushButton*>("ok");
  auto* scan = dialog->findChild<QPushButton*>("scan");
  EXPECT_FALSE(device->isEnabled());
  EXPECT_EQ(device->count(), 0);
  EXPECT_FALSE(message->isHidden());
  EXPECT_EQ(message->text(), "Looking for scanners…");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(scan->isEnabled());
  // The loop goes on meanwhile and still finds the device held.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_FALSE(device->isEnabled());

  held.gate->release();
  ASSERT_TRUE(processUntil([&] { return ok->isEnabled(); }));
  EXPECT_EQ(device->count(), 1);
  EXPECT_EQ(device->currentText(), "Noname Fake (fake:0)");
  EXPECT_TRUE(device->isEnabled());
  EXPECT_TRUE(message->isHidden());
  EXPECT_TRUE(scan->isEnabled());
  EXPECT_GT(dialog->findChild<QComboBox*>("mode")->count(), 0);

  ok->click();
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSOK});
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  ASSERT_EQ(b.close(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().closes, 1) << "the device the dialog opened is the bridge's to close";
  EXPECT_EQ(b.sane().exits, 1);
}

TEST(SetupDialogWait, CancelWhileTheScannersAreLookedForClosesTheDialog) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  HeldDiscovery held;
  Bridge& b = held.b;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_TRUE(held.gate->reached());
  QPointer<QWidget> dialog = bridgeDialog();
  ASSERT_TRUE(dialog);
  dialog->findChild<QPushButton*>("cancel")->click();
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  // The answer of the held discovery is dropped; the disable waits for it a bounded time.
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_TRUE(dialog.isNull());
  held.gate->release();
  ASSERT_EQ(b.close(), TWRC_SUCCESS);
  QCoreApplication::processEvents();
}
