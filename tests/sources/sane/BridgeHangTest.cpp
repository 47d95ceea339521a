// Devices that stop answering, on the scripted device: SANE runs on the bridge's own thread, so
// a sane_start that never returns ends the batch's start after "ReadTimeout" with the device
// fault and the close request, a driver that hangs in sane_cancel or sane_close holds the
// program for a bounded time only, and in every case the source still closes and goes (its
// thread left behind). A hanging driver waits at a Gate, opened when the test is over, so that
// the thread left behind ends.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "BridgeHarness.h"
#include "Gate.h"
#include "sources/sane/DeviceThread.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

const char* kStoppedAnswering = "The scanner stopped responding in the middle of a page.";

}  // namespace

TEST(BridgeHangs, ADeviceThatNeverAnswersStartEndsTheStartAfterTheReadTimeout) {
  auto gate = std::make_shared<Gate>();
  {
    Bridge b(Dictionary{{"ReadTimeout", 1}, {"Source", "Automatic Document Feeder"}});
    addPages(b.sane(), 2);
    b.sane().onStart = [gate] { gate->wait(); };
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    const auto started = Clock::now();
    // The enable returns at once; the close request comes once the start went unanswered.
    EXPECT_EQ(b.enable(), TWRC_SUCCESS);
    const double waited = secondsSince(started);
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(b.condition(), TWCC_CHECKDEVICEONLINE);
    ASSERT_EQ(RecordingUi::told.size(), 1u);
    EXPECT_NE(RecordingUi::told[0].find(kStoppedAnswering), std::string::npos)
        << RecordingUi::told[0];
    // Disabling and closing do not wait for the device again.
    const auto closing = Clock::now();
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.bridge().state(), 3);
    EXPECT_LT(secondsSince(closing), 1.0);
  }
  gate->release();
}

TEST(BridgeHangs, ADriverThatHangsInCancelOrCloseCannotHoldTheBatchOrTheEnd) {
  for (const bool inCancel : {true, false}) {
    SCOPED_TRACE(inCancel ? "sane_cancel" : "sane_close");
    auto gate = std::make_shared<Gate>();
    const auto begun = Clock::now();
    {
      Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
      addPages(b.sane(), 3);
      ASSERT_EQ(b.open(), TWRC_SUCCESS);
      ASSERT_EQ(b.enable(), TWRC_SUCCESS);
      EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
      TW_UINT16 count = 0;
      ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
      EXPECT_EQ(count, 1);
      // Stop: the pending pages are reset, which cancels the sheet in the device, and the
      // source is closed; the driver never comes back from one of them.
      (inCancel ? b.sane().onCancel : b.sane().onClose) = [gate] { gate->wait(); };
      EXPECT_EQ(b.reset(), TWRC_SUCCESS);
      EXPECT_EQ(b.bridge().state(), 5);
      EXPECT_EQ(b.disable(), TWRC_SUCCESS);
      EXPECT_EQ(b.close(), TWRC_SUCCESS);
      EXPECT_EQ(b.bridge().state(), 3);
    }
    // The driver was waited for a second (the harness's bound) and nothing after it waited
    // again: the source went without the driver.
    EXPECT_LT(secondsSince(begun), 6.0);
    gate->release();
  }
}

TEST(BridgeHangs, AStripOfASlowDeviceComesBackWithoutRowsInsteadOfWaiting) {
  // A device thread whose read takes longer than a strip may wait: the read goes on there and
  // the strip returns; the next strip picks the data up.
  auto gate = std::make_shared<Gate>();
  auto fake = std::make_unique<FakeSane>();
  FakeSane& sane = *fake;
  addPages(sane, 1);
  fb::sanebridge::ThreadedBackend thread(std::move(fake), std::chrono::seconds(30),
                                         std::chrono::milliseconds(500));
  SANE_Handle h = nullptr;
  ASSERT_EQ(thread.init(), SANE_STATUS_GOOD);
  ASSERT_EQ(thread.open("fake:0", &h), SANE_STATUS_GOOD);
  ASSERT_EQ(thread.start(h), SANE_STATUS_GOOD);
  bool ran = false;
  const auto started = Clock::now();
  EXPECT_FALSE(thread.startJob(
      [gate, &ran] {
        gate->wait();
        ran = true;
      },
      std::chrono::milliseconds(50)));
  EXPECT_LT(secondsSince(started), 1.0);
  EXPECT_FALSE(thread.lost());
  gate->release();
  EXPECT_TRUE(thread.collectJob(std::chrono::seconds(5)));
  EXPECT_TRUE(ran);
  thread.cancel(h);
  thread.close(h);
  thread.exit();
  EXPECT_FALSE(thread.lost());
}
