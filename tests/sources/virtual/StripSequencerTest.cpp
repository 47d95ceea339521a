/*
 * Checks how StripSequencer cuts a page into strips. A StripPlan gives the page size, the strip
 * size and the faults to play, and each call to next() with a buffer size in bytes yields the
 * following Strip. The sequencer keeps its position between calls, so the expected lists depend on
 * the order of calls. Most plans run through runToEnd, while the later tests call next() by hand
 * to vary the buffer or look at the state after the end.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "sources/virtual/StripSequencer.h"

using namespace fb::virtualfeeder;
using Kind = Strip::Kind;

namespace fb::virtualfeeder {
// The kind's numeric value indexes names, so the texts must stay in the order of the enumerators
// of Strip::Kind. The operator sits in the namespace of Strip so that argument-dependent lookup
// finds it when a failed comparison is printed.
std::ostream& operator<<(std::ostream& out, const Strip& s) {
  const char* names[] = {"Rows", "Cancel", "Fail", "BufferTooSmall", "Finished"};
  return out << names[static_cast<int>(s.kind)] << "(" << s.y0 << "," << s.rows
             << (s.last ? ",last" : "") << ")";
}
}  // namespace fb::virtualfeeder

namespace {

Strip rows(std::int64_t y0, std::int64_t n, bool last = false) {
  return {Kind::Rows, y0, n, last};
}
Strip cancel(std::int64_t y0) {
  return {Kind::Cancel, y0, 0, false};
}
Strip fail(std::int64_t y0) {
  return {Kind::Fail, y0, 0, false};
}

// Every strip of a page until the sequencer reports it finished.
std::vector<Strip> runToEnd(const StripPlan& plan, std::uint32_t buffer) {
  StripSequencer seq(plan);
  std::vector<Strip> out;
  // The bound turns a page that never finishes into a test failure instead of a hang.
  for (int guard = 0; guard < 1000; ++guard) {
    Strip s = seq.next(buffer);
    if (s.kind == Kind::Finished) return out;
    out.push_back(s);
  }
  ADD_FAILURE() << "the page never ended";
  return out;
}

// With the default of 3 bytes per row, a 10-byte buffer holds 3 whole rows and a 100-byte buffer
// holds 33, more than the whole page of 10.
StripPlan plan(std::int64_t height, std::int64_t rowsPerStrip, std::int64_t bytesPerRow = 3) {
  StripPlan p;
  p.height = height;
  p.rowsPerStrip = rowsPerStrip;
  p.bytesPerRow = bytesPerRow;
  return p;
}

}  // namespace

TEST(StripSequencer, StripsFollowTheSettingsAndTheBuffer) {
  auto zero = plan(10, 4);
  zero.zeroRowStrips = true;
  auto extra = plan(10, 4);
  extra.extraRows = 3;
  auto cancelHalf = plan(10, 4);
  cancelHalf.cancelAfterRows = 5;
  auto failAtOnce = plan(10, 4);
  // Zero is a real limit here and not "no fault": the page fails before its first row.
  failAtOnce.failAfterRows = 0;
  auto failBeyond = plan(10, 4);
  // A limit past the 10 rows of the page still fires once they are sent, and the strip before it
  // is then not marked last.
  failBeyond.failAfterRows = 20;
  auto failFirst = plan(10, 4);
  failFirst.cancelAfterRows = 5;
  failFirst.failAfterRows = 3;
  auto tie = plan(10, 4);
  tie.cancelAfterRows = 3;
  tie.failAfterRows = 3;
  auto zeroThenCancel = plan(10, 4);
  zeroThenCancel.zeroRowStrips = true;
  // The limit falls on a strip boundary, so row 8 brings the cancel where an empty strip would
  // otherwise come.
  zeroThenCancel.cancelAfterRows = 8;
  auto extraThenFail = plan(10, 0);
  extraThenFail.extraRows = 5;
  // The page has 10 + 5 = 15 rows and the buffer holds 333, so it is the fault that cuts the
  // single strip to 12 rows.
  extraThenFail.failAfterRows = 12;

  struct Case {
    const char* name;
    StripPlan plan;
    std::uint32_t buffer;
    std::vector<Strip> strips;
  } cases[] = {
      {"by rows per strip", plan(10, 4), 100, {rows(0, 4), rows(4, 4), rows(8, 2, true)}},
      {"whole page in one strip", plan(10, 0), 30, {rows(0, 10, true)}},
      {"buffer limits the strip",
       plan(10, 0),
       10,
       {rows(0, 3), rows(3, 3), rows(6, 3), rows(9, 1, true)}},
      {"buffer below rows per strip",
       plan(10, 8, 5),
       12,
       {rows(0, 2), rows(2, 2), rows(4, 2), rows(6, 2), rows(8, 2, true)}},
      {"zero-row strips between",
       zero,
       100,
       {rows(0, 4), rows(4, 0), rows(4, 4), rows(8, 0), rows(8, 2, true)}},
      {"extra rows", extra, 100, {rows(0, 4), rows(4, 4), rows(8, 4), rows(12, 1, true)}},
      {"cancel halfway", cancelHalf, 100, {rows(0, 4), rows(4, 1), cancel(5)}},
      {"fail before any row", failAtOnce, 100, {fail(0)}},
      {"fail after the last row", failBeyond, 100, {rows(0, 4), rows(4, 4), rows(8, 2), fail(10)}},
      {"the earlier fault wins", failFirst, 100, {rows(0, 3), fail(3)}},
      {"cancel wins a tie", tie, 100, {rows(0, 3), cancel(3)}},
      {"no zero strip before a fault",
       zeroThenCancel,
       100,
       {rows(0, 4), rows(4, 0), rows(4, 4), cancel(8)}},
      {"fault among the extra rows", extraThenFail, 1000, {rows(0, 12), fail(12)}},
  };
  for (const auto& c : cases) EXPECT_EQ(runToEnd(c.plan, c.buffer), c.strips) << c.name;
}

TEST(StripSequencer, ABufferBelowOneRowChangesNothing) {
  // At 7 bytes per row, 6 bytes hold no row and 7 hold one. The next strip then takes four full
  // rows from row 1: strips are counted from the current position, not aligned to multiples of
  // four.
  StripSequencer seq(plan(10, 4, 7));
  EXPECT_EQ(seq.next(6).kind, Kind::BufferTooSmall);
  EXPECT_EQ(seq.next(0).kind, Kind::BufferTooSmall);
  EXPECT_EQ(seq.rowsSent(), 0);
  EXPECT_EQ(seq.next(7), rows(0, 1));
  EXPECT_EQ(seq.next(1000), rows(1, 4));
}

TEST(StripSequencer, AnEndedPageStaysEnded) {
  StripSequencer seq(plan(2, 0));
  EXPECT_EQ(seq.next(100), rows(0, 2, true));
  EXPECT_TRUE(seq.finished());
  EXPECT_EQ(seq.next(100).kind, Kind::Finished);
  // One byte is less than a row, yet the end of the page is reported before the buffer size is
  // looked at.
  EXPECT_EQ(seq.next(1).kind, Kind::Finished);
}

TEST(StripSequencer, AStalledPageSendsEmptyStripsForEver) {
  auto stalled = plan(10, 4);
  // The stall cuts the second strip to one row, 4 + 1 = 5, and from then on the position stays at
  // 5.
  stalled.stallAfterRows = 5;
  StripSequencer seq(stalled);
  EXPECT_EQ(seq.next(1000), rows(0, 4));
  EXPECT_EQ(seq.next(1000), rows(4, 1));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(seq.next(1000), rows(5, 0));
  EXPECT_FALSE(seq.finished());
}
