// The start of a sheet on the bridge's thread, on the scripted device: MSG_ENABLEDS returns
// while the device is still starting and the page is announced once it is ready; a device that
// does not answer ends the start as a device fault with the close request; a disable or the
// bridge's end during the start cancels it, and nothing is announced afterwards; the feeder's
// next sheet is started as soon as a page's last data was read, and MSG_ENDXFER takes it on.
// Discovery and open of the device belong to the start too: MSG_OPENDS waits for neither, and
// a start withdrawn while the device is still being found leaves MSG_CLOSEDS free to end.
// The device waits at a Gate until the test opens it, so the order of events is the test's.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "BridgeHarness.h"
#include "Gate.h"
#include "platform/foundation/Console.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

const Dictionary kFeeder{{"Source", "Automatic Document Feeder"}};

Dictionary with(Dictionary base, const Dictionary& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

// The batch's second sheet waits at the gate in sane_start; the first starts at once.
std::shared_ptr<Gate> gateSecondStart(FakeSane& sane) {
  auto gate = std::make_shared<Gate>();
  auto starts = std::make_shared<int>(0);
  sane.onStart = [gate, starts] {
    if (++*starts == 2) gate->wait();
  };
  return gate;
}

}  // namespace

TEST(BridgeStart, TheEnableReturnsWhileTheDeviceStartsAndThePageIsAnnouncedWhenReady) {
  auto gate = std::make_shared<Gate>();
  Bridge b(with(kFeeder, {{"PageLimit", 1}}));
  addPages(b.sane(), 2);
  b.sane().onStart = [gate] { gate->wait(); };
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
  // The device is inside sane_start on the bridge's thread; the program's calls are answered.
  ASSERT_TRUE(gate->reached());
  EXPECT_TRUE(Bridge::notified().empty());
  EXPECT_EQ(b.bridge().state(), 5);
  EXPECT_EQ(b.pendingCount(), 0);
  TW_IMAGEINFO info{};
  EXPECT_EQ(b.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE) << "no page yet";
  EXPECT_EQ(b.condition(), TWCC_SEQERROR);

  gate->release();
  ASSERT_TRUE(Bridge::awaitNotices(1));
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(b.bridge().state(), 6);
  EXPECT_EQ(b.pendingCount(), 1);
  Received r = b.receivePage();
  EXPECT_EQ(r.lastCode(), TWRC_XFERDONE);
  EXPECT_EQ(r.bytes, pattern(16 * 12, 5));
  TW_UINT16 count = 9;
  ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0) << "the page limit";
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
  EXPECT_EQ(Bridge::notified().size(), 1u);
}

TEST(BridgeStart, AFirstReadTheDeviceNeverAnswersEndsTheStartAsADeviceFault) {
  // sane_start answers, the page's first line does not come: the same fault as a start that
  // hangs (BridgeHangTest.cpp), from the reads the start makes on the thread.
  auto gate = std::make_shared<Gate>();
  {
    Bridge b(Dictionary{{"ReadTimeout", 1}});
    addPages(b.sane(), 1);
    b.sane().onRead = [gate] { gate->wait(); };
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    EXPECT_EQ(b.enable(), TWRC_SUCCESS);
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(b.condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(RecordingUi::told,
              std::vector<std::string>{
                  "Zelvora SANE Bridge: The scanner stopped responding in the middle of a page."});
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.bridge().state(), 3);
  }
  gate->release();
}

