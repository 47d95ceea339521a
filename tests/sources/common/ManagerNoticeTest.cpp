/*
 * Points the entry point record given to notifyManager at a recording function that stands in for
 * the manager. The recorded calls gather in one global list, so both tests empty it before they
 * send anything. The first test compares the recorded arguments, the second leaves the entry point
 * null and looks for a console line instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/Console.h"
#include "sources/common/ManagerNotice.h"

using fb::sourcekit::notifyManager;

namespace {

// The identities are kept as bare pointers, so a record is good only while the test's local
// identities live.
struct Call {
  pTW_IDENTITY origin;
  pTW_IDENTITY dest;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
};
std::vector<Call> gCalls;

TW_UINT16 recordingEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data) {
  gCalls.push_back({origin, dest, dg, dat, msg, data});
  return TWRC_SUCCESS;
}

}  // namespace

TEST(ManagerNotice, TheMessageGoesFromTheSourceToTheApplication) {
  gCalls.clear();
  TW_ENTRYPOINT entry{};
  entry.DSM_Entry = &recordingEntry;
  TW_IDENTITY source{}, application{};
  fb::ConsoleCapture console;
  for (TW_UINT16 msg : {MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK})
    notifyManager(entry, source, application, msg, "Test Source");
  // Asserted before the loop, which uses positions in gCalls to index the three elements of sent.
  ASSERT_EQ(gCalls.size(), 3u);
  const TW_UINT16 sent[] = {MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK};
  for (std::size_t i = 0; i < gCalls.size(); ++i) {
    EXPECT_EQ(gCalls[i].origin, &source);
    EXPECT_EQ(gCalls[i].dest, &application);
    EXPECT_EQ(gCalls[i].dg, DG_CONTROL);
    EXPECT_EQ(gCalls[i].dat, DAT_NULL);
    EXPECT_EQ(gCalls[i].msg, sent[i]);
    EXPECT_EQ(gCalls[i].data, nullptr);
  }
  EXPECT_TRUE(console.lines().empty());
}

TEST(ManagerNotice, WithoutAnEntryPointTheSourceSaysSo) {
  gCalls.clear();
  // Value initialisation leaves DSM_Entry null, which is the case under test.
  TW_ENTRYPOINT none{};
  TW_IDENTITY source{}, application{};
  fb::ConsoleCapture console;
  notifyManager(none, source, application, MSG_XFERREADY, "Test Source");
  EXPECT_TRUE(gCalls.empty());
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0], "Test Source: no manager entry point to send message 0x0101");
}
