/*
 * Checks the order the source enforces on TWAIN calls, and which condition code it reports when it
 * refuses one. The tables pair a triplet with a state; for each row a new feeder is loaded,
 * reach() walks it to that state, the triplet is sent, and further calls show that the refusal
 * moved nothing. Three refusals are kept apart: TWCC_SEQERROR for a call at the wrong time,
 * TWCC_BADVALUE for a missing record and TWCC_BADPROTOCOL for a triplet the source does not
 * support. The remaining tests follow sessions that succeed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PluginHarness.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

// Small pages so that reaching state 7 costs nothing.
Dictionary smallPages() {
  // A grey pixel takes one byte, so a row is 40 bytes, a strip of 10 rows is 400 bytes, and the 30
  // rows of a page arrive in three strips.
  return {{"ImageWidth", 40}, {"ImageLength", 30}, {"RowsPerStrip", 10}, {"PixelType", 1}};
}

// Brings a freshly loaded feeder into a TWAIN state.
void reach(LoadedFeeder& f, int state) {
  // State 3 needs no call, as the feeder is only loaded. States 5 and 6 are alternatives reached
  // from 4: the first enables just the dialog, the second a scan. State 7 is state 6 plus one
  // fetched strip. A failed ASSERT in here leaves this helper but not the calling test, which
  // would carry on in a lower state.
  if (state >= 4) {
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
  }
  if (state == 5) {
    ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  } else if (state >= 6) {
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  }
  if (state == 7) {
    // Room for exactly one strip, 400 bytes. Ten of 30 rows leave the page unfinished, so the call
    // returns TWRC_SUCCESS rather than TWRC_XFERDONE, and the source stays in state 7.
    std::vector<std::uint8_t> buffer(40 * 10);
    TW_IMAGEMEMXFER x{};
    x.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS);
  }
}

// One TWAIN operation, made of data group, data type and message, with a printable name for the
// failure trace.
struct Triplet {
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

// The # operator takes the arguments as written, before the constants expand, so the name reads
// "DAT_IDENTITY MSG_OPENDS" and not two numbers. The data group is left out of the name.
#define TRIPLET(dg, dat, msg)   \
  Triplet {                     \
#dat " " #msg, dg, dat, msg \
  }

}  // namespace

// Each row is a triplet the source knows, sent in a state where it is not allowed. The same
// triplet can appear in several states: MSG_CLOSEDS is refused in 3, 5, 6 and 7, but not listed
// for 4, where closing is valid.
TEST(PluginState, TripletsOutOfSequenceAreRefused) {
  struct Case {
    int state;
    Triplet triplet;
  } cases[] = {
      {3, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS)},
      {3, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS)},
      {3, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY)},
      {3, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS)},
      {3, TRIPLET(DG_IMAGE, DAT_IMAGEINFO, MSG_GET)},
      {3, TRIPLET(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET)},
      {3, TRIPLET(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET)},
      {3, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER)},
      {3, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET)},
      {3, TRIPLET(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET)},
      {3, TRIPLET(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT)},
      {4, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS)},
      {4, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS)},
      {4, TRIPLET(DG_IMAGE, DAT_IMAGEINFO, MSG_GET)},
      {4, TRIPLET(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET)},
      {4, TRIPLET(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET)},
      {4, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER)},
      {4, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET)},
      {5, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS)},
      {5, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS)},
      {5, TRIPLET(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET)},
      {5, TRIPLET(DG_IMAGE, DAT_IMAGEINFO, MSG_GET)},
      {5, TRIPLET(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET)},
      {5, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER)},
      {5, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET)},
      {6, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS)},
      {6, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS)},
      {6, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS)},
      {6, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY)},
      {6, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS)},
      {7, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET)},
      {7, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS)},
      {7, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS)},
      {7, TRIPLET(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET)},
      {7, TRIPLET(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET)},
      {7, TRIPLET(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.triplet.name) + " in state " + std::to_string(c.state));
    LoadedFeeder f(smallPages());
    reach(f, c.state);
    // A record big enough for any of them, so only the sequence can be wrong.
    alignas(8) std::uint8_t record[512] = {};
    // The buffer starts with the source's own identity, so the open and close triplets are not
    // refused for naming a different source.
    TW_IDENTITY* identity = reinterpret_cast<TW_IDENTITY*>(record);
    *identity = f.self;
    // Reaching state 6 or 7 may already have sent a notification, so the count is compared with
    // this value and not with zero.
    const auto before = notifications().size();
    EXPECT_EQ(f.call(c.triplet.dg, c.triplet.dat, c.triplet.msg, record), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_SEQERROR);
    EXPECT_EQ(notifications().size(), before);
    // The state is unchanged: what was valid before still is.
    if (c.state >= 6) {
      // All three pages must still be waiting, so a refused call has neither consumed nor
      // discarded one. In state 7 the image information must be readable as well.
      EXPECT_EQ(f.pendingCount(), 3);
      if (c.state == 7) {
        TW_IMAGEINFO info{};
        EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      }
    } else if (c.state >= 4) {
      EXPECT_EQ(f.pendingCount(), 0);
      // Each state is proved by the call that leaves it: disabling succeeds from 5, closing from
      // 4.
      EXPECT_EQ(c.state == 5 ? f.disable() : f.close(), TWRC_SUCCESS);
    } else {
      // Opening succeeds only if the source is still closed.
      EXPECT_EQ(f.open(), TWRC_SUCCESS);
    }
  }
}

// After the last strip the page is complete but not yet ended. Another strip request is out of
// sequence until endXfer() moves on, which leaves 2 of the 3 pages.
TEST(PluginState, ATransferredPageCannotBeTransferredAgain) {
  LoadedFeeder f(smallPages());
  reach(f, 6);
  ReceivedPage page = f.receivePage();
  ASSERT_EQ(page.lastCode(), TWRC_XFERDONE);
  // A whole page, 40 by 30 bytes, so the refusal cannot be blamed on a buffer that is too small.
  std::vector<std::uint8_t> buffer(1200);
  TW_IMAGEMEMXFER x{};
  x.Memory = {TWMF_APPOWNS | TWMF_POINTER, 1200, buffer.data()};
  EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_SEQERROR);
  TW_UINT16 count = 0;
  EXPECT_EQ(f.endXfer(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 2);
}

// Each triplet is sent in a state whose sequence allows it, so the missing record is the only
// thing left to refuse, and the condition must be TWCC_BADVALUE instead of TWCC_SEQERROR.
TEST(PluginState, MissingRecordsAreRefusedWithoutHarm) {
  struct Case {
    int state;
    Triplet triplet;
  } cases[] = {
      {3, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_GET)},
      {3, TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS)},
      {3, TRIPLET(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET)},
      {4, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS)},
      {4, TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY)},
      {4, TRIPLET(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET)},
      {4, TRIPLET(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT)},
      {4, TRIPLET(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET)},
      {4, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET)},
      {6, TRIPLET(DG_IMAGE, DAT_IMAGEINFO, MSG_GET)},
      {6, TRIPLET(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET)},
      {6, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER)},
      {6, TRIPLET(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET)},
      {7, TRIPLET(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.triplet.name) + " in state " + std::to_string(c.state));
    LoadedFeeder f(smallPages());
    reach(f, c.state);
    EXPECT_EQ(f.call(c.triplet.dg, c.triplet.dat, c.triplet.msg, nullptr), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_BADVALUE);
    if (c.state >= 6) {
      // MSG_ENDXFER and MSG_RESET would lower this count if they acted before checking their
      // record.
      EXPECT_EQ(f.pendingCount(), 3);
    }
  }
  // A status query without a record fails too, and leaves the last condition readable.
  LoadedFeeder f(smallPages());
  EXPECT_EQ(f.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(f.call(DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_BADVALUE);
}

// The list mixes data types the source does not offer with known ones carrying an unsupported
// message, such as MSG_SET on the image information. The last row sets every bit, so a value far
// outside the known constants is refused in the same way.
TEST(PluginState, UnknownTripletsAreABadProtocol) {
  Triplet cases[] = {
      TRIPLET(DG_CONTROL, DAT_CAPABILITY, MSG_GET),
      TRIPLET(DG_CONTROL, DAT_CAPABILITY, MSG_SET),
      TRIPLET(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET),
      TRIPLET(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET),
      TRIPLET(DG_AUDIO, DAT_NULL, MSG_GET),
      TRIPLET(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST),
      TRIPLET(DG_CONTROL, DAT_USERINTERFACE, MSG_GET),
      TRIPLET(DG_IMAGE, DAT_IMAGEINFO, MSG_SET),
      TRIPLET(DG_CONTROL, DAT_STATUS, MSG_SET),
      Triplet{"all ones", 0xFFFFFFFF, 0xFFFF, 0xFFFF},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    LoadedFeeder f(smallPages());
    reach(f, 6);
    alignas(8) std::uint8_t record[512] = {};
    EXPECT_EQ(f.call(t.dg, t.dat, t.msg, record), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(f.pendingCount(), 3);
  }
}

TEST(PluginState, TheStatusFollowsTheLastTriplet) {
  LoadedFeeder f(smallPages());
  EXPECT_EQ(f.condition(), TWCC_SUCCESS);
  // Closing a source that was never opened is the simplest way to a sequence error. The successful
  // open below then replaces that condition with TWCC_SUCCESS.
  EXPECT_EQ(f.close(), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_SEQERROR);
  EXPECT_EQ(f.condition(), TWCC_SEQERROR) << "asking does not clear it";
  EXPECT_EQ(f.open(), TWRC_SUCCESS);
  EXPECT_EQ(f.condition(), TWCC_SUCCESS);
}

// Ending the third page brings the count to 0 and the source back to state 5, which is why
// disable() succeeds without a reset. Two scans within one open show that enabling again starts a
// full batch of three, and each scan announces itself with one MSG_XFERREADY.
TEST(PluginState, AFullSessionWalksTheStatesAndBack) {
  LoadedFeeder f(smallPages());
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  for (int scan = 0; scan < 2; ++scan) {
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    for (int page = 3; page > 0; --page) {
      EXPECT_EQ(f.pendingCount(), page);
      EXPECT_EQ(f.receivePage().lastCode(), TWRC_XFERDONE);
      // A value no batch here can produce, so a count that endXfer() failed to write is noticed.
      TW_UINT16 count = 0xEEEE;
      EXPECT_EQ(f.endXfer(&count), TWRC_SUCCESS);
      EXPECT_EQ(count, page - 1);
    }
    EXPECT_EQ(f.pendingCount(), 0);
    EXPECT_EQ(f.disable(), TWRC_SUCCESS);
  }
  EXPECT_EQ(f.close(), TWRC_SUCCESS);
  EXPECT_EQ(f.open(), TWRC_SUCCESS) << "a closed source opens again";
  EXPECT_EQ(notifiedMessages(), (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_XFERREADY}));
}

// The source answers TWRC_NOTDSEVENT even while a transfer is ready, which leaves the event for
// the program to handle. The transfer group is always an image here.
TEST(PluginState, TheEventsOfThisPlatformAreNeverTheSources) {
  LoadedFeeder f(smallPages());
  reach(f, 6);
  alignas(8) std::uint8_t event[16] = {};
  EXPECT_EQ(f.call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, event), TWRC_NOTDSEVENT);
  TW_UINT32 group = 0;
  EXPECT_EQ(f.call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  EXPECT_EQ(group, DG_IMAGE);
}
