// The shared state machine on a scripted source: which states the kit enters from what the
// hooks answer, what it fills in around them, and the file transfer's setup.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/PascalString.h"
#include "sources/common/DataSource.h"
#include "support/TempDir.h"

using namespace fb::sourcekit;

namespace {

// Drives a DataSource subclass through its TWAIN entry point and compares states, condition codes
// and notices with what the scripted hooks should lead to. ScriptedSource answers the hooks from
// public fields and counts calls; Fixture opens it and registers recordNotice as the manager's
// entry, so what the source sends lands in gNotices. A test sets the script first, sends triplets
// through Fixture::call, then reads back the state, the counters and the notices. gNotices is
// shared by the whole file and cleared by each Fixture's constructor, so a second Fixture wipes
// what the first one recorded.
std::vector<TW_UINT16> gNotices;

// Only the message is kept, so tests can compare the order and number of notices but not who sent
// them. It answers success each time, so no test here covers a notice that the manager refuses.
TW_UINT16 recordNotice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
  gNotices.push_back(msg);
  return TWRC_SUCCESS;
}

// A source whose hooks answer what the test sets and count their calls.
class ScriptedSource final : public DataSource {
 public:
  // The lambda captures privateDir by value, so it stays valid after the constructor's argument is
  // gone.
  ScriptedSource(const std::string& contents, const std::string& privateDir)
      : DataSource({"Scripted", contents,
                    [privateDir](std::string*) -> std::optional<std::string> { return privateDir; },
                    TWFF_BMP}) {}

  Result startAnswer = ok();
  // The flag says whether the page has begun: false leaves the source in state 6, true takes it to
  // 7. strip() and filePage() share this answer.
  PageAnswer stripAnswer{ok(), true};
  // Only nextPage() lowers this and no hook refills it, so a later batch on the same source goes
  // on with what is left.
  std::size_t pending = 2;
  bool canShow = true;
  int batchesEnded = 0, dismissed = 0, unfinishedDismissed = 0;
  std::vector<BatchStart> starts;
  TW_UINT16 offered = TWFF_BMP;
  // A start in the background: its ticket, and what the kit told of it.
  bool inBackground = false;
  // The test holds its own reference, so it can still call the ticket after the start has ended or
  // been withdrawn. A new background start replaces it.
  std::shared_ptr<BatchTicket> ticket;
  // One entry per call, holding the outcome, so a single comparison checks both how often the hook
  // ran and what it was told.
  std::vector<bool> ended;
  int withdrawn = 0;

  using DataSource::finishSetup;
  using DataSource::setupShowing;
  using DataSource::transferFile;

 private:
  IdentityNames identityNames() const override { return {"M", "F", "P"}; }
  Result open() override { return ok(); }
  Result startBatch(BatchStart from) override {
    starts.push_back(from);
    // The ticket is taken before the answer is returned. With a ticket out, an ok answer means
    // only that the start is under way, not that a page is ready.
    if (inBackground) ticket = startInBackground();
    return startAnswer;
  }
  void backgroundStartEnded(bool ready) override { ended.push_back(ready); }
  void backgroundStartWithdrawn() override { ++withdrawn; }
  Result describePage(PageDescription& page) override {
    // The two resolutions differ, and so do width and length, so swapped axes would show. The half
    // in 150.5 exercises the fraction part of the TWAIN number.
    page = {150.5, 75, 10, 20, TWPT_RGB, 3, 8, 24};
    return ok();
  }
  void memoryBuffers(TW_SETUPMEMXFER& b) override { b.MinBufSize = b.Preferred = b.MaxBufSize = 9; }
  PageAnswer strip(TW_IMAGEMEMXFER&) override { return stripAnswer; }
  PageAnswer filePage() override { return stripAnswer; }
  std::size_t pagesPending() const override { return pending; }
  // Returns what is left after the current page: 2 gives 1, then 0. The test for zero keeps the
  // unsigned count from wrapping round.
  std::size_t nextPage() override { return pending > 0 ? --pending : 0; }
  void endBatch() override { ++batchesEnded; }
  bool showSetup() override { return canShow; }
  void dismissSetup(bool unfinished) override {
    ++dismissed;
    if (unfinished) ++unfinishedDismissed;
  }
  std::string defaultFileName(TW_UINT16 format) const override {
    return format == TWFF_TIFF ? "page.tif" : "page.bmp";
  }
  bool takesFileFormat(TW_UINT16 format) const override {
    return format == TWFF_BMP || format == TWFF_TIFF;
  }
  TW_UINT16 defaultFileFormat() const override { return offered; }
};