TEST(BridgeStart, ADisableDuringTheStartCancelsItAndNothingIsAnnouncedAfterwards) {
  // A feeder waiting for paper: its sane_start returns once cancelled.
  auto gate = std::make_shared<Gate>();
  Bridge b(kFeeder);
  addPages(b.sane(), 2);
  b.sane().onStart = [gate] { gate->wait(); };
  b.sane().onCancel = [gate] { gate->release(); };
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
  ASSERT_TRUE(gate->reached());

  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.bridge().state(), 4);
  EXPECT_GE(b.sane().cancels, 1);
  EXPECT_EQ(b.sane().pages.size(), 2u) << "no sheet was taken";
  EXPECT_TRUE(RecordingUi::told.empty()) << "the user stopped; nothing to tell";
  EXPECT_TRUE(Bridge::notified().empty());

  // The withdrawn start never speaks: the next Scan's notice is the only one, with the first
  // sheet.
  b.sane().onStart = nullptr;
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(b.receivePage().bytes, pattern(16 * 12, 5));
  ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
  ASSERT_EQ(b.reset(), TWRC_SUCCESS);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(BridgeStart, AStartThatIgnoresTheCancelHoldsTheDisableForABoundedTimeOnly) {
  // The driver does not come back from sane_start even when cancelled: the disable waits the
  // harness's second and goes on; the source closes without the driver.
  auto gate = std::make_shared<Gate>();
  {
    Bridge b(kFeeder);
    addPages(b.sane(), 2);
    b.sane().onStart = [gate] { gate->wait(); };
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
    ASSERT_TRUE(gate->reached());
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.bridge().state(), 3);
    EXPECT_TRUE(Bridge::notified().empty());
    EXPECT_TRUE(RecordingUi::told.empty());
  }
  gate->release();
}

TEST(BridgeStart, TheBridgeGoingDuringTheStartCancelsItWithoutANotice) {
  auto gate = std::make_shared<Gate>();
  auto cancels = std::make_shared<std::atomic<int>>(0);
  {
    Bridge b(kFeeder);
    addPages(b.sane(), 1);
    b.sane().onStart = [gate] { gate->wait(); };
    b.sane().onCancel = [gate, cancels] {
      ++*cancels;
      gate->release();
    };
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
    ASSERT_TRUE(gate->reached());
    // The program ends with the source enabled.
  }
  EXPECT_GE(cancels->load(), 1);
  EXPECT_TRUE(notifiedMessages().empty());
}

TEST(BridgeStart, TheNextSheetStartsWhenThePagesLastDataIsReadAndEndXferTakesItOn) {
  struct Case {
    const char* name;
    SANE_Status next;  // how the second sheet starts
    TW_UINT16 count;
    const char* console;
    std::vector<std::string> told;
  } cases[] = {
      {"a page", SANE_STATUS_GOOD, 1, nullptr, {}},
      {"the feeder is empty", SANE_STATUS_NO_DOCS, 0, "the feeder is empty after 1 pages", {}},
      {"a jam",
       SANE_STATUS_JAMMED,
       0,
       nullptr,
       {"Zelvora SANE Bridge: The paper is jammed in the feeder."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two pages at most, so that no third sheet is started behind the second.
    Bridge b(with(kFeeder, {{"PageLimit", 2}}));
    addPages(b.sane(), c.next == SANE_STATUS_GOOD ? 2 : 1);
    if (c.next == SANE_STATUS_JAMMED) b.sane().pages.push_back({SANE_STATUS_JAMMED, {}});
    // The second sheet waits at the gate.
    std::shared_ptr<Gate> gate = gateSecondStart(b.sane());
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
    // Before MSG_ENDXFER, the next sheet is being fed already.
    ASSERT_TRUE(gate->reached());
    EXPECT_EQ(b.bridge().state(), 7);
    fb::ConsoleCapture console;
    gate->release();
    TW_UINT16 count = 9;
    ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, c.count);
    if (c.console) {
      EXPECT_TRUE(console.contains(c.console));
    }
    EXPECT_EQ(RecordingUi::told, c.told);
    if (count == 1) {
      EXPECT_EQ(b.bridge().state(), 6);
      EXPECT_EQ(b.receivePage().bytes, pattern(16 * 12, 36));
      ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
      EXPECT_EQ(count, 0) << "the page limit";
    }
    EXPECT_EQ(b.bridge().state(), 5);
    EXPECT_EQ(b.sane().starts, 2) << "one sheet started ahead, and no more";
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_XFERREADY});
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
  }
}

