// One page from the scripted device: streamed and held pages, three passes, unknown lengths,
// and every way a page can end early, including a device that stops answering.

#include "sources/sane/PageScan.h"

#include <gtest/gtest.h>

#include <cstring>

#include "FakeSane.h"
#include "platform/foundation/Console.h"

using namespace fb::sanebridge;
using fbtest::FakeFrame;
using fbtest::FakePage;
using fbtest::FakeSane;
using fbtest::FakeWaiter;
using fbtest::makeFrame;
using fbtest::pattern;
using End = PageScan::Rows::End;

namespace {

// Holds one open device for the length of a test. Tests script pages into sane_.pages, begin()
// starts the next one, and takeAll() drains it as a caller of rows() would.
class PageScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sane_.init(), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_.open("fake:0", &handle_), SANE_STATUS_GOOD);
  }
  // SANE's order: the scan is cancelled before its handle is closed, and the handle is closed
  // before exit. The cancel also covers tests that leave a page unfinished.
  void TearDown() override {
    sane_.cancel(handle_);
    sane_.close(handle_);
    sane_.exit();
  }

  // Starts the next scripted page and begins it.
  std::unique_ptr<PageScan> begin(bool hold = false, PageLimits limits = {}) {
    EXPECT_EQ(sane_.start(handle_), SANE_STATUS_GOOD);
    // Kept in the fixture so that it outlives the returned page and a test can ask it about its
    // mode. The next begin() replaces it, so an earlier page is not read after that.
    reader_ = std::make_unique<DeviceReader>(sane_, handle_, waiter_, policy_);
    auto page = std::make_unique<PageScan>(sane_, handle_, *reader_, limits);
    // The result is stored rather than asserted, since some tests expect a page that does not
    // begin.
    began_ = page->begin(hold);
    return page;
  }

  // Every row, `perCall` at a time; the ends of the calls.
  struct Taken {
    std::vector<std::uint8_t> bytes;
    std::vector<End> ends;
    std::vector<std::int64_t> counts;
  };
  // Calls rows() until it answers with something other than More, recording the end and the row
  // count of each call so that tests can check how the rows were split.
  Taken takeAll(PageScan& page, std::int64_t perCall) {
    Taken t;
    // Room for a full call: 10 bytes a line at 7 rows a call makes 70 bytes.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(page.bytesPerLine() * perCall));
    // The bound turns a page that keeps answering More into a test failure instead of a hang.
    for (int guard = 0; guard < 100000; ++guard) {
      PageScan::Rows r = page.rows(buffer.data(), perCall);
      t.ends.push_back(r.end);
      t.counts.push_back(r.count);
      // Appended before the end is looked at, because the last call can bring rows together with
      // Done, Failed or Cancelled. Only r.count rows are taken; the rest of the buffer is left
      // over from earlier calls.
      t.bytes.insert(t.bytes.end(), buffer.begin(), buffer.begin() + r.count * page.bytesPerLine());
      if (r.end != End::More) return t;
    }
    ADD_FAILURE() << "the page never ended";
    return t;
  }

  FakeSane sane_;
  SANE_Handle handle_ = nullptr;
  FakeWaiter waiter_;
  ReadPolicy policy_;
  std::unique_ptr<DeviceReader> reader_;
  bool began_ = false;
};

// The TWAIN bytes of grey 8-bit device data with `padding` bytes after each line.
std::vector<std::uint8_t> withoutPadding(const std::vector<std::uint8_t>& data, int line,
                                         int padding) {
  std::vector<std::uint8_t> out;
  // Steps by line plus padding but copies only the line: with 10 and 3 it takes bytes 0 to 9, then
  // 13 to 22. A piece shorter than a line at the end is skipped.
  for (std::size_t at = 0; at + line <= data.size(); at += line + padding)
    out.insert(out.end(), data.begin() + at, data.begin() + at + line);
  return out;
}

}  // namespace