// The directory is declared before the source because the source's initializer reads its path; it
// is also destroyed after the source. Once constructed, the source is open, in state 4.
struct Fixture {
  fbtest::TempDir dir;
  ScriptedSource source{dir.str(), dir.str()};
  TW_IDENTITY app{}, self{};

  Fixture() {
    gNotices.clear();
    app.Id = 1;
    self.Id = 2;
    // EXPECT is used because googletest's ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &self), TWRC_SUCCESS);
    TW_ENTRYPOINT ep{};
    ep.DSM_Entry = &recordNotice;
    EXPECT_EQ(call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep), TWRC_SUCCESS);
  }
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return source.entry(&app, dg, dat, msg, data);
  }
  // The query is itself a call into the source, so it also takes on the end of a background start.
  // Call it right after the failure of interest.
  TW_UINT16 condition() {
    TW_STATUS status{};
    call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  TW_UINT16 user(TW_UINT16 msg) {
    TW_USERINTERFACE ui{};
    return call(DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
  }
  TW_UINT16 pendingCall(TW_UINT16 msg, TW_UINT16* count = nullptr) {
    // The odd starting count shows up in a comparison if the source leaves the field unwritten; a
    // zero could pass for a real answer.
    TW_PENDINGXFERS p{0xEEEE, {0}};
    TW_UINT16 rc = call(DG_CONTROL, DAT_PENDINGXFERS, msg, &p);
    if (count) *count = p.Count;
    return rc;
  }
  TW_UINT16 strip() {
    // A zeroed record with no buffer is enough, as the scripted strip() never looks at it.
    TW_IMAGEMEMXFER x{};
    return call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
  }
};

}  // namespace

