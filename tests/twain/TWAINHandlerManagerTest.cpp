// The session handler and the manager itself: identity, strings, opening and closing, the
// callback.

#include <gtest/gtest.h>

#include "ScriptedManager.h"

namespace handlertest {
namespace {

// The identity is complete after construction, while the manager hears nothing until an operation
// is called.
TEST_F(TWAINHandlerTest, ConstructorFillsTheApplicationIdentityAndCallsNothing) {
  TWAINHandler h = make();
  EXPECT_TRUE(gScript.sent.empty());
  const TW_IDENTITY& a = h.mAppIdentity;
  EXPECT_EQ(a.Id, 1u);
  EXPECT_EQ(a.Version.MajorNum, 1);
  EXPECT_EQ(a.Version.MinorNum, 0);
  EXPECT_EQ(a.Version.Language, TWLG_ENGLISH_USA);
  EXPECT_EQ(a.Version.Country, TWCY_USA);
  // The explicit count compares raw bytes with the length byte included: 1 + 4 here, 1 + 10 and 1
  // + 12 for the two names below.
  EXPECT_EQ(std::string(a.Version.Info, 5),
            "\x04"
            "1.00");
  EXPECT_EQ(a.ProtocolMajor, 1);
  EXPECT_EQ(a.ProtocolMinor, 9);
  // 3 is DG_CONTROL | DG_IMAGE, 1 + 2.
  EXPECT_EQ(a.SupportedGroups, 3u);
  EXPECT_EQ(std::string(a.ProductFamily, 11), "\x0aLeafKeeper");
  EXPECT_EQ(std::string(a.ProductName, 13),
            "\x0c"
            "Feeder Bench");
  EXPECT_FALSE(h.mManagerOpen || h.mSourceOpen || h.mSourceChosen || h.mSourceEnabled);
  EXPECT_TRUE(sameBytes(h.mSourceIdentity, TW_IDENTITY{}));
  EXPECT_EQ(h.SourceIdentity(), &h.mSourceIdentity);
}

TEST_F(TWAINHandlerTest, AStringCopiesLengthPlusOneBytesAndLeavesTheRestZero) {
  TWAINHandler h = make();
  const char* m = h.mAppIdentity.Manufacturer;
  EXPECT_EQ(std::string(m, 8), "\x07Zelvora");
  // The length byte and seven letters take bytes 0 to 7, which leaves 8 to 33 of the 34-byte
  // field.
  for (int i = 8; i < 34; ++i) EXPECT_EQ(m[i], 0) << "byte " << i;
}

TEST(CopyPascalString, CopiesExactlyLengthPlusOneBytes) {
  char field[34];
  // The filler makes the first byte after the copy recognisable. The source has six letters but a
  // length byte of 3, so the copy must stop after "abc" and leave the next 'x' alone.
  std::memset(field, 'x', sizeof field);
  CopyPascalString(field,
                   "\x03"
                   "abcdef");
  EXPECT_EQ(std::string(field, 5),
            "\x03"
            "abcx");
}

TEST(CopyPascalString, ALengthBeyondTheFieldIsCutToTheField) {
  // 40 characters into a 34-byte field followed by a guard that must survive.
  struct {
    // Both members are char arrays, so guard follows field without padding and catches the first
    // byte written too far.
    TW_STR32 field;
    char guard[8];
  } target;
  std::memset(&target, 0, sizeof target);
  std::memset(target.guard, 'G', sizeof target.guard);
  // 0x28 is 40, seven more than the 33 characters that fit behind the length byte.
  std::string source = "\x28" + std::string(40, 'm');
  CopyPascalString(target.field, source.c_str());
  // The length byte is cut along with the text; a remaining 40 would send readers past the field.
  EXPECT_EQ(static_cast<unsigned char>(target.field[0]), 33);
  EXPECT_EQ(std::string(target.field + 1, 33), std::string(33, 'm'));
  EXPECT_EQ(std::string(target.guard, 8), std::string(8, 'G'));
}

// The flag records that opening was tried, not that it worked. The caller learns of a refusal from
// the return value alone.
TEST_F(TWAINHandlerTest, OpenDsmSetsTheFlagWhateverTheAnswer) {
  for (TW_UINT16 rc : {TWRC_SUCCESS, TWRC_FAILURE}) {
    // SetUp runs once per test, so the second round must clear the record itself for the count of
    // one call to hold.
    gScript = Script{};
    gScript.answers[{DAT_PARENT, MSG_OPENDSM}] = rc;
    TWAINHandler h = make();
    EXPECT_EQ(h.OpenDSM(), static_cast<TW_INT16>(rc));
    EXPECT_TRUE(h.mManagerOpen);
    ASSERT_EQ(gScript.sent.size(), 1u);
    const Sent& s = gScript.sent[0];
    EXPECT_FALSE(s.toSource);
    EXPECT_EQ(s.dg, DG_CONTROL);
    EXPECT_EQ(s.dat, DAT_PARENT);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.origin, &h.mAppIdentity);
    h.mManagerOpen = false;  // keep the destructor quiet
  }
}

// The three operations that first make sure the manager is open.
struct EnsureCase {
  const char* name;
  TW_UINT16 msg;  // what the operation itself sends
  // A plain function pointer lets one table drive operations with different parameters; the run
  // functions below supply the arguments.
  TW_INT16 (*run)(TWAINHandler&);
};

std::ostream& operator<<(std::ostream& out, const EnsureCase& c) {
  return out << c.name;
}

// The scripted manager writes its identity here on MSG_GETFIRST. The run signature has no
// parameter for a record, so it lives outside the function.
TW_IDENTITY gIdentityRecord;
TW_INT16 runRegister(TWAINHandler& h) {
  return h.RegisterCallback(scriptedEntry, &h);
}
TW_INT16 runGetIdentity(TWAINHandler& h) {
  return h.GetIdentity(MSG_GETFIRST, &gIdentityRecord);
}
TW_INT16 runOpenDS(TWAINHandler& h) {
  return h.OpenDS();
}

class EnsureManager : public TWAINHandlerTest, public ::testing::WithParamInterface<EnsureCase> {};

// The first run stops at the failed open with -1, which no answer of the script stands for. The
// second finds mManagerOpen set, skips the open and returns the manager's own code.
TEST_P(EnsureManager, AFailedOpenReturnsMinusOneAndIsNotRetried) {
  const EnsureCase& c = GetParam();
  gScript.answers[{DAT_PARENT, MSG_OPENDSM}] = TWRC_FAILURE;
  // The operations differ in their DAT, so the failure is scripted under both; the entry that does
  // not match is never looked up.
  gScript.answers[{DAT_IDENTITY, c.msg}] = TWRC_FAILURE;
  gScript.answers[{DAT_CALLBACK, c.msg}] = TWRC_FAILURE;
  TWAINHandler h = make();

  EXPECT_EQ(c.run(h), -1);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM}));
  EXPECT_TRUE(h.mManagerOpen);

  // Now the operation sends its own triplet directly and hands back the manager's failure.
  EXPECT_EQ(c.run(h), static_cast<TW_INT16>(TWRC_FAILURE));
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM, c.msg}));
  EXPECT_FALSE(h.mSourceOpen);
  h.mManagerOpen = false;
}