TEST_F(PageScanTest, AKnownPageIsStreamedWhateverTheReadSizes) {
  struct Case {
    // A device line is 13 bytes here, 10 pixels and 3 of padding. The limits therefore cover reads
    // of single bytes, of exactly one line, of several lines with a break inside one, and of more
    // than the whole page.
    std::size_t readLimit;
    std::int64_t rowsPerCall;
  } cases[] = {{1, 7}, {13, 1}, {1 << 20, 100}, {64, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("reads of " + std::to_string(c.readLimit));
    sane_.readLimit = c.readLimit;
    FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 10, 9, true, {}, 3);
    std::vector<std::uint8_t> expected = withoutPadding(f.data, 10, 3);
    sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
    auto page = begin();
    ASSERT_TRUE(began_);
    EXPECT_FALSE(page->held());
    EXPECT_EQ(page->height(), 9);
    EXPECT_EQ(page->width(), 10);
    // Counted after begin(), which may already have read something to learn whether a row comes at
    // all.
    const int readsBefore = sane_.reads;
    Taken t = takeAll(*page, c.rowsPerCall);
    EXPECT_GT(sane_.reads, readsBefore) << "read while the rows are asked for";
    EXPECT_EQ(t.bytes, expected);
    EXPECT_EQ(t.ends.back(), End::Done);
    // With 9 rows at 7 a call the counts are 7 and 2. At 3 a call the rows divide evenly, and
    // still the third call must bring both its rows and Done, with no empty fourth call.
    EXPECT_NE(t.counts.back(), 0) << "the last rows come with the end";
    EXPECT_TRUE(page->complete());
    EXPECT_FALSE(page->problem());
  }
}

// Each status is tried on a streamed and on a held page. A cancel is a problem too, but it carries
// TWCC_SUCCESS and its own end, so a caller can tell it from a device error.
TEST_F(PageScanTest, AStatusMidPageEndsItWithTheRowsThatCame) {
  struct Case {
    SANE_Status status;
    TW_UINT16 cc;
    End end;
  } cases[] = {{SANE_STATUS_JAMMED, TWCC_PAPERJAM, End::Failed},
               {SANE_STATUS_COVER_OPEN, TWCC_INTERLOCK, End::Failed},
               {SANE_STATUS_IO_ERROR, TWCC_CHECKDEVICEONLINE, End::Failed},
               {SANE_STATUS_CANCELLED, TWCC_SUCCESS, End::Cancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    for (bool hold : {false, true}) {
      FakeFrame f = makeFrame(SANE_FRAME_RGB, 8, 4, 10);
      f.failAfter = 12 * 3 + 5;  // three whole rows and part of a fourth
      f.failStatus = c.status;
      sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
      auto page = begin(hold);
      ASSERT_TRUE(began_);
      // A streamed page keeps the length it announced; a held one is known to be shorter.
      EXPECT_EQ(page->height(), hold ? 3 : 10);
      Taken t = takeAll(*page, 2);
      EXPECT_EQ(t.ends.back(), c.end);
      // 41 bytes came at 12 a row, so 36 of them are handed out and the 5 of the broken row are
      // dropped.
      EXPECT_EQ(t.bytes, std::vector<std::uint8_t>(f.data.begin(), f.data.begin() + 36));
      ASSERT_TRUE(page->problem());
      EXPECT_EQ(page->problem()->cc, c.cc);
      EXPECT_FALSE(page->complete());
      // Ends the scan on this handle before the next case starts it again.
      sane_.cancel(handle_);
    }
  }
}

TEST_F(PageScanTest, DataEndingBeforeTheAnnouncedLinesIsADeviceGone) {
  FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 5, 10);
  // 22 bytes at 5 a row are four whole rows and two bytes over, where ten rows were announced. The
  // device reports no error, so the missing lines are the only sign that something went wrong.
  f.data.resize(5 * 4 + 2);
  sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
  auto page = begin();
  Taken t = takeAll(*page, 100);
  EXPECT_EQ(t.ends.back(), End::Failed);
  EXPECT_EQ(t.bytes.size(), 20u);
  ASSERT_TRUE(page->problem());
  EXPECT_TRUE(page->problem()->endedEarly);
  EXPECT_EQ(page->problem()->cc, TWCC_CHECKDEVICEONLINE);
  EXPECT_STREQ(page->problem()->textKey, "SBDeviceGone");
}

