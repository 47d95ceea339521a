// Device faults on the scripted device: what the program gets back, what the user is told, and
// that the device is left cancelled and closed.

#include <gtest/gtest.h>

#include "BridgeHarness.h"
#include "platform/foundation/Console.h"
#include "sources/sane/BridgeTexts.h"

using namespace fbtest;
using fb::plist::Dictionary;

// Each case gets its own Bridge, whose constructor clears RecordingUi::told, so the comparison
// with the whole list also fails if a message is left over, doubled or extra.
TEST(BridgeFaults, NoDeviceToOpen) {
  struct Case {
    const char* name;
    const char* device;
    bool emptyList;
    SANE_Status openStatus;
    TW_UINT16 cc;
    const char* message;
  } cases[] = {
      {"nothing listed", "", true, SANE_STATUS_GOOD, TWCC_NODS,
       "No scanner was found. Connect a scanner and try again."},
      {"the chosen one is gone", "fake:9", false, SANE_STATUS_INVAL, TWCC_NODS,
       "No scanner was found. Connect a scanner and try again."},
      {"in use elsewhere", "fake:0", false, SANE_STATUS_DEVICE_BUSY, TWCC_CHECKDEVICEONLINE,
       "The scanner is busy with another program."},
      {"not allowed", "fake:0", false, SANE_STATUS_ACCESS_DENIED, TWCC_DENIED,
       "The scanner reported an error: Access to resource has been denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge b(Dictionary{{"Device", c.device}});
    if (c.emptyList) b.sane().deviceList.clear();
    b.sane().openStatus[c.device] = c.openStatus;
    fb::ConsoleCapture console;
    // The open waits for no device; the Scan's start finds none and asks to be closed.
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    EXPECT_EQ(b.enable(), TWRC_SUCCESS);
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(b.condition(), c.cc);
    // The close request does not end the session by itself. The source stays enabled until the
    // program answers with the disable that follows, so state 5 is right here although no device
    // was opened.
    EXPECT_EQ(b.bridge().state(), 5);
    EXPECT_TRUE(console.contains(c.message));
    EXPECT_EQ(RecordingUi::told,
              std::vector<std::string>{std::string("Zelvora SANE Bridge: ") + c.message});
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.sane().exits, 1) << "SANE is ended again";
  }
}

TEST(BridgeFaults, SaneThatCannotStart) {
  Bridge b;
  // The failure comes from SANE's own start, before any device is looked up. That is why opens
  // stays 0 below, and why exits stays 0 here but is 1 in NoDeviceToOpen: the exit is paired only
  // with a start that succeeded.
  b.sane().initStatus = SANE_STATUS_NO_MEM;
  fb::ConsoleCapture console;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  EXPECT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_EQ(b.condition(), TWCC_LOWMEMORY);
  EXPECT_TRUE(console.contains("SANE cannot start: Out of memory"));
  EXPECT_EQ(RecordingUi::told.size(), 1u);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().opens, 0);
  EXPECT_EQ(b.sane().exits, 0) << "nothing to end";
}

