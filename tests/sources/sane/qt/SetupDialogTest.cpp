// The bridge's Qt setup dialog on an offscreen display, driven through its widgets.

#include "sources/sane/qt/SetupDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "DialogWindows.h"
#include "sources/sane/qt/QtBridgeUi.h"
#include "support/TempDir.h"

using namespace fb::sanebridge;
using fb::plist::Dictionary;
using fbtest::processUntil;

namespace {

// One widget application on Qt's offscreen platform for the whole program, gone after the last
// test.
class QtEnvironment final : public ::testing::Environment {
 public:
  // The platform and the runtime folder must be in the environment before the QApplication is
  // built, since Qt picks its platform plugin in that constructor.
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_.str()));
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so they are
    // static rather than locals of this method.
    static int argc = 1;
    static char name[] = "sane_bridge_qt_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  // The application is destroyed here, not when static objects go at exit, and while its runtime
  // folder still exists.
  void TearDown() override { app_.reset(); }

 private:
  fbtest::TempDir runtime_;
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// ASSERT macros need a function that returns void; a failure here ends this helper and is recorded
// against the calling test.
void app() {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
}

// Stands in for the bridge behind the dialog. A start method notes a question and the matching
// poll answers it once, unless it is held; what the dialog stores, finishes with and asks for is
// recorded in order for the tests to compare.
class FakeHost final : public SetupHost {
 public:
  BridgeSettings s;
  std::vector<DeviceEntry> list{{"test:0", "Noname", "frontend-tester", "virtual device"},
                                {"test:1", "Noname", "frontend-tester", "virtual device"}};
  std::string open = "test:0";
  std::vector<Dictionary> updates;
  std::vector<SetupOutcome> finished;
  std::vector<std::string> asked;

  const BridgeSettings& settings() const override { return s; }
  std::string resourcesFolder() const override {
    return std::string(FB_TEST_SOURCE_TREE) + "/sources/sane/Resources";
  }
  std::string currentDevice() const override { return open; }
  // Answers at once; a held question is answered only once released.
  bool holdDevices = false, holdChoices = false;
  bool devicesAsked = false;
  std::optional<std::string> choicesAsked;
  void startDevices() override { devicesAsked = true; }
  // No value means "not yet", while an empty list is a real answer: no scanner found. Clearing the
  // flag gives one answer for one question.
  std::optional<std::vector<DeviceEntry>> pollDevices() override {
    if (holdDevices || !devicesAsked) return std::nullopt;
    devicesAsked = false;
    return list;
  }
  void startChoices(const std::string& device) override { choicesAsked = device; }
  // The choices are worked out when the poll answers, not when the question is put, so `asked`
  // stays empty for as long as the answer is held.
  std::optional<ChoicesAnswer> pollChoices() override {
    if (holdChoices || !choicesAsked) return std::nullopt;
    ChoicesAnswer answer;
    answer.choices = choicesFor(*choicesAsked, &answer.why);
    choicesAsked.reset();
    return answer;
  }
  std::optional<DeviceChoices> choicesFor(const std::string& device, std::string* why) {
    asked.push_back(device);
    // The second device stands for one that cannot be opened: it gives a reason and no choices,
    // and `open` keeps its earlier value.
    if (device == "test:1") {
      if (why) *why = "Device busy";
      return std::nullopt;
    }
    open = device;
    DeviceChoices c;
    c.sources = {"Flatbed", "Automatic Document Feeder"};
    c.modes = {"Gray", "Color"};
    c.depths = {1, 8, 16};
    c.resolutions = {75, 150, 300, 600};
    c.source = "Flatbed";
    c.mode = "Gray";
    c.resolution = 75;
    c.depth = 8;
    return c;
  }
  bool updateSettings(const Dictionary& changes) override {
    updates.push_back(changes);
    return true;
  }
  void finish(SetupOutcome outcome) override { finished.push_back(outcome); }
};

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value; the
// name in the message tells which widget is missing.
template <typename W>
W* child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Picks an entry as a user would, by the text shown.
void choose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  box->setCurrentIndex(i);
  // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
  // the signal is sent by hand.
  emit box->activated(i);
}

}  // namespace