TEST_F(PageScanTest, AnUnknownLengthIsHeldUntilItsEnd) {
  // 7.5 lines: the broken last line is dropped.
  FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 6, -1, true, pattern(6 * 7 + 3, 9));
  sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
  auto page = begin();
  ASSERT_TRUE(began_);
  EXPECT_TRUE(page->held());
  EXPECT_EQ(page->height(), 7) << "known before the first row is asked for";
  // Holding the page means that begin() has read all of it, so this count must not move while the
  // rows are taken.
  const int reads = sane_.reads;
  Taken t = takeAll(*page, 3);
  EXPECT_EQ(sane_.reads, reads) << "nothing more is read";
  EXPECT_EQ(t.bytes, std::vector<std::uint8_t>(f.data.begin(), f.data.begin() + 42));
  // Seven rows at three a call; the short last call carries the end.
  EXPECT_EQ(t.counts, (std::vector<std::int64_t>{3, 3, 1}));
  EXPECT_EQ(t.ends.back(), End::Done);
  EXPECT_TRUE(page->complete());
}

// A failure before the first whole row has to show in begin(), before a caller is told that there
// is a page. With 4 bytes a row, the 2 bytes of the second case are not enough.
TEST_F(PageScanTest, APageThatBringsNoWholeRowIsNoPage) {
  struct Case {
    const char* name;
    int lines;              // -1: held until its end
    std::size_t failAfter;  // bytes before the status
    SANE_Status status;     // SANE_STATUS_EOF: the data simply ends
    TW_UINT16 cc;
  } cases[] = {
      {"streamed, jammed as it is fed", 10, 0, SANE_STATUS_JAMMED, TWCC_PAPERJAM},
      {"streamed, cover open after half a row", 10, 2, SANE_STATUS_COVER_OPEN, TWCC_INTERLOCK},
      {"streamed, no data at all", 10, 0, SANE_STATUS_EOF, TWCC_CHECKDEVICEONLINE},
      {"held, jammed", -1, 0, SANE_STATUS_JAMMED, TWCC_PAPERJAM},
      {"held, empty", -1, 0, SANE_STATUS_EOF, TWCC_CHECKDEVICEONLINE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 100 bytes are more than any case lets through; failAfter decides how many are seen.
    FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 4, c.lines, true, pattern(100, 1));
    f.failAfter = c.failAfter;
    f.failStatus = c.status;
    sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
    auto page = begin();
    EXPECT_FALSE(began_);
    ASSERT_TRUE(page->problem());
    EXPECT_EQ(page->problem()->cc, c.cc);
    EXPECT_EQ(page->rowsDelivered(), 0);
    sane_.cancel(handle_);
  }
}

TEST_F(PageScanTest, ThreePassesAreInterleavedInAnyOrder) {
  const int width = 5, lines = 4;
  std::vector<std::uint8_t> red = pattern(width * lines, 1), green = pattern(width * lines, 80),
                            blue = pattern(width * lines, 160);
  std::vector<std::uint8_t> rgb;
  // The expected page is built pixel by pixel from the three planes, so it is the same 60 bytes
  // whichever pass came first.
  for (int i = 0; i < width * lines; ++i) rgb.insert(rgb.end(), {red[i], green[i], blue[i]});
  struct Case {
    std::vector<SANE_Frame> order;
    int lines;
  } cases[] = {{{SANE_FRAME_RED, SANE_FRAME_GREEN, SANE_FRAME_BLUE}, lines},
               {{SANE_FRAME_BLUE, SANE_FRAME_RED, SANE_FRAME_GREEN}, lines},
               {{SANE_FRAME_GREEN, SANE_FRAME_BLUE, SANE_FRAME_RED}, -1}};
  for (const Case& c : cases) {
    FakePage p;
    for (std::size_t i = 0; i < 3; ++i) {
      const SANE_Frame f = c.order[i];
      // Only the third frame is marked as the last one; that mark tells the reader when to stop
      // starting frames.
      p.frames.push_back(makeFrame(f, 8, width, c.lines, i == 2,
                                   f == SANE_FRAME_RED     ? red
                                   : f == SANE_FRAME_GREEN ? green
                                                           : blue));
    }
    sane_.pages.push_back(p);
    const int startsBefore = sane_.starts;
    auto page = begin();
    ASSERT_TRUE(began_);
    // No row can be finished before the last colour has come, so a page in three passes is held
    // even when its length is known.
    EXPECT_TRUE(page->held());
    EXPECT_EQ(sane_.starts - startsBefore, 3) << "one start per frame";
    EXPECT_EQ(page->pixel(), TwainPixel::Rgb);
    // The case with -1 lines must find the same height from its data: 20 bytes a pass at 5 a line
    // are 4 lines.
    EXPECT_EQ(page->height(), lines);
    Taken t = takeAll(*page, 100);
    EXPECT_EQ(t.bytes, rgb);
    EXPECT_EQ(t.ends.back(), End::Done);
  }
}

