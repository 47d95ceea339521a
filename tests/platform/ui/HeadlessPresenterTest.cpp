/*
 * Checks the presenter that stands in for real dialogs when there is no screen. Alerts, panels and
 * modal windows are answered at once from defaults or from queued answers and actions, and each
 * request is recorded so that a test can look at it afterwards. Modal windows also depend on the
 * run loop passed to the presenter: stopping or aborting that loop decides the response.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessPresenter.h"
#include "platform/ui/Window.h"

namespace {

using namespace fb::ui;

TEST(HeadlessPresenter, AnswersAlertsWithTheirButtonAndReportsThem) {
  fb::HeadlessRunLoop loop;
  HeadlessPresenter presenter(loop);
  std::vector<std::string> printed;
  presenter.setAlertHandler(
      [&](const Alert& a) { printed.push_back("ALERT " + a.key + ": " + a.message); });
  Alert alert;
  alert.key = "NoSaveImage";
  alert.message = "The image could not be saved.";
  // Nobody presses a button: the alert returns the first button's code straight away, after the
  // handler has seen it.
  EXPECT_EQ(presenter.runAlert(alert), kAlertFirstButtonReturn);
  EXPECT_EQ(printed, std::vector<std::string>{"ALERT NoSaveImage: The image could not be saved."});
  ASSERT_EQ(presenter.alerts().size(), 1u);
  // The test never sets a title, so this is the default of Alert, a single space and not an empty
  // string.
  EXPECT_EQ(presenter.alerts()[0].title, " ");
}

// Answers are used in the order they were queued. A queued nullopt plays a user's cancel, and an
// empty queue gives the same result, so the third call returns too.
TEST(HeadlessPresenter, OpenPanelAnswersFromTheQueueThenCancels) {
  fb::HeadlessRunLoop loop;
  HeadlessPresenter presenter(loop);
  presenter.queueOpenPanelAnswer(std::vector<std::string>{"/data/scans"});
  presenter.queueOpenPanelAnswer(std::nullopt);
  OpenPanelRequest request;
  auto first = presenter.runOpenPanel(request);
  auto second = presenter.runOpenPanel(request);
  auto third = presenter.runOpenPanel(request);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::vector<std::string>{"/data/scans"});
  EXPECT_FALSE(second);
  EXPECT_FALSE(third);
  // The request is recorded with its defaults, in which choosing files is off.
  EXPECT_FALSE(presenter.openPanels()[0].canChooseFiles);
}

// Button actions end the session through the loop: stopModal gives the stop response and
// abortModal the abort response.
TEST(HeadlessPresenter, ModalWindowEndsWithTheResponseOfItsButton) {
  struct Case {
    bool pressOk;
    int response;
  };
  for (Case c : {Case{true, fb::kModalResponseStop}, Case{false, fb::kModalResponseAbort}}) {
    fb::HeadlessRunLoop loop;
    HeadlessPresenter presenter(loop);
    Window window;
    window.setName("chooser");
    Button ok, cancel;
    ok.setAction([&](Object*) { loop.stopModal(); });
    cancel.setAction([&](Object*) { loop.abortModal(); });
    bool visibleDuring = false;
    // Queued before the window runs and carried out while it is modal. Both the button press and
    // the visibility check have to happen here, because runModalForWindow returns only once the
    // session has ended.
    presenter.queueModalAction([&](Window& w) {
      visibleDuring = w.isVisible();
      (c.pressOk ? ok : cancel).press();
    });
    EXPECT_EQ(presenter.runModalForWindow(window), c.response);
    EXPECT_TRUE(visibleDuring);
    // The record of a modal run carries the window's name as its detail.
    EXPECT_EQ(presenter.calls().back().kind, "modal");
    EXPECT_EQ(presenter.calls().back().detail, "chooser");
  }
}

// With no queued action nothing would ever stop the loop, so the presenter has to end the session
// itself; otherwise a test would wait forever.
TEST(HeadlessPresenter, ModalWindowWithoutAnAnswerIsAbortedNotHung) {
  fb::HeadlessRunLoop loop;
  HeadlessPresenter presenter(loop);
  Window window;
  EXPECT_EQ(presenter.runModalForWindow(window), fb::kModalResponseAbort);
}

// Each kind of request has its own list or last value, and all of them also go into calls() in the
// order they were made, which the final comparison relies on.
TEST(HeadlessPresenter, RecordsPanelsRevealsCursorAndIcon) {
  fb::HeadlessRunLoop loop;
  HeadlessPresenter presenter(loop);
  AboutPanelOptions about;
  about.applicationName = "Feeder Bench";
  presenter.orderFrontStandardAboutPanel(about);
  presenter.runMessageBox("Name\n1.0", "Copyright");
  presenter.revealInFileBrowser("/data/scans/Image_00001.jpg", "");
  presenter.setCursor({"/b/eyedropper.png", {0, 0}});
  presenter.setApplicationIconImage("ZFB");
  EXPECT_EQ(presenter.aboutPanels().at(0).applicationName, "Feeder Bench");
  EXPECT_EQ(presenter.messageBoxes().at(0).second, "Copyright");
  EXPECT_EQ(presenter.revealedPaths(), std::vector<std::string>{"/data/scans/Image_00001.jpg"});
  EXPECT_EQ(presenter.cursor().imagePath, "/b/eyedropper.png");
  EXPECT_EQ(presenter.applicationIcon(), "ZFB");
  std::vector<std::string> kinds;
  for (const auto& c : presenter.calls()) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"about", "messageBox", "reveal", "cursor", "icon"}));
}

}  // namespace
