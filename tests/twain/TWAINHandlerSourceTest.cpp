// The session handler and the current source: choosing, opening, enabling, calling, and the
// order in which the destructor winds the session down.

#include <gtest/gtest.h>

#include "ScriptedManager.h"

namespace handlertest {
namespace {

// Three answers are played in turn: a success, two refusals that must leave the stored identity
// alone, and a second success that replaces it.
TEST_F(TWAINHandlerTest, GetIdentityTakesTheAnswerOnlyOnSuccess) {
  TWAINHandler h = make();
  // Setting the flag directly spares the MSG_OPENDSM that GetIdentity would otherwise send first.
  h.mManagerOpen = true;
  TW_IDENTITY first = identityNamed(7, "First");
  // The later identity leaves this field at zero, so a 3 left over would betray a partial copy.
  first.Version.MajorNum = 3;
  gScript.identityToReturn = first;
  TW_IDENTITY record{};
  EXPECT_EQ(h.GetIdentity(MSG_GETFIRST, &record), 0);
  EXPECT_TRUE(sameBytes(h.mSourceIdentity, first));
  EXPECT_TRUE(h.mSourceChosen);
  // The manager gets the caller's record, not mSourceIdentity, so what it writes on a refusal
  // cannot reach the stored identity directly.
  EXPECT_EQ(gScript.sent.back().data, &record);
  EXPECT_FALSE(gScript.sent.back().toSource);

  for (TW_UINT16 rc : {TWRC_ENDOFLIST, TWRC_FAILURE}) {
    gScript.answers[{DAT_IDENTITY, MSG_GETNEXT}] = rc;
    gScript.identityToReturn = identityNamed(8, "Second");
    // Cleared in each round so that the check below proves this call set it. The flag is set even
    // on a refusal, unlike the identity.
    h.mSourceChosen = false;
    EXPECT_EQ(h.GetIdentity(MSG_GETNEXT, &record), static_cast<TW_INT16>(rc));
    EXPECT_TRUE(sameBytes(h.mSourceIdentity, first));
    EXPECT_TRUE(h.mSourceChosen);
  }

  // A success replaces the identity entirely, not field by field.
  TW_IDENTITY sparse = identityNamed(9, "D");
  gScript.identityToReturn = sparse;
  EXPECT_EQ(h.GetIdentity(MSG_GETDEFAULT, &record), 0);
  EXPECT_TRUE(sameBytes(h.mSourceIdentity, sparse));
  h.mManagerOpen = false;
}

// For opening and closing, the source is the data of a call to the manager and not its
// destination, so toSource stays false.
TEST_F(TWAINHandlerTest, OpenAndCloseUseTheCurrentSourceIdentity) {
  TWAINHandler h = make();
  h.mManagerOpen = true;
  EXPECT_EQ(h.OpenDS(), 0);
  EXPECT_TRUE(h.mSourceOpen);
  EXPECT_EQ(gScript.sent.back().data, &h.mSourceIdentity);
  EXPECT_FALSE(gScript.sent.back().toSource);

  gScript.answers[{DAT_IDENTITY, MSG_OPENDS}] = TWRC_FAILURE;
  // The earlier success left the flag set, which would hide whether the failed open sets it.
  h.mSourceOpen = false;
  EXPECT_EQ(h.OpenDS(), static_cast<TW_INT16>(TWRC_FAILURE));
  EXPECT_FALSE(h.mSourceOpen);

  // CloseDS looks at no flag: it is sent even with nothing open.
  std::size_t before = gScript.sent.size();
  EXPECT_EQ(h.CloseDS(), 0);
  // The count is compared with the one before, since back() alone could not tell a new call from
  // an old one.
  ASSERT_EQ(gScript.sent.size(), before + 1);
  EXPECT_EQ(gScript.sent.back().msg, MSG_CLOSEDS);
  EXPECT_EQ(gScript.sent.back().data, &h.mSourceIdentity);
  h.mManagerOpen = false;
}

struct UiCase {
  const char* name;
  TW_UINT16 msg;
  TW_UINT16 rc;
  // State of mSourceEnabled before and after the call. The two differ just where the answer is
  // TWRC_SUCCESS.
  bool enabledBefore;
  bool enabledAfter;
};

std::ostream& operator<<(std::ostream& out, const UiCase& c) {
  return out << c.name;
}

class UserInterfaceCalls : public TWAINHandlerTest, public ::testing::WithParamInterface<UiCase> {};

// Neither the manager nor the source is marked open, yet the call goes out: these three operations
// check neither flag and open nothing on their own.
TEST_P(UserInterfaceCalls, FollowTheAnswer) {
  const UiCase& c = GetParam();
  gScript.answers[{DAT_USERINTERFACE, c.msg}] = c.rc;
  TWAINHandler h = make();
  // The starting state is set by hand so that a disable can be tried without an enable being
  // recorded.
  h.mSourceEnabled = c.enabledBefore;
  TW_USERINTERFACE ui{1, 0, nullptr};
  TW_INT16 rc = c.msg == MSG_ENABLEDS         ? h.EnableDS(&ui)
                : c.msg == MSG_ENABLEDSUIONLY ? h.EnableDSUIOnly(&ui)
                                              : h.DisableDS(&ui);
  EXPECT_EQ(rc, static_cast<TW_INT16>(c.rc));
  EXPECT_EQ(h.mSourceEnabled, c.enabledAfter);
  ASSERT_EQ(gScript.sent.size(), 1u);
  const Sent& s = gScript.sent[0];
  EXPECT_TRUE(s.toSource);
  // The destination is the address of the handler's own identity, not of a copy.
  EXPECT_EQ(s.dest, &h.mSourceIdentity);
  EXPECT_EQ(s.dg, DG_CONTROL);
  EXPECT_EQ(s.dat, DAT_USERINTERFACE);
  EXPECT_EQ(s.msg, c.msg);
  EXPECT_EQ(s.data, &ui);
  EXPECT_FALSE(h.mSourceOpen || h.mManagerOpen);
  // Cleared so that the destructor finds no enabled source, which matters for the enabled cases
  // and the failed disable.
  h.mSourceEnabled = false;
}

// TWRC_CHECKSTATUS leaves the source disabled like a failure does, and a refused disable leaves it
// enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserInterfaceCalls,
    ::testing::Values(UiCase{"EnableSucceeds", MSG_ENABLEDS, TWRC_SUCCESS, false, true},
                      UiCase{"EnableFails", MSG_ENABLEDS, TWRC_FAILURE, false, false},
                      UiCase{"EnableCheckStatusIsNotSuccess", MSG_ENABLEDS, TWRC_CHECKSTATUS, false,
                             false},
                      UiCase{"UiOnlySucceeds", MSG_ENABLEDSUIONLY, TWRC_SUCCESS, false, true},
                      UiCase{"UiOnlyFails", MSG_ENABLEDSUIONLY, TWRC_FAILURE, false, false},
                      UiCase{"DisableSucceeds", MSG_DISABLEDS, TWRC_SUCCESS, true, false},
                      UiCase{"DisableFails", MSG_DISABLEDS, TWRC_FAILURE, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// DisableDS trusts the answer, CloseDS does not: it clears both source flags even when the manager
// refuses, and still returns the refusal. The manager stays open.
TEST_F(TWAINHandlerTest, AFailedDisableLeavesEnabledUntilCloseDs) {
  gScript.answers[{DAT_USERINTERFACE, MSG_DISABLEDS}] = TWRC_FAILURE;
  gScript.answers[{DAT_IDENTITY, MSG_CLOSEDS}] = TWRC_FAILURE;
  TWAINHandler h = make();
  h.mManagerOpen = h.mSourceOpen = h.mSourceEnabled = true;
  TW_USERINTERFACE ui{};
  EXPECT_EQ(h.DisableDS(&ui), static_cast<TW_INT16>(TWRC_FAILURE));
  EXPECT_TRUE(h.mSourceEnabled);
  EXPECT_EQ(h.CloseDS(), static_cast<TW_INT16>(TWRC_FAILURE));
  EXPECT_FALSE(h.mSourceEnabled);
  EXPECT_FALSE(h.mSourceOpen);
  EXPECT_TRUE(h.mManagerOpen);
  h.mManagerOpen = false;
}

// TWRC_XFERDONE is neither zero nor an error, which shows that the code is passed through
// unchanged.
TEST_F(TWAINHandlerTest, CallDsPassesTheTripletAndTouchesNoFlag) {
  gScript.answers[{DAT_IMAGEMEMXFER, MSG_GET}] = TWRC_XFERDONE;
  TWAINHandler h = make();
  h.mSourceOpen = true;
  TW_IMAGEMEMXFER xfer{};
  EXPECT_EQ(h.CallDS(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer),
            static_cast<TW_INT16>(TWRC_XFERDONE));
  const Sent& s = gScript.sent.back();
  EXPECT_EQ(s.origin, &h.mAppIdentity);
  EXPECT_EQ(s.dest, &h.mSourceIdentity);
  EXPECT_EQ(s.dg, DG_IMAGE);
  EXPECT_EQ(s.data, &xfer);
  EXPECT_TRUE(h.mSourceOpen);
  // No flag is set as a side effect, and the closed manager is not opened first.
  EXPECT_FALSE(h.mManagerOpen || h.mSourceEnabled || h.mSourceChosen);
  h.mSourceOpen = false;
}

struct DestructorCase {
  const char* name;
  bool managerOpen, sourceOpen, sourceEnabled;
  // Messages the destructor must send, in this order.
  std::vector<TW_UINT16> sent;
};

std::ostream& operator<<(std::ostream& out, const DestructorCase& c) {
  return out << c.name;
}

class Destructor : public TWAINHandlerTest, public ::testing::WithParamInterface<DestructorCase> {};

TEST_P(Destructor, DisablesThenClosesThenClosesTheManager) {
  const DestructorCase& c = GetParam();
  // Even refusals do not stop the sequence.
  gScript.answers[{DAT_USERINTERFACE, MSG_DISABLEDS}] = TWRC_FAILURE;
  {
    // The handler lives in an inner scope so that its destructor has run before the record is
    // read.
    auto h = std::make_unique<TWAINHandler>(
        "\x01"
        "a",
        "\x01"
        "b",
        "\x01"
        "c",
        "\x01"
        "d",
        scriptedEntry);
    // Flags are set directly, so every recorded message comes from the destructor.
    h->mManagerOpen = c.managerOpen;
    h->mSourceOpen = c.sourceOpen;
    h->mSourceEnabled = c.sourceEnabled;
  }
  EXPECT_EQ(messages(), c.sent);
  for (const Sent& s : gScript.sent)
    if (s.msg == MSG_DISABLEDS) {
      // The handler is gone by now, so this reads the copy in Sent and not the pointer in data.
      // The destructor has no caller's TW_USERINTERFACE to pass on and sends a zeroed one.
      EXPECT_EQ(s.ui.ShowUI, 0);
      EXPECT_EQ(s.ui.ModalUI, 0);
      EXPECT_EQ(s.ui.hParent, nullptr);
    }
}

// Each case adds one open layer to the one before, and its messages go in front: disable, close
// the source, close the manager. In the last case the disable is refused and both closes still
// follow.
INSTANTIATE_TEST_SUITE_P(
    States, Destructor,
    ::testing::Values(
        DestructorCase{"Nothing", false, false, false, {}},
        DestructorCase{"ManagerOnly", true, false, false, {MSG_CLOSEDSM}},
        DestructorCase{"SourceOpen", true, true, false, {MSG_CLOSEDS, MSG_CLOSEDSM}},
        DestructorCase{
            "SourceEnabled", true, true, true, {MSG_DISABLEDS, MSG_CLOSEDS, MSG_CLOSEDSM}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace handlertest