TEST(BridgeFaults, AFirstSheetThatCannotStart) {
  struct Case {
    SANE_Status status;
    TW_UINT16 cc;
    const char* message;
  } cases[] = {
      {SANE_STATUS_NO_DOCS, TWCC_NOMEDIA, "The document feeder is empty."},
      {SANE_STATUS_JAMMED, TWCC_PAPERJAM, "The paper is jammed in the feeder."},
      {SANE_STATUS_COVER_OPEN, TWCC_INTERLOCK, "The scanner's cover is open."},
      {SANE_STATUS_IO_ERROR, TWCC_CHECKDEVICEONLINE,
       "The scanner reported an error: Error during device I/O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
    // A page with a fault status and no frames makes the start of the sheet fail, so no row is
    // ever read. Faults in the middle of a page are scripted through failAfter on a frame instead.
    b.sane().pages.push_back({c.status, {}});
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    // The start fails on the bridge's thread: the close request, and why at the next call.
    EXPECT_EQ(b.enable(), TWRC_SUCCESS);
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(b.condition(), c.cc);
    EXPECT_EQ(b.bridge().state(), 5) << "enabled, for the disable the close request asks for";
    EXPECT_EQ(RecordingUi::told,
              std::vector<std::string>{std::string("Zelvora SANE Bridge: ") + c.message});
    // At least one cancel is required, not an exact number, because the device must be left
    // cancelled even when the start itself failed and no page came of it.
    EXPECT_GE(b.sane().cancels, 1);
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
  }
}

TEST(BridgeFaults, AFaultMidPageDeliversTheRowsAndEndsTheBatch) {
  struct Case {
    SANE_Status status;
    TW_UINT16 cc;
    const char* message;
  } cases[] = {
      {SANE_STATUS_JAMMED, TWCC_PAPERJAM, "The paper is jammed in the feeder."},
      {SANE_STATUS_COVER_OPEN, TWCC_INTERLOCK, "The scanner's cover is open."},
      {SANE_STATUS_IO_ERROR, TWCC_CHECKDEVICEONLINE,
       "The scanner stopped responding in the middle of a page."},
      {SANE_STATUS_EOF, TWCC_CHECKDEVICEONLINE,
       "The scanner stopped responding in the middle of a page."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
    addPages(b.sane(), 3);
    // A row is 16 bytes (16 grey pixels of 8 bits), so the fault comes at byte 83: five whole
    // rows, 80 bytes, and 3 bytes of the sixth. The fault sits on the second page, so that the
    // first one proves the batch was running well.
    b.sane().pages[1].frames[0].failAfter = 16 * 5 + 3;
    b.sane().pages[1].frames[0].failStatus = c.status;
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    ASSERT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
    TW_UINT16 count = 0;
    ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
    // Two scripted sheets are left at this point, yet the count is 1: it tells that another page
    // follows, not how many are in the feeder.
    ASSERT_EQ(count, 1);
    fb::ConsoleCapture console;
    Received r = b.receivePage();
    EXPECT_EQ(r.lastCode(), TWRC_FAILURE);
    EXPECT_EQ(b.condition(), c.cc);
    // The announced length stays at the full 12 rows although only five are delivered, so a
    // program must go by the rows it received and not by ImageLength.
    EXPECT_EQ(r.info.ImageLength, 12);
    EXPECT_EQ(r.bytes.size(), 16u * 5) << "five whole rows arrived";
    // addPages() seeds page i with 31 * i + 5, which is 36 for the second page. The same call
    // rebuilds its 192 bytes, and the first 80 must match; the 3 bytes of the unfinished row are
    // dropped.
    const std::vector<std::uint8_t> sent = pattern(16 * 12, 31 + 5);
    EXPECT_EQ(r.bytes, std::vector<std::uint8_t>(sent.begin(), sent.begin() + 80));
    EXPECT_TRUE(console.contains("page 2 ended after 5 of its rows"));
    EXPECT_EQ(RecordingUi::told,
              std::vector<std::string>{std::string("Zelvora SANE Bridge: ") + c.message});
    // Taken before the transfer is ended, because that is the step which would start the next
    // sheet. An unchanged number afterwards shows that the third page stayed in the feeder.
    const int starts = b.sane().starts;
    ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0) << "the batch ends at a faulty sheet";
    EXPECT_EQ(b.sane().starts, starts) << "no further sheet is fed";
    EXPECT_EQ(b.bridge().state(), 5);
    EXPECT_EQ(RecordingUi::told.size(), 1u) << "said once";
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
  }
}

TEST(BridgeFaults, APageCancelledAtTheDevice) {
  Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
  addPages(b.sane(), 2);
  // The cancel arrives after 40 of the page's 192 bytes, in the middle of the third row. Unlike
  // the faults above it must come back as TWRC_CANCEL and not as TWRC_FAILURE.
  b.sane().pages[0].frames[0].failAfter = 40;
  b.sane().pages[0].frames[0].failStatus = SANE_STATUS_CANCELLED;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  Received r = b.receivePage();
  EXPECT_EQ(r.lastCode(), TWRC_CANCEL);
  EXPECT_TRUE(RecordingUi::told.empty()) << "the user cancelled; nothing to tell";
  // Starts at 9 so that the 0 expected below can only come from endXfer() writing it.
  TW_UINT16 count = 9;
  ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
}

TEST(BridgeFaults, AStalledDeviceEndsThePageAfterTheReadTimeout) {
  Bridge b(Dictionary{{"ReadTimeout", 45}});
  // A non-blocking read may return SANE_STATUS_GOOD with no data. That is how the silence after
  // three rows looks to the bridge, which then has to keep time itself instead of being stuck in
  // the read.
  b.sane().nonBlockingSupported = true;
  addPages(b.sane(), 1);
  b.sane().pages[0].frames[0].failAfter = 16 * 3;
  b.sane().pages[0].frames[0].failStatus = SANE_STATUS_GOOD;  // then silence
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  Received r = b.receivePage();
  EXPECT_EQ(r.lastCode(), TWRC_FAILURE);
  EXPECT_EQ(b.condition(), TWCC_CHECKDEVICEONLINE);
  EXPECT_EQ(r.bytes.size(), 16u * 3);
  // The time is read from the harness's virtual clock, so the test does not take 45 real seconds.
  // The two bounds together show that the bridge neither gives up early nor overshoots ReadTimeout
  // by a second or more.
  EXPECT_GE(b.waiter().elapsed(), std::chrono::seconds(45));
  EXPECT_LT(b.waiter().elapsed(), std::chrono::seconds(46));
  EXPECT_EQ(b.endXfer(), TWRC_SUCCESS);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(BridgeFaults, ANextSheetThatJamsEndsTheBatchAfterTheGoodPage) {
  Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}, {"Language", 5}});
  addPages(b.sane(), 1);
  // The jam belongs to the second sheet, which is started while the first page's transfer is being
  // ended. endXfer() therefore still succeeds, and the fault shows only in the count of 0 and in
  // the message.
  b.sane().pages.push_back({SANE_STATUS_JAMMED, {}});
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
  fb::ConsoleCapture console;
  TW_UINT16 count = 9;
  ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS) << "the page itself went well";
  EXPECT_EQ(count, 0);
  const std::string german =
      fb::sanebridge::BridgeTexts(std::string(FB_TEST_SOURCE_TREE) + "/sources/sane/Resources", 5)
          .text("SBJammed");
  // Makes sure the table really gave a translation. If it held the English sentence, the
  // comparison below would pass without showing that the Language setting was used.
  ASSERT_NE(german, "The paper is jammed in the feeder.");
  EXPECT_EQ(RecordingUi::told, std::vector<std::string>{"Zelvora SANE Bridge: " + german})
      << "in the bridge's own language";
  EXPECT_TRUE(console.contains(german));
}

TEST(BridgeFaults, AnUnusableFrameFailsTheStartWithAMessage) {
  Bridge b;
  addPages(b.sane(), 1);
  // Only the announced depth is changed; the sheet's start status stays good. The bridge itself
  // has to turn the frame down from its parameters, before it announces a page to the program.
  b.sane().pages[0].frames[0].params.depth = 4;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  fb::ConsoleCapture console;
  EXPECT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_EQ(b.condition(), TWCC_OPERATIONERROR);
  EXPECT_TRUE(console.contains("grey frames of 4 bits are not supported"));
  ASSERT_EQ(RecordingUi::told.size(), 1u);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.bridge().state(), 4);
}
