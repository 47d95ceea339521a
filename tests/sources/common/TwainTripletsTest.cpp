/*
 * Drives the triplet dispatcher with a source whose handlers only record their calls, and compares
 * the outcome with a separately written table. A call passes the source's state and condition code
 * to the dispatcher, which either runs one handler or refuses. The reason for a refusal is then
 * fetched with a status query, as a program would do it. The table is run through states 3 to 7
 * and again with null records, and unlisted triplets are tried separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/common/TwainTriplets.h"

using fb::sourcekit::inStates;
using fb::sourcekit::TripletTable;

namespace {

// A source whose handlers only record that they ran and answer with a code of their own.
class RecordingSource {
 public:
  struct Result {
    TW_UINT16 rc;
    TW_UINT16 cc;
  };
  // The handlers never change the state, so a test sets it directly and it stays put during a
  // call.
  int state = 3;
  // Handed to dispatch along with the state; it keeps the code of the last call until a status
  // query asks for it.
  TW_UINT16 condition = TWCC_SUCCESS;
  std::vector<std::string> calls;
  pTW_IDENTITY lastOrigin = nullptr;
  void* lastData = nullptr;
  // What the handlers return. Tests set it to an unusual pair to prove that the answer is passed
  // on unchanged.
  Result answer{TWRC_SUCCESS, TWCC_SUCCESS};

  TW_UINT16 entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF d) {
    return TripletTable<RecordingSource>::dispatch(*this, state, condition, origin, dg, dat, msg,
                                                   d);
  }

 private:
  // The handlers below are private, so the dispatcher needs friendship to call them.
  template <class>
  friend class fb::sourcekit::TripletTable;
  Result record(const char* name, pTW_IDENTITY origin, void* data) {
    calls.push_back(name);
    lastOrigin = origin;
    lastData = data;
    return answer;
  }
// Turns the handler's own name into the recorded text, so the strings in kRows must match these
// names exactly. The handlers share one signature and differ in nothing but that name.
#define FB_HANDLER(name)                 \
  Result name(pTW_IDENTITY o, void* d) { \
    return record(#name, o, d);          \
  }
  FB_HANDLER(identityGet)
  FB_HANDLER(openDs)
  FB_HANDLER(closeDs)
  FB_HANDLER(entryPointSet)
  FB_HANDLER(enableDs)
  FB_HANDLER(enableDsUiOnly)
  FB_HANDLER(disableDs)
  FB_HANDLER(processEvent)
  FB_HANDLER(xferGroupGet)
  FB_HANDLER(setupMemXferGet)
  FB_HANDLER(setupFileXferGet)
  FB_HANDLER(setupFileXferGetDefault)
  FB_HANDLER(setupFileXferSet)
  FB_HANDLER(pendingGet)
  FB_HANDLER(pendingEndXfer)
  FB_HANDLER(pendingReset)
  FB_HANDLER(imageInfoGet)
  FB_HANDLER(imageMemXferGet)
  FB_HANDLER(imageFileXferGet)
#undef FB_HANDLER
};

// states is a bit mask as built by inStates, and needsData says whether a null record must be
// refused.
struct Row {
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  unsigned states;
  bool needsData;
  const char* handler;
};

// The whole table, written out independently of the one under test.
const Row kRows[] = {
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, inStates({3, 4, 5, 6, 7}), true, "identityGet"},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, inStates({3}), true, "openDs"},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, inStates({4}), false, "closeDs"},
    {DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, inStates({3, 4}), true, "entryPointSet"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, inStates({4}), true, "enableDs"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, inStates({4}), true, "enableDsUiOnly"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, inStates({5}), false, "disableDs"},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, inStates({5, 6, 7}), false, "processEvent"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, inStates({4, 5, 6}), true, "xferGroupGet"},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, inStates({4, 5, 6}), true, "setupMemXferGet"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, inStates({4, 5, 6}), true, "setupFileXferGet"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, inStates({4, 5, 6}), true,
     "setupFileXferGetDefault"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, inStates({4, 6}), true, "setupFileXferSet"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, inStates({4, 5, 6, 7}), true, "pendingGet"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, inStates({6, 7}), true, "pendingEndXfer"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, inStates({6}), true, "pendingReset"},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, inStates({6, 7}), true, "imageInfoGet"},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, inStates({6, 7}), true, "imageMemXferGet"},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, inStates({6}), false, "imageFileXferGet"},
};

// Fetches the condition code through the dispatcher itself and so also checks, at each use, that
// the query succeeds.
TW_UINT16 statusOf(RecordingSource& source) {
  TW_STATUS status{};
  // A nonzero value beforehand shows that the query really writes this field.
  status.Reserved = 77;
  EXPECT_EQ(source.entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.Reserved, 0);
  return status.ConditionCode;
}

}  // namespace

TEST(TwainTriplets, AnswersCarryTheirConditionCode) {
  constexpr fb::sourcekit::TwainResult good = fb::sourcekit::ok();
  EXPECT_EQ(good.rc, TWRC_SUCCESS);
  EXPECT_EQ(good.cc, TWCC_SUCCESS);
  // constexpr makes the compiler evaluate both helpers, so they must stay usable in constant
  // expressions.
  constexpr fb::sourcekit::TwainResult bad = fb::sourcekit::failure(TWCC_BADVALUE);
  EXPECT_EQ(bad.rc, TWRC_FAILURE);
  EXPECT_EQ(bad.cc, TWCC_BADVALUE);
}

TEST(TwainTriplets, StatesAreBits) {
  EXPECT_EQ(inStates({}), 0u);
  EXPECT_EQ(inStates({3}), 0x08u);
  // State n is bit n: states 4, 6 and 7 give 0x10 + 0x40 + 0x80 = 0xD0.
  EXPECT_EQ(inStates({4, 6, 7}), 0xD0u);
}

TEST(TwainTriplets, EachTripletReachesItsHandlerInItsStatesOnly) {
  for (const Row& row : kRows) {
    for (int state = 3; state <= 7; ++state) {
      // A new source for each state, so no recorded call or condition code carries over.
      RecordingSource source;
      source.state = state;
      // Neither code is one the dispatcher gives for a refusal here, so seeing them proves they
      // came from the handler.
      source.answer = {TWRC_CHECKSTATUS, TWCC_BADCAP};
      TW_IDENTITY origin{};
      // Only the address matters: the recording handlers store the pointer and never read through
      // it as a TWAIN record.
      int record = 0;
      TW_UINT16 rc = source.entry(&origin, row.dg, row.dat, row.msg, &record);
      SCOPED_TRACE(std::string(row.handler) + " in state " + std::to_string(state));
      if (row.states & (1u << state)) {
        // Equality with a list of one shows that the right handler ran, and ran once.
        ASSERT_EQ(source.calls, std::vector<std::string>{row.handler});
        EXPECT_EQ(rc, TWRC_CHECKSTATUS) << "the handler's own answer";
        EXPECT_EQ(source.lastOrigin, &origin);
        EXPECT_EQ(source.lastData, &record);
        EXPECT_EQ(statusOf(source), TWCC_BADCAP);
      } else {
        // A refusal out of state must come before the handler, not after it has done its work.
        EXPECT_TRUE(source.calls.empty());
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(statusOf(source), TWCC_SEQERROR);
      }
    }
  }
}

TEST(TwainTriplets, AMissingRecordIsRefusedWhereOneIsNeeded) {
  for (const Row& row : kRows) {
    RecordingSource source;
    // Ends on the highest state the row allows, so a refusal can only come from the null record.
    // For states 4, 5 and 6 the source is left in 6.
    for (int state = 3; state <= 7; ++state)
      if (row.states & (1u << state)) source.state = state;
    TW_UINT16 rc = source.entry(nullptr, row.dg, row.dat, row.msg, nullptr);
    SCOPED_TRACE(row.handler);
    if (row.needsData) {
      EXPECT_TRUE(source.calls.empty());
      EXPECT_EQ(rc, TWRC_FAILURE);
      EXPECT_EQ(statusOf(source), TWCC_BADVALUE);
    } else {
      // These handlers receive the null pointer themselves and must be able to cope with it.
      EXPECT_EQ(source.calls, std::vector<std::string>{row.handler});
      EXPECT_EQ(rc, TWRC_SUCCESS);
      EXPECT_EQ(statusOf(source), TWCC_SUCCESS);
    }
  }
}

TEST(TwainTriplets, UnknownTripletsAreABadProtocol) {
  struct Case {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
  } cases[] = {
      {DG_CONTROL, DAT_IDENTITY, MSG_SET},      // known record, unknown message
      {DG_IMAGE, DAT_IDENTITY, MSG_GET},        // known record and message, wrong group
      {DG_CONTROL, DAT_IMAGEINFO, MSG_GET},     // an image triplet asked as control
      {DG_CONTROL, DAT_CAPABILITY, MSG_GET},    // not answered by these sources
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_SET},  // known record, message it does not take
  };
  for (const auto& c : cases) {
    RecordingSource source;
    // In state 6 both the identity and the image information queries are allowed, and a record is
    // supplied. The wrong group is therefore the only reason left to refuse them, and the code
    // cannot be a sequence or value error.
    source.state = 6;
    int record = 0;
    EXPECT_EQ(source.entry(nullptr, c.dg, c.dat, c.msg, &record), TWRC_FAILURE);
    EXPECT_TRUE(source.calls.empty());
    EXPECT_EQ(statusOf(source), TWCC_BADPROTOCOL) << c.dat << "/" << c.msg;
  }
}

TEST(TwainTriplets, TheStatusQueryChangesNothing) {
  RecordingSource source;
  source.state = 4;
  int record = 0;
  // Sets up a known condition code through a refused call, since MSG_OPENDS belongs to state 3
  // alone.
  source.entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &record);  // out of state 4
  EXPECT_EQ(statusOf(source), TWCC_SEQERROR);
  EXPECT_EQ(statusOf(source), TWCC_SEQERROR) << "asked twice, the same answer";
  // The failed query must not store a code of its own, or the reason for the earlier refusal would
  // be lost.
  EXPECT_EQ(source.entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(statusOf(source), TWCC_SEQERROR) << "a status query without a record keeps it";
  EXPECT_TRUE(source.calls.empty());
  EXPECT_EQ(source.state, 4);
}