// The settings differ from the device's current state (Flatbed, Gray, 75), so the first checks
// show that stored choices win over it.
TEST(SetupDialog, ShowsTheStoredChoicesAndStoresNewOnesWithOk) {
  app();
  FakeHost host;
  host.s.source = "Automatic Document Feeder";
  host.s.mode = "Color";
  host.s.resolution = 300;
  host.s.paperSize = PaperSize::Letter;
  // No event loop runs before the checks: the fake answers the first polls, so the dialog is
  // filled by the time its constructor returns.
  SetupDialog dialog(host);
  EXPECT_EQ(dialog.windowTitle(), "Zelvora SANE Bridge");
  EXPECT_EQ(child<QComboBox>(dialog, "source")->currentText(), "Document feeder");
  EXPECT_EQ(child<QComboBox>(dialog, "mode")->currentText(), "Colour");
  EXPECT_EQ(child<QComboBox>(dialog, "resolution")->currentText(), "300");
  EXPECT_EQ(child<QComboBox>(dialog, "paper")->currentText(), "Letter");
  EXPECT_EQ(child<QComboBox>(dialog, "device")->currentText(), "Noname frontend-tester (test:0)");

  choose(child<QComboBox>(dialog, "mode"), "Black and white");
  choose(child<QComboBox>(dialog, "resolution"), "600");
  choose(child<QComboBox>(dialog, "paper"), "Largest area");
  child<QPushButton>(dialog, "ok")->click();
  ASSERT_EQ(host.updates.size(), 1u);
  // The entries are stored under the device's names, not the words shown: "Document feeder" goes
  // back as "Automatic Document Feeder", and "Largest area" as "Max". The language is written as 0
  // although it was not touched.
  EXPECT_EQ(host.updates[0], (Dictionary{{"Device", "test:0"},
                                         {"Source", "Automatic Document Feeder"},
                                         {"Mode", "Gray"},
                                         {"Depth", 1},
                                         {"Resolution", 600},
                                         {"PaperSize", "Max"},
                                         {"Language", 0}}));
  EXPECT_EQ(host.finished, std::vector<SetupOutcome>{SetupOutcome::Ok});
  EXPECT_FALSE(dialog.isVisible());
  // The hidden dialog still has its widgets, so a late click reaches it and must not report a
  // second outcome.
  child<QPushButton>(dialog, "cancel")->click();
  EXPECT_EQ(host.finished.size(), 1u) << "one finish only";
}

// Closing the window counts as Cancel. Scan stores the choices just as OK does, but asks for a
// transfer.
TEST(SetupDialog, CancelAndClosingStoreNothingScanStoresAndTransfers) {
  app();
  struct Case {
    const char* button;  // nullptr: the window is closed
    SetupOutcome outcome;
    std::size_t updates;
  } cases[] = {{"cancel", SetupOutcome::CloseRequest, 0},
               {nullptr, SetupOutcome::CloseRequest, 0},
               {"scan", SetupOutcome::Transfer, 1}};
  for (const Case& c : cases) {
    // A new host for each case, so that the recorded outcomes start empty.
    FakeHost host;
    SetupDialog dialog(host);
    dialog.show();
    if (c.button)
      child<QPushButton>(dialog, c.button)->click();
    else
      dialog.close();
    EXPECT_EQ(host.finished, std::vector<SetupOutcome>{c.outcome});
    EXPECT_EQ(host.updates.size(), c.updates);
  }
}