TEST(BridgeStart, AnEndXferThatFindsTheNextSheetStillStartingWaitsForIt) {
  Bridge b(with(kFeeder, {{"PageLimit", 2}}));
  addPages(b.sane(), 2);
  std::shared_ptr<Gate> gate = gateSecondStart(b.sane());
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
  ASSERT_TRUE(gate->reached());
  // The program's MSG_ENDXFER comes while the sheet is still in sane_start.
  TW_UINT16 count = 9;
  TW_UINT16 rc = 0xEEEE;
  std::thread program([&] { rc = b.endXfer(&count); });
  gate->release();
  program.join();
  EXPECT_EQ(rc, TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(b.receivePage().bytes, pattern(16 * 12, 36));
}

namespace {

// Where discovery or open blocks, as a network scanner being found does.
struct SlowDevice {
  const char* name;
  const char* device;  // the settings' device: "" has the start list the devices first
  std::function<void()> FakeSane::*hook;
};

const SlowDevice kSlowDevices[] = {
    {"discovery", "", &FakeSane::onDevices},
    {"open", "fake:0", &FakeSane::onOpen},
};

}  // namespace

TEST(BridgeStart, TheOpenWaitsForNoDeviceAndAScanGetsItsPageOnceTheDeviceIsFound) {
  for (const SlowDevice& c : kSlowDevices) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<Gate>();
    Bridge b(with(kFeeder, {{"Device", c.device}, {"PageLimit", 1}}));
    addPages(b.sane(), 1);
    b.sane().*c.hook = [gate] { gate->wait(); };
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    EXPECT_EQ(b.bridge().state(), 4);
    {
      std::lock_guard lock(gate->mutex);
      EXPECT_EQ(gate->arrived, 0) << "the open asked nothing of SANE";
    }
    ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
    // The start is inside discovery or open on the bridge's thread; the program's calls are
    // answered meanwhile.
    ASSERT_TRUE(gate->reached());
    EXPECT_EQ(b.bridge().state(), 5);
    EXPECT_EQ(b.pendingCount(), 0);
    EXPECT_TRUE(Bridge::notified().empty());

    gate->release();
    ASSERT_TRUE(Bridge::awaitNotices(1));
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_XFERREADY});
    Received r = b.receivePage();
    EXPECT_EQ(r.lastCode(), TWRC_XFERDONE);
    EXPECT_EQ(r.bytes, pattern(16 * 12, 5));
    ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.sane().closes, 1);
    EXPECT_EQ(b.sane().exits, 1);
  }
}

TEST(BridgeStart, ADeviceFoundMissingAfterAWaitIsSaidWithTheCloseRequest) {
  auto gate = std::make_shared<Gate>();
  Bridge b(Dictionary{{"Device", "fake:9"}});
  b.sane().openStatus["fake:9"] = SANE_STATUS_INVAL;
  b.sane().onOpen = [gate] { gate->wait(); };
  fb::ConsoleCapture console;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
  ASSERT_TRUE(gate->reached());
  EXPECT_TRUE(Bridge::notified().empty());
  gate->release();
  ASSERT_TRUE(Bridge::awaitNotices(1));
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_EQ(b.condition(), TWCC_NODS);
  EXPECT_TRUE(console.contains("the device \"fake:9\" cannot be opened: Invalid argument"));
  EXPECT_EQ(RecordingUi::told,
            std::vector<std::string>{
                "Zelvora SANE Bridge: No scanner was found. Connect a scanner and try again."});
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().exits, 1);
}

TEST(BridgeStart, ClosingWhileTheDeviceIsStillBeingFoundEnds) {
  for (const SlowDevice& c : kSlowDevices) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<Gate>();
    {
      Bridge b(with(kFeeder, {{"Device", c.device}}));
      addPages(b.sane(), 1);
      b.sane().*c.hook = [gate] { gate->wait(); };
      ASSERT_EQ(b.open(), TWRC_SUCCESS);
      ASSERT_EQ(b.sendEnable(), TWRC_SUCCESS);
      ASSERT_TRUE(gate->reached());
      // Stop before the first page: disable and close while discovery or open never answers.
      // Each waits letGoAfter at most; the thread is then left inside the backend.
      EXPECT_EQ(b.disable(), TWRC_SUCCESS);
      EXPECT_EQ(b.close(), TWRC_SUCCESS);
      EXPECT_EQ(b.bridge().state(), 3);
      EXPECT_EQ(b.sane().exits, 0) << "SANE is not ended under a call still running";
      EXPECT_TRUE(Bridge::notified().empty());
    }
    // The backend comes back after the bridge has gone, and finds nothing to touch.
    gate->release();
  }
}