// With every answer a success, the first run sends two messages and the second one only, since the
// flag is set by then.
TEST_P(EnsureManager, AClosedManagerIsOpenedFirst) {
  const EnsureCase& c = GetParam();
  TWAINHandler h = make();
  EXPECT_EQ(c.run(h), 0);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM, c.msg}));
  // Open already: no second MSG_OPENDSM.
  EXPECT_EQ(c.run(h), 0);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM, c.msg, c.msg}));
  // OpenDS also sets mSourceOpen. Both flags are cleared so that the destructor has nothing to
  // wind down.
  h.mManagerOpen = h.mSourceOpen = false;
}

// The last argument names each instance after its case, which is why the case names hold letters
// only.
INSTANTIATE_TEST_SUITE_P(Operations, EnsureManager,
                         ::testing::Values(EnsureCase{"RegisterCallback", MSG_REGISTER_CALLBACK,
                                                      runRegister},
                                           EnsureCase{"GetIdentity", MSG_GETFIRST, runGetIdentity},
                                           EnsureCase{"OpenDS", MSG_OPENDS, runOpenDS}),
                         [](const auto& info) { return std::string(info.param.name); });

// The -1 comes from the handler itself, since the record shows that the manager was not asked.
TEST_F(TWAINHandlerTest, CloseDsmOnANeverOpenedManagerSendsNothing) {
  TWAINHandler h = make();
  EXPECT_EQ(h.CloseDSM(), -1);
  EXPECT_TRUE(gScript.sent.empty());
}

TEST_F(TWAINHandlerTest, CloseDsmClearsTheFlagsAndReturnsZeroWhateverTheAnswer) {
  gScript.answers[{DAT_PARENT, MSG_CLOSEDSM}] = TWRC_FAILURE;
  TWAINHandler h = make();
  // The flags are set by hand, so the record holds nothing but what CloseDSM sends. It sends no
  // disable or source close, although it clears those flags too.
  h.mManagerOpen = h.mSourceOpen = h.mSourceEnabled = h.mSourceChosen = true;
  EXPECT_EQ(h.CloseDSM(), 0);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_CLOSEDSM}));
  EXPECT_FALSE(gScript.sent[0].toSource);
  EXPECT_EQ(gScript.sent[0].data, nullptr);
  EXPECT_FALSE(h.mManagerOpen || h.mSourceOpen || h.mSourceEnabled);
  // The choice of a source outlives the session with the manager.
  EXPECT_TRUE(h.mSourceChosen);
}

TEST_F(TWAINHandlerTest, RegisterCallbackSendsTheFunctionAndReference) {
  TWAINHandler h = make();
  int ref = 0;
  ASSERT_EQ(h.RegisterCallback(scriptedEntry, &ref), 0);
  // The manager was still closed, so MSG_OPENDSM was recorded first and the registration is the
  // last entry.
  const Sent& s = gScript.sent.back();
  EXPECT_FALSE(s.toSource);
  EXPECT_EQ(s.dg, DG_CONTROL);
  // The checks read the copy taken during the call, so they do not depend on how long the
  // handler's own TW_CALLBACK lives.
  EXPECT_EQ(s.callback.CallBackProc, reinterpret_cast<TW_MEMREF>(&scriptedEntry));
  EXPECT_EQ(s.callback.RefCon, &ref);
  EXPECT_EQ(s.callback.Message, 0);
  h.mManagerOpen = false;
}

}  // namespace
}  // namespace handlertest