// The buttons stand in the platform's order, as in the virtual feeder's dialog, and mirror in a
// right-to-left language.
TEST(SetupDialog, ButtonsStandInThePlatformsOrder) {
  app();
  for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    // The direction belongs to the whole application and is set before the dialog is built.
    QGuiApplication::setLayoutDirection(direction);
    FakeHost host;
    SetupDialog dialog(host);
    // The buttons get their positions from the layout, so the dialog must be shown before their x
    // values can be compared.
    dialog.show();
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QPushButton* ok = child<QPushButton>(dialog, "ok");
    QPushButton* cancel = child<QPushButton>(dialog, "cancel");
    EXPECT_EQ(box->buttonRole(ok), QDialogButtonBox::AcceptRole);
    EXPECT_EQ(box->buttonRole(cancel), QDialogButtonBox::RejectRole);
    EXPECT_EQ(box->buttonRole(child<QPushButton>(dialog, "scan")), QDialogButtonBox::ActionRole);
    const bool okRightOfCancel = ok->x() > cancel->x();
    // A plain button box with the same roles and direction supplies the expected order, so the
    // test holds whichever order the platform's style uses.
    QDialogButtonBox reference;
    QPushButton* refOk = reference.addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* refCancel = reference.addButton("Cancel", QDialogButtonBox::RejectRole);
    reference.show();
    EXPECT_EQ(okRightOfCancel, refOk->x() > refCancel->x()) << "the platform's order";
    EXPECT_EQ(dialog.isRightToLeft(), direction == Qt::RightToLeft);
  }
  // Put back, or the tests that follow would run with mirrored dialogs.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A new language replaces the words on screen without asking the device again; the selected
// entries stay and are only renamed.
TEST(SetupDialog, ItsOwnLanguageChangesItsTextsAtOnce) {
  app();
  FakeHost host;
  SetupDialog dialog(host);
  const QString english = child<QPushButton>(dialog, "cancel")->text();
  EXPECT_EQ(english, "Cancel");
  // One question was put while the dialog was built; this is the count that the change of language
  // must not raise.
  ASSERT_EQ(host.asked, std::vector<std::string>{"test:0"});
  choose(child<QComboBox>(dialog, "language"), "Deutsch");
  EXPECT_EQ(host.asked.size(), 1u) << "the choices already read are reused";
  const QString german = child<QPushButton>(dialog, "cancel")->text();
  EXPECT_NE(german, english);
  EXPECT_EQ(german.toStdString(), BridgeTexts(host.resourcesFolder(), 5).text("SBCancel"));
  EXPECT_EQ(child<QComboBox>(dialog, "mode")->currentText().toStdString(),
            BridgeTexts(host.resourcesFolder(), 5).text("SBGray"));
  child<QPushButton>(dialog, "ok")->click();
  ASSERT_EQ(host.updates.size(), 1u);
  // The language is stored as its number, 5 for "Deutsch", the same one that BridgeTexts takes.
  EXPECT_EQ(host.updates[0].at("Language"), fb::plist::Value(5));
}

// Filling has two stages, first the device list and then the choices of the current device. Each
// has its own message, and OK and Scan stay disabled until both are done, while Cancel works from
// the start.
TEST(SetupDialog, WaitsForTheDeviceListAndThenTheChoicesWithItsOwnWords) {
  app();
  FakeHost host;
  host.s.language = 5;
  // Held before the dialog exists, because its constructor already asks and polls.
  host.holdDevices = host.holdChoices = true;
  SetupDialog dialog(host);
  const BridgeTexts german(host.resourcesFolder(), 5);
  auto* device = child<QComboBox>(dialog, "device");
  QLabel* message = child<QLabel>(dialog, "message");
  QPushButton* ok = child<QPushButton>(dialog, "ok");
  QPushButton* scan = child<QPushButton>(dialog, "scan");
  EXPECT_FALSE(device->isEnabled());
  // The dialog is not shown in this test, so isVisible would be false for its children in any
  // case; isHidden tells whether the label itself was hidden.
  EXPECT_FALSE(message->isHidden());
  EXPECT_EQ(message->text().toStdString(), german.text("SBLookingForScanners"));
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(scan->isEnabled());
  EXPECT_TRUE(child<QPushButton>(dialog, "cancel")->isEnabled());

  host.holdDevices = false;
  // Releasing merely changes a flag in the fake. The dialog notices it by polling from the event
  // loop, so the loop has to run until the two devices are listed.
  ASSERT_TRUE(processUntil([&] { return device->count() == 2; }));
  EXPECT_EQ(message->text().toStdString(), german.text("SBReadingScanner"));
  EXPECT_FALSE(device->isEnabled()) << "no other device while this one is read";
  EXPECT_FALSE(ok->isEnabled());
  // The fake records a device when it hands out its choices, so an empty record shows that nothing
  // has been answered yet.
  EXPECT_EQ(host.asked, std::vector<std::string>{}) << "the choices are still held";

  host.holdChoices = false;
  ASSERT_TRUE(processUntil([&] { return ok->isEnabled(); }));
  EXPECT_EQ(host.asked, std::vector<std::string>{"test:0"});
  EXPECT_TRUE(device->isEnabled());
  EXPECT_TRUE(scan->isEnabled());
  EXPECT_TRUE(message->isHidden());
  EXPECT_EQ(child<QComboBox>(dialog, "mode")->currentText().toStdString(), german.text("SBGray"));
}