TEST_F(PageScanTest, AThreePassPageWhoseLaterPassFailsKeepsWhatCame) {
  FakePage p;
  p.frames.push_back(makeFrame(SANE_FRAME_RED, 8, 2, 3, false, {10, 11, 12, 13, 14, 15}));
  p.frames.push_back(makeFrame(SANE_FRAME_GREEN, 8, 2, 3, false, {20, 21, 22, 23, 24, 25}));
  // Green stops after the two pixels of its first row, and blue is never reached.
  p.frames.back().failAfter = 2;
  p.frames.back().failStatus = SANE_STATUS_IO_ERROR;
  p.frames.push_back(makeFrame(SANE_FRAME_BLUE, 8, 2, 3, true));
  sane_.pages.push_back(p);
  auto page = begin();
  ASSERT_TRUE(began_);
  Taken t = takeAll(*page, 10);
  // Samples that never came stay 0. The first row has red and green (10, 20, 0 and 11, 21, 0); the
  // other two have only red, such as 12, 0, 0. The height follows the red pass, which was whole.
  EXPECT_EQ(t.bytes, (std::vector<std::uint8_t>{10, 20, 0, 11, 21, 0, 12, 0, 0, 13, 0, 0, 14, 0, 0,
                                                15, 0, 0}));
  EXPECT_EQ(t.ends.back(), End::Failed);
  EXPECT_EQ(page->problem()->cc, TWCC_CHECKDEVICEONLINE);
}

TEST_F(PageScanTest, FramesBeyondThePageAreReadAndDropped) {
  // An RGB page followed by an infrared frame.
  FakePage p;
  // Not marked as the last frame although the picture is whole, so another start has to follow
  // before the page is complete.
  p.frames.push_back(makeFrame(SANE_FRAME_RGB, 8, 2, 2, false));
  p.frames.push_back(makeFrame(SANE_FRAME_GRAY, 8, 2, 2, true));
  const std::vector<std::uint8_t> rgb = p.frames[0].data;
  sane_.pages.push_back(p);
  auto page = begin();
  Taken t = takeAll(*page, 10);
  EXPECT_EQ(t.bytes, rgb);
  EXPECT_EQ(t.ends.back(), End::Done);
  EXPECT_TRUE(page->complete());
  EXPECT_EQ(sane_.starts, 2) << "the extra frame was started and read to its end";
}

TEST_F(PageScanTest, ADeviceSendingBeyondItsPageIsCutOff) {
  FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 4, 2, true, pattern(4 * 2 + 1000, 3));
  sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
  PageLimits small;
  // The page takes 8 bytes and 1000 more follow, ten times what this limit lets through.
  small.maxOverrunBytes = 100;
  auto page = begin(false, small);
  Taken t = takeAll(*page, 10);
  EXPECT_EQ(t.bytes, std::vector<std::uint8_t>(f.data.begin(), f.data.begin() + 8));
  // The rows and the device are judged apart: Done says that every row came, while complete() and
  // problem() tell about the rest of the transfer.
  EXPECT_EQ(t.ends.back(), End::Done) << "the page itself is whole";
  EXPECT_FALSE(page->complete()) << "but the device is not trusted for the next one";
  ASSERT_TRUE(page->problem());

  // 50 bytes too many stay under the limit of 100, so they are read away and the page counts as
  // complete.
  FakeFrame modest = makeFrame(SANE_FRAME_GRAY, 8, 4, 2, true, pattern(4 * 2 + 50, 3));
  sane_.pages.push_back({SANE_STATUS_GOOD, {modest}});
  auto second = begin(false, small);
  takeAll(*second, 10);
  EXPECT_TRUE(second->complete()) << "a little extra is simply dropped";
}