TEST(DataSource, ABatchRunsFromEnableToItsLastPage) {
  Fixture f;
  EXPECT_EQ(f.source.state(), 4);
  ASSERT_EQ(f.user(MSG_ENABLEDS), TWRC_SUCCESS);
  EXPECT_EQ(f.source.state(), 6);
  EXPECT_EQ(gNotices, std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(f.source.starts, std::vector<BatchStart>{BatchStart::Enable});
  TW_UINT16 count = 0;
  ASSERT_EQ(f.pendingCall(MSG_GET, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 2);

  // A strip that has not begun the page leaves state 6; one that has enters 7.
  f.source.stripAnswer = {failure(TWCC_BADVALUE), false};
  EXPECT_EQ(f.strip(), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_BADVALUE);
  EXPECT_EQ(f.source.state(), 6);
  f.source.stripAnswer = {{TWRC_XFERDONE, TWCC_SUCCESS}, true};
  EXPECT_EQ(f.strip(), TWRC_XFERDONE);
  EXPECT_EQ(f.source.state(), 7);

  ASSERT_EQ(f.pendingCall(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(f.source.state(), 6);
  EXPECT_EQ(f.source.batchesEnded, 0);
  // The second page gets no strip at all. Ending it from state 6 still counts it off, 1 to 0, and
  // takes the source to 5.
  ASSERT_EQ(f.pendingCall(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(f.source.state(), 5);
  EXPECT_EQ(f.source.batchesEnded, 1) << "the last page ends the batch";
  ASSERT_EQ(f.pendingCall(MSG_GET, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0) << "nothing is pending once enabled without a batch";
  EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_SUCCESS);
  EXPECT_EQ(f.source.state(), 4);
}

// Two pages are pending when the reset comes. Both are dropped in one call, and endBatch() runs
// once, just as after a last page.
TEST(DataSource, AResetEndsTheBatch) {
  Fixture f;
  ASSERT_EQ(f.user(MSG_ENABLEDS), TWRC_SUCCESS);
  TW_UINT16 count = 9;
  ASSERT_EQ(f.pendingCall(MSG_RESET, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(f.source.state(), 5);
  EXPECT_EQ(f.source.batchesEnded, 1);
}

// The hook's own condition code reaches the status query. The source stays in state 4 with no
// notice sent, so the program has nothing to disable.
TEST(DataSource, ARefusedEnableIsTheSourcesOwnAnswer) {
  Fixture f;
  f.source.startAnswer = failure(TWCC_NOMEDIA);
  EXPECT_EQ(f.user(MSG_ENABLEDS), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_NOMEDIA);
  EXPECT_EQ(f.source.state(), 4);
  EXPECT_TRUE(gNotices.empty());
}

TEST(DataSource, AStartInTheBackgroundIsAnnouncedByItsTicketAndTakenOnAtTheNextCall) {
  struct Case {
    const char* name;
    bool fromDialog;
    bool ready;
    TW_UINT16 notice;
    int state;
    TW_UINT16 cc;  // what the status query says right after the notice
  } cases[] = {
      {"ready", false, true, MSG_XFERREADY, 6, TWCC_SUCCESS},
      {"failed", false, false, MSG_CLOSEDSREQ, 5, TWCC_PAPERJAM},
      {"ready, from the dialog", true, true, MSG_XFERREADY, 6, TWCC_SUCCESS},
      {"failed, from the dialog", true, false, MSG_CLOSEDSREQ, 5, TWCC_PAPERJAM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.source.inBackground = true;
    if (c.fromDialog) {
      ASSERT_EQ(f.user(MSG_ENABLEDSUIONLY), TWRC_SUCCESS);
      // From here the dialog's start behaves like a plain enable, which is why both kinds of case
      // share the checks below.
      f.source.finishSetup(SetupOutcome::Transfer);
    } else {
      ASSERT_EQ(f.user(MSG_ENABLEDS), TWRC_SUCCESS);
    }
    ASSERT_TRUE(f.source.ticket);
    EXPECT_EQ(f.source.state(), 5);
    EXPECT_TRUE(gNotices.empty()) << "the ticket announces the start's end";
    TW_UINT16 count = 9;
    // The script already has two pages pending, yet the kit answers 0 for as long as the start is
    // under way.
    ASSERT_EQ(f.pendingCall(MSG_GET, &count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);

    // The source's own thread ends the start; the notice goes at once.
    std::thread([&] {
      if (c.ready) {
        EXPECT_TRUE(f.source.ticket->ready());
      } else {
        EXPECT_TRUE(f.source.ticket->failed(failure(TWCC_PAPERJAM)));
      }
    }).join();
    // The notice was recorded on the other thread; the join before this line is what lets gNotices
    // be read without a lock.
    EXPECT_EQ(gNotices, std::vector<TW_UINT16>{c.notice});
    EXPECT_TRUE(f.source.ended.empty()) << "taken on at the next call, on the caller's thread";
    // The state already reflects the ticket's end although backgroundStartEnded() has not run yet.
    EXPECT_EQ(f.source.state(), c.state);
    // This query is the "next call": it makes the kit run backgroundStartEnded() and, for a failed
    // start, still reports the start's own code.
    EXPECT_EQ(f.condition(), c.cc);
    EXPECT_EQ(f.source.ended, std::vector<bool>{c.ready});
    EXPECT_FALSE(f.source.ticket->ready()) << "a ticket ends once";
    EXPECT_EQ(gNotices.size(), 1u);
    // A ready start leaves the source in state 6, where a disable is refused, so the batch is
    // reset first. A failed one is in state 5 and can be disabled directly.
    if (c.ready) {
      ASSERT_EQ(f.pendingCall(MSG_GET, &count), TWRC_SUCCESS);
      EXPECT_EQ(count, 2);
      ASSERT_EQ(f.pendingCall(MSG_RESET), TWRC_SUCCESS);
    }
    EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_SUCCESS);
    EXPECT_EQ(f.source.withdrawn, 0);
  }
}

TEST(DataSource, ADisableWithdrawsAStartUnderWayButNotOneThatAnnouncedItsPage) {
  Fixture f;
  f.source.inBackground = true;
  ASSERT_EQ(f.user(MSG_ENABLEDS), TWRC_SUCCESS);
  EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_SUCCESS);
  EXPECT_EQ(f.source.state(), 4);
  EXPECT_EQ(f.source.withdrawn, 1);
  // The source's thread may finish after the disable, so both ways of ending the ticket must
  // return false and leave gNotices empty.
  EXPECT_FALSE(f.source.ticket->ready()) << "a withdrawn ticket sends nothing";
  EXPECT_FALSE(f.source.ticket->failed(failure(TWCC_NOMEDIA)));
  EXPECT_TRUE(gNotices.empty());
  EXPECT_TRUE(f.source.ended.empty());

  // The page was announced before the disable came: the source is in state 6.
  ASSERT_EQ(f.user(MSG_ENABLEDS), TWRC_SUCCESS);
  ASSERT_TRUE(f.source.ticket->ready());
  // The disable takes on the announced start before it is judged, so it meets state 6 and fails
  // with a sequence error. The ended list below proves the hook ran, and withdrawn keeps its 1
  // from the first half.
  EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_SEQERROR);
  EXPECT_EQ(f.source.state(), 6);
  EXPECT_EQ(f.source.ended, std::vector<bool>{true});
  EXPECT_EQ(f.source.withdrawn, 1);
  ASSERT_EQ(f.pendingCall(MSG_RESET), TWRC_SUCCESS);
  EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_SUCCESS);
}

TEST(DataSource, TheSetupEndsAsItsDialogSays) {
  struct Case {
    const char* name;
    SetupOutcome outcome;
    TwainResult start;
    TW_UINT16 notice;
    int state;
  } cases[] = {
      {"ok", SetupOutcome::Ok, ok(), MSG_CLOSEDSOK, 5},
      {"close", SetupOutcome::CloseRequest, ok(), MSG_CLOSEDSREQ, 5},
      {"scan", SetupOutcome::Transfer, ok(), MSG_XFERREADY, 6},
      // Without a batch the dialog closes; the source stays enabled for the disable.
      {"scan, empty", SetupOutcome::Transfer, failure(TWCC_NOMEDIA), MSG_CLOSEDSREQ, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.source.startAnswer = c.start;
    ASSERT_EQ(f.user(MSG_ENABLEDSUIONLY), TWRC_SUCCESS);
    EXPECT_EQ(f.source.state(), 5);
    EXPECT_TRUE(f.source.setupShowing());
    f.source.finishSetup(c.outcome);
    f.source.finishSetup(c.outcome);  // a second end is ignored
    EXPECT_EQ(gNotices, std::vector<TW_UINT16>{c.notice});
    EXPECT_EQ(f.source.state(), c.state);
    // finishSetup() was called twice, but only one start is recorded, and it is marked as coming
    // from the setup even when it fails.
    if (c.outcome == SetupOutcome::Transfer) {
      EXPECT_EQ(f.source.starts, std::vector<BatchStart>{BatchStart::Setup});
    }
    // The case that reaches state 6 has a page pending, so a disable would be refused there.
    if (c.state == 5) {
      EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_SUCCESS);
      EXPECT_EQ(f.source.unfinishedDismissed, 0) << "the dialog had ended";
    }
  }
}

TEST(DataSource, DisablingOrRefusingTheDialog) {
  Fixture f;
  ASSERT_EQ(f.user(MSG_ENABLEDSUIONLY), TWRC_SUCCESS);
  EXPECT_EQ(f.user(MSG_DISABLEDS), TWRC_SUCCESS);
  // The program disabled the source while the dialog was still up, so the hook is told that the
  // dialog had not finished.
  EXPECT_EQ(f.source.unfinishedDismissed, 1);
  f.source.finishSetup(SetupOutcome::Ok);
  EXPECT_TRUE(gNotices.empty()) << "a dismissed dialog ends silently";
  f.source.canShow = false;
  EXPECT_EQ(f.user(MSG_ENABLEDSUIONLY), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_OPERATIONERROR);
  EXPECT_EQ(f.source.state(), 4);
  EXPECT_FALSE(f.source.setupShowing());
}

TEST(DataSource, ThePageDescriptionIsFilledFromTheSourcesOwn) {
  Fixture f;
  ASSERT_EQ(f.user(MSG_ENABLEDS), TWRC_SUCCESS);
  TW_IMAGEINFO info;
  // Filling the record with a nonzero pattern exposes fields the kit forgets: the unused
  // BitsPerSample entry and Planar must come back as 0.
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.XResolution.Whole, 150);
  // 150.5 splits into 150 whole and 0.5 * 65536 = 32768, which is 0x8000.
  EXPECT_EQ(info.XResolution.Frac, 0x8000);
  EXPECT_EQ(info.YResolution.Whole, 75);
  EXPECT_EQ(info.ImageWidth, 10);
  EXPECT_EQ(info.ImageLength, 20);
  EXPECT_EQ(info.SamplesPerPixel, 3);
  EXPECT_EQ(info.BitsPerSample[0], 8);
  EXPECT_EQ(info.BitsPerSample[2], 8);
  EXPECT_EQ(info.BitsPerSample[3], 0);
  EXPECT_EQ(info.BitsPerPixel, 24);
  EXPECT_EQ(info.PixelType, TWPT_RGB);
  EXPECT_EQ(info.Planar, 0);
  EXPECT_EQ(info.Compression, TWCP_NONE);
}

TEST(DataSource, TheFileTransferSetup) {
  Fixture f;
  TW_SETUPFILEXFER setup{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(setup.FileName), f.dir.str() + "/page.bmp");
  EXPECT_EQ(setup.Format, TWFF_BMP);

  // The program's own file and format, and refusals that keep them.
  fb::twain::toPascal(setup.FileName, f.dir.file("mine.tif"));
  setup.Format = TWFF_TIFF;
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  // Each refusal has one fault only: first a format outside BMP and TIFF with a good name, then an
  // empty name with a good format.
  TW_SETUPFILEXFER refused = setup;
  refused.Format = TWFF_PNG;
  EXPECT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &refused), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_BADVALUE);
  fb::twain::toPascal(refused.FileName, "");
  refused.Format = TWFF_BMP;
  EXPECT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &refused), TWRC_FAILURE);
  // Both refusals must leave the last accepted name and format in place, not a mix of old and new.
  EXPECT_EQ(f.source.transferFile(), f.dir.file("mine.tif"));
  TW_SETUPFILEXFER now{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &now), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(now.FileName), f.dir.file("mine.tif"));
  EXPECT_EQ(now.Format, TWFF_TIFF);

  // The default is the source's, in the format it offers.
  f.source.offered = TWFF_TIFF;
  TW_SETUPFILEXFER def{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(def.FileName), f.dir.str() + "/page.tif");
  EXPECT_EQ(def.Format, TWFF_TIFF);

  // Every open starts again from the default.
  ASSERT_EQ(f.call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(f.source.state(), 3);
  ASSERT_EQ(f.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &f.self), TWRC_SUCCESS);
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &now), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(now.FileName), f.dir.str() + "/page.bmp");
  EXPECT_EQ(now.Format, TWFF_BMP);
}