// Cancel must work while a question is still open, and the answer that comes later must neither
// store anything nor finish a second time.
TEST(SetupDialog, ClosedWhileTheDeviceIsLookedForItEndsOnce) {
  app();
  FakeHost host;
  host.holdDevices = true;
  SetupDialog dialog(host);
  child<QPushButton>(dialog, "cancel")->click();
  EXPECT_EQ(host.finished, std::vector<SetupOutcome>{SetupOutcome::CloseRequest});
  host.holdDevices = false;
  // Gives a poll that is still pending the chance to deliver the released list.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_TRUE(host.updates.empty());
  EXPECT_EQ(host.finished.size(), 1u);
}

TEST(SetupDialog, ADeviceThatCannotBeOpenedOrNoneAtAllIsSaid) {
  app();
  FakeHost host;
  SetupDialog dialog(host);
  // Choosing the device asks for its choices; the fake refuses test:1 with a reason, which fills
  // the placeholder of the error text.
  choose(child<QComboBox>(dialog, "device"), "Noname frontend-tester (test:1)");
  QLabel* message = child<QLabel>(dialog, "message");
  EXPECT_FALSE(message->isHidden());
  EXPECT_EQ(message->text(), "The scanner reported an error: Device busy");
  // Without choices there is nothing valid to store, so OK is off, but the user can still leave.
  EXPECT_FALSE(child<QPushButton>(dialog, "ok")->isEnabled());
  EXPECT_TRUE(child<QPushButton>(dialog, "cancel")->isEnabled());

  FakeHost none;
  none.list.clear();
  SetupDialog empty(none);
  EXPECT_EQ(child<QLabel>(empty, "message")->text(),
            "No scanner was found. Connect a scanner and try again.");
  EXPECT_FALSE(child<QPushButton>(empty, "scan")->isEnabled());
  // With no device in the list, the second stage is not started.
  EXPECT_TRUE(none.asked.empty());
}

// Dismissal comes from the program, not the user, so it deletes the dialog without reporting an
// outcome to the host.
TEST(QtBridgeUi, TheDialogGoesAtDismissal) {
  app();
  FakeHost host;
  QtBridgeUi ui;
  ASSERT_TRUE(QtBridgeUi::windowsAvailable());
  ASSERT_TRUE(ui.showSetup(host));
  ASSERT_NE(ui.dialog(), nullptr);
  EXPECT_TRUE(ui.dialog()->isVisible());
  EXPECT_TRUE(host.finished.empty()) << "the dialog waits for the user";
  QPointer<SetupDialog> watched(ui.dialog());
  ui.dismissSetup();
  // No events are processed after dismissSetup, so a deletion left to the event loop would not
  // have happened yet and the pointer would still be set.
  EXPECT_TRUE(watched.isNull()) << "deleted at once, not later";
  EXPECT_TRUE(host.finished.empty()) << "no finish after a dismissal";
  ui.dismissSetup();  // again: nothing to do
}