TEST_F(PageScanTest, APageTooLargeToHoldFails) {
  FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 100, -1, true, pattern(100 * 50, 3));
  sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
  PageLimits small;
  // Room for 20 of the 50 rows. The page still begins, since whole rows came, and the failure is
  // reported only once those rows have been handed out.
  small.maxHeldBytes = 100 * 20;
  fb::ConsoleCapture console;
  auto page = begin(false, small);
  ASSERT_TRUE(began_);
  EXPECT_EQ(page->height(), 20);
  Taken t = takeAll(*page, 100);
  EXPECT_EQ(t.ends.back(), End::Failed);
  EXPECT_EQ(page->problem()->cc, TWCC_LOWMEMORY);
}

TEST_F(PageScanTest, UnusableFramesAreRefusedBeforeAnyRow) {
  FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 4, 2);
  const int jpeg = 0x0B;  // beyond the SANE_Frame enumeration
  // Copies the raw code into the field, because casting an int outside the enumeration's range is
  // undefined in C++.
  std::memcpy(&f.params.format, &jpeg, sizeof jpeg);
  sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
  fb::ConsoleCapture console;
  auto page = begin();
  EXPECT_FALSE(began_);
  ASSERT_TRUE(page->problem());
  EXPECT_EQ(page->problem()->cc, TWCC_OPERATIONERROR);
  EXPECT_TRUE(console.contains("not supported"));
}

TEST_F(PageScanTest, ADeviceThatStopsSendingTimesOutOnTheVirtualClock) {
  struct Case {
    // Without a descriptor (-1) the reader can only pause and try again; with one it waits on that
    // descriptor. The checks at the end make sure that the two ways are never mixed.
    int selectFd;
  } cases[] = {{-1}, {42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selectFd);
    sane_.nonBlockingSupported = true;
    sane_.selectFd = c.selectFd;
    policy_.stallTimeout = std::chrono::seconds(30);
    FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 4, 10);
    f.failAfter = 8;  // two rows, then nothing ever again
    // In non-blocking mode, GOOD with no bytes is how SANE says that nothing has come yet, so only
    // the clock can end this page.
    f.failStatus = SANE_STATUS_GOOD;
    sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
    // A new waiter for each case puts the elapsed time and the counters back to zero.
    waiter_ = FakeWaiter();
    auto page = begin();
    ASSERT_TRUE(reader_->nonBlocking());
    Taken t = takeAll(*page, 100);
    EXPECT_EQ(t.bytes.size(), 8u);
    EXPECT_EQ(t.ends.back(), End::Failed);
    ASSERT_TRUE(page->problem());
    EXPECT_TRUE(page->problem()->timedOut);
    EXPECT_GE(waiter_.elapsed(), std::chrono::seconds(30));
    // The upper bound shows that the timeout is not overshot by a long last wait.
    EXPECT_LT(waiter_.elapsed(), std::chrono::seconds(31));
    if (c.selectFd >= 0) {
      EXPECT_EQ(waiter_.waitedOnFd, 42);
      EXPECT_EQ(waiter_.pauses, 0);
    } else {
      EXPECT_GT(waiter_.pauses, 0);
      EXPECT_EQ(waiter_.waits, 0);
    }
    sane_.cancel(handle_);
  }
}

TEST_F(PageScanTest, ASlowDeviceIsWaitedForWithinTheTimeout) {
  sane_.nonBlockingSupported = true;
  policy_.stallTimeout = std::chrono::seconds(5);
  FakeFrame f = makeFrame(SANE_FRAME_GRAY, 8, 4, 3);
  f.idleReads = 200;  // two seconds of nothing at 10 ms a pause
  sane_.pages.push_back({SANE_STATUS_GOOD, {f}});
  auto page = begin();
  Taken t = takeAll(*page, 100);
  EXPECT_EQ(t.ends.back(), End::Done);
  EXPECT_EQ(t.bytes, f.data);
  // One pause for each idle read, 2 seconds in all and well within the 5 allowed.
  EXPECT_EQ(waiter_.pauses, 200);
}
