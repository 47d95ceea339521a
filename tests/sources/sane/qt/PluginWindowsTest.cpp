// The built plugin in a process that runs a Qt application: its setup dialog and its device
// messages are real windows, and none of them needs the plugin once it is unloaded.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <chrono>

#include "DialogWindows.h"
#include "sources/sane/LoadedBridge.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

// Qt lists hidden top-level widgets too, so visibility is checked; null means that no message is
// on screen.
QMessageBox* messageBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

}  // namespace

// The order matters: OK stores the choices and notifies the program, the dialog is then merely
// hidden, and the program's disable deletes it before the source is closed and the plugin goes at
// the end of the block.
TEST(PluginWindows, TheSetupDialogStoresItsChoicesAndGoesAtTheDisable) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  // A QPointer becomes null when its widget is destroyed, which is how the test tells a deleted
  // dialog from a hidden one. It stands outside the block to outlive the bridge.
  QPointer<QWidget> dialog;
  {
    LoadedBridge b(Dictionary{{"Mode", "Color"}, {"Vendor", "kept"}});
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
    EXPECT_TRUE(TwainDriver::notified().empty()) << "the dialog waits for the user";
    dialog = bridgeDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Zelvora SANE Bridge");
    // The device list and the device's choices come from the program's loop.
    auto* ok = dialog->findChild<QPushButton*>("ok");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // OK becomes enabled once the device's choices are in. They arrive through the event loop, so
    // it has to run here; the 60 seconds keep a dialog that never fills from hanging the test.
    while (!ok->isEnabled() && std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ok->isEnabled());
    auto* device = dialog->findChild<QComboBox*>("device");
    ASSERT_EQ(device->count(), 2);
    EXPECT_EQ(device->itemText(1), "Noname frontend-tester (test:1)");
    auto* mode = dialog->findChild<QComboBox*>("mode");
    EXPECT_EQ(mode->currentText(), "Colour");
    // Black and white is an entry of the dialog, not a mode of the device: it is stored as Mode
    // "Gray" with Depth 1, as checked below.
    const int lineArt = mode->findText("Black and white");
    ASSERT_GE(lineArt, 0) << "the test device's grey at 1 bit";
    mode->setCurrentIndex(lineArt);
    ok->click();
    EXPECT_EQ(TwainDriver::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSOK});
    // The file is read directly, so the check does not depend on the plugin's own loading.
    auto file = fb::plist::readDictionaryFile(b.settingsPath());
    ASSERT_TRUE(file);
    const Dictionary* d = fb::plist::dictionaryFor(*file, "Default");
    ASSERT_TRUE(d);
    EXPECT_EQ(fb::plist::stringFor(*d, "Mode"), "Gray");
    EXPECT_EQ(fb::plist::integerFor(*d, "Depth"), 1);
    EXPECT_EQ(fb::plist::stringFor(*d, "Device"), "test:0");
    EXPECT_EQ(fb::plist::stringFor(*d, "Vendor"), "kept");
    EXPECT_FALSE(dialog.isNull()) << "only hidden until the program disables the source";
    ASSERT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_TRUE(dialog.isNull());
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
  }
  QCoreApplication::processEvents();
  // processEvents does not carry out deferred deletions when called outside a running loop, so
  // they are sent by hand. Anything left behind by the plugin would run here, after its unloading.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PluginWindows, ADeviceMessageOutlivesTheUnloadedPlugin) {
  QPointer<QMessageBox> box;
  {
    // The test device's option makes its reads return SANE_STATUS_JAMMED, so the failure arises in
    // the device and passes through the plugin's normal path.
    LoadedBridge b(
        Dictionary{{"Mode", "Gray"},
                   {"Resolution", 50},
                   {"DeviceOptions", Dictionary{{"read-return-value", "SANE_STATUS_JAMMED"}}}});
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    EXPECT_EQ(TwainDriver::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ})
        << "the sheet jams as it is fed";
    // The message comes with the disable the close request asks for.
    ASSERT_EQ(b.disable(), TWRC_SUCCESS);
    box = messageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "The paper is jammed in the feeder.");
    EXPECT_EQ(box->windowTitle(), "Zelvora SANE Bridge");
    EXPECT_FALSE(box->isModal()) << "the program goes on at once";
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
  }
  // The plugin is unloaded; the message is still there and closes normally.
  ASSERT_TRUE(box);
  QCoreApplication::processEvents();
  box->button(QMessageBox::Ok)->click();
  QCoreApplication::processEvents();
  // Clicking OK leaves the box to a deferred deletion, which has to be sent before the pointer can
  // be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull());
}
