// The session handler against a scripted manager: what it sends, in which order, and how its
// flags follow the answers.

#include "twain/TWAINHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// One recorded call. Comparing two records does not compile, so the tests compare single fields.
struct Sent {
  bool toSource;  // pDest was set
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  // This and the two pointers below are kept as addresses to compare. What they point to may have
  // changed or gone by the time a test looks, hence the copies further down.
  TW_MEMREF data;
  pTW_IDENTITY origin;
  pTW_IDENTITY dest;
  TW_CALLBACK callback;  // copy, for DAT_CALLBACK
  TW_USERINTERFACE ui;   // copy, for DAT_USERINTERFACE
  bool operator==(const Sent&) const = delete;
};

// The scripted manager: answers per (DAT, MSG), default TWRC_SUCCESS; records every call.
struct Script {
  // The data group is not part of the key, so an answer applies to a DAT and MSG pair whatever the
  // group.
  std::map<std::pair<TW_UINT16, TW_UINT16>, TW_UINT16> answers;
  // Written into the caller's record by the three identity queries, on success and on failure
  // alike.
  TW_IDENTITY identityToReturn{};
  // In order of arrival, refused calls included.
  std::vector<Sent> sent;
};
// The entry point is a plain function without a context argument, so script and record have to be
// reachable globally.
Script gScript;

// Stands in for the manager's entry point. The call is recorded before the answer is looked up, so
// the tests can count calls that fail.
TW_UINT16 scriptedEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                        TW_UINT16 msg, TW_MEMREF data) {
  // The values follow the field order of Sent. The two trailing braces zero the copies, which are
  // filled below just for the matching DAT.
  Sent s{dest != nullptr, dg, dat, msg, data, origin, dest, {}, {}};
  // The structure is copied while the call is running, when its pointer is known to be good.
  if (dat == DAT_CALLBACK && data) s.callback = *static_cast<TW_CALLBACK*>(data);
  if (dat == DAT_USERINTERFACE && data) s.ui = *static_cast<TW_USERINTERFACE*>(data);
  gScript.sent.push_back(s);
  TW_UINT16 rc = TWRC_SUCCESS;
  // A pair without a scripted answer keeps TWRC_SUCCESS, and find adds no entry to the map.
  if (auto it = gScript.answers.find({dat, msg}); it != gScript.answers.end()) rc = it->second;
  // A manager writes the identity even when it fails; the handler must not take it then.
  if (dat == DAT_IDENTITY && (msg == MSG_GETFIRST || msg == MSG_GETNEXT || msg == MSG_GETDEFAULT))
    *static_cast<pTW_IDENTITY>(data) = gScript.identityToReturn;
  return rc;
}

// Reduces the record to its message codes, so a test can compare the whole order of calls in one
// line.
std::vector<TW_UINT16> messages() {
  std::vector<TW_UINT16> out;
  for (const Sent& s : gScript.sent) out.push_back(s.msg);
  return out;
}

// Builds ProductName as a Pascal string: "First" becomes the byte 5 and five letters, and the rest
// of the record stays zero. The length is not checked, so the name must fit the field behind its
// length byte.
TW_IDENTITY identityNamed(TW_UINT32 id, const char* name) {
  TW_IDENTITY identity{};
  identity.Id = id;
  identity.ProductName[0] = static_cast<char>(std::strlen(name));
  std::memcpy(identity.ProductName + 1, name, std::strlen(name));
  return identity;
}

// Compares the whole record, so bytes left behind a shorter name count as a difference too.
bool sameBytes(const TW_IDENTITY& a, const TW_IDENTITY& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class TWAINHandlerTest : public ::testing::Test {
 protected:
  // Clears answers and record before each test, since gScript outlives them all.
  void SetUp() override { gScript = Script{}; }
  // The handler is returned without a name, so it is built right in the caller's variable. No
  // temporary is destroyed on the way, which could otherwise send messages of its own.
  TWAINHandler make() {
    // Some length bytes stand in a literal of their own because a hex escape takes in every hex
    // digit that follows: "\x0cFeeder" would swallow the "Feede". Z and L are no hex digits, so
    // the first two strings need no split.
    return TWAINHandler("\x07Zelvora", "\x0aLeafKeeper",
                        "\x0c"
                        "Feeder Bench",
                        "\x04"
                        "1.00",
                        scriptedEntry);
  }
};

TEST_F(TWAINHandlerTest, ConstructorFillsTheApplicationIdentityAndCallsNothing) {
  TWAINHandler h = make();
  // Construction must not reach the manager; a later operation opens it when needed.
  EXPECT_TRUE(gScript.sent.empty());
  const TW_IDENTITY& a = h.mAppIdentity;
  EXPECT_EQ(a.Id, 1u);
  EXPECT_EQ(a.Version.MajorNum, 1);
  EXPECT_EQ(a.Version.MinorNum, 0);
  EXPECT_EQ(a.Version.Language, TWLG_ENGLISH_USA);
  EXPECT_EQ(a.Version.Country, TWCY_USA);
  EXPECT_EQ(std::string(a.Version.Info, 5),
            "\x04"
            "1.00");
  EXPECT_EQ(a.ProtocolMajor, 1);
  EXPECT_EQ(a.ProtocolMinor, 9);
  // Bits 1 and 2, DG_CONTROL and DG_IMAGE.
  EXPECT_EQ(a.SupportedGroups, 3u);
  // Ten letters and the length byte make 11. The count is given because the comparison is of raw
  // bytes, not of decoded text.
  EXPECT_EQ(std::string(a.ProductFamily, 11), "\x0aLeafKeeper");
  EXPECT_EQ(std::string(a.ProductName, 13),
            "\x0c"
            "Feeder Bench");
  EXPECT_FALSE(h.mManagerOpen || h.mSourceOpen || h.mSourceChosen || h.mSourceEnabled);
  // Until a source is chosen the stored identity is all zero, and SourceIdentity() hands out its
  // address, not a copy.
  EXPECT_TRUE(sameBytes(h.mSourceIdentity, TW_IDENTITY{}));
  EXPECT_EQ(h.SourceIdentity(), &h.mSourceIdentity);
}

TEST_F(TWAINHandlerTest, AStringCopiesLengthPlusOneBytesAndLeavesTheRestZero) {
  TWAINHandler h = make();
  const char* m = h.mAppIdentity.Manufacturer;
  EXPECT_EQ(std::string(m, 8), "\x07Zelvora");
  // Bytes 0 to 7 are the length and "Zelvora"; the remaining 26 of the 34 must be zero.
  for (int i = 8; i < 34; ++i) EXPECT_EQ(m[i], 0) << "byte " << i;
}

TEST(CopyPascalString, CopiesExactlyLengthPlusOneBytes) {
  char field[34];
  // Without the filler, a copy that ran too far or cleared the rest could go unnoticed. Length 3
  // means four bytes are written and the fifth keeps its 'x'.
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
    TW_STR32 field;
    // Lies directly behind the 34-byte field, so an overrun would change its first 'G'.
    char guard[8];
  } target;
  std::memset(&target, 0, sizeof target);
  std::memset(target.guard, 'G', sizeof target.guard);
  // The length byte says 40, while the field has room for 33 characters after its own length byte.
  std::string source = "\x28" + std::string(40, 'm');
  CopyPascalString(target.field, source.c_str());
  // The stored length must match the cut text, so it becomes 33 and not 40.
  EXPECT_EQ(static_cast<unsigned char>(target.field[0]), 33);
  EXPECT_EQ(std::string(target.field + 1, 33), std::string(33, 'm'));
  EXPECT_EQ(std::string(target.guard, 8), std::string(8, 'G'));
}

// A refused open still sets mManagerOpen, so the flag alone does not prove that the manager is
// usable; the return value has to be checked.
TEST_F(TWAINHandlerTest, OpenDsmSetsTheFlagWhateverTheAnswer) {
  for (TW_UINT16 rc : {TWRC_SUCCESS, TWRC_FAILURE}) {
    // Both rounds run inside one test, so the second needs an empty record for its own count of
    // one.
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
    // No parent window is passed on: the data pointer of the open is null.
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.origin, &h.mAppIdentity);
    h.mManagerOpen = false;  // keep the destructor quiet
  }
}

// The three operations that first make sure the manager is open.
struct EnsureCase {
  const char* name;
  TW_UINT16 msg;  // what the operation itself sends
  // Wraps the operation with its arguments, so that methods with different parameters fit one
  // table.
  TW_INT16 (*run)(TWAINHandler&);
};

std::ostream& operator<<(std::ostream& out, const EnsureCase& c) {
  return out << c.name;
}

// Target for the identity that the scripted manager writes on MSG_GETFIRST; it must be valid
// memory even when the answer is a failure.
TW_IDENTITY gIdentityRecord;
TW_INT16 runRegister(TWAINHandler& h) {
  return h.RegisterCallback(scriptedEntry, &h);
}
TW_INT16 runGetIdentity(TWAINHandler& h) {
  return h.GetIdentity(MSG_GETFIRST, &gIdentityRecord);
}
// No source has been chosen in these tests, so the identity sent is still the zeroed one.
TW_INT16 runOpenDS(TWAINHandler& h) {
  return h.OpenDS();
}

// Joins the fixture, which resets the script, with the parameter, so every case starts from an
// empty record.
class EnsureManager : public TWAINHandlerTest, public ::testing::WithParamInterface<EnsureCase> {};

// Tells the two failures apart: -1 means the manager could not be opened and the operation was not
// sent, while TWRC_FAILURE is the manager's answer to the operation itself.
TEST_P(EnsureManager, AFailedOpenReturnsMinusOneAndIsNotRetried) {
  const EnsureCase& c = GetParam();
  gScript.answers[{DAT_PARENT, MSG_OPENDSM}] = TWRC_FAILURE;
  // One of these two lines fits the DAT of the operation under test; the other has no effect.
  gScript.answers[{DAT_IDENTITY, c.msg}] = TWRC_FAILURE;
  gScript.answers[{DAT_CALLBACK, c.msg}] = TWRC_FAILURE;
  TWAINHandler h = make();

  EXPECT_EQ(c.run(h), -1);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM}));
  // This flag is the reason the next run does not try to open again.
  EXPECT_TRUE(h.mManagerOpen);

  // Now the operation sends its own triplet directly and hands back the manager's failure.
  EXPECT_EQ(c.run(h), static_cast<TW_INT16>(TWRC_FAILURE));
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM, c.msg}));
  // OpenDS was refused in the second run, so it must not have marked the source open. For the
  // other two operations the flag was never touched.
  EXPECT_FALSE(h.mSourceOpen);
  h.mManagerOpen = false;
}

// Two runs on one handler give three messages and not four, because the open is sent once.
TEST_P(EnsureManager, AClosedManagerIsOpenedFirst) {
  const EnsureCase& c = GetParam();
  TWAINHandler h = make();
  EXPECT_EQ(c.run(h), 0);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM, c.msg}));
  // Open already: no second MSG_OPENDSM.
  EXPECT_EQ(c.run(h), 0);
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_OPENDSM, c.msg, c.msg}));
  // The OpenDS case leaves the source open as well; with both flags cleared the destructor stays
  // silent.
  h.mManagerOpen = h.mSourceOpen = false;
}

// The lambda turns the case name into the test name, so a case needs a unique name of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Operations, EnsureManager,
                         ::testing::Values(EnsureCase{"RegisterCallback", MSG_REGISTER_CALLBACK,
                                                      runRegister},
                                           EnsureCase{"GetIdentity", MSG_GETFIRST, runGetIdentity},
                                           EnsureCase{"OpenDS", MSG_OPENDS, runOpenDS}),
                         [](const auto& info) { return std::string(info.param.name); });

// With mManagerOpen false the handler answers -1 by itself and sends nothing.
TEST_F(TWAINHandlerTest, CloseDsmOnANeverOpenedManagerSendsNothing) {
  TWAINHandler h = make();
  EXPECT_EQ(h.CloseDSM(), -1);
  EXPECT_TRUE(gScript.sent.empty());
}

TEST_F(TWAINHandlerTest, CloseDsmClearsTheFlagsAndReturnsZeroWhateverTheAnswer) {
  gScript.answers[{DAT_PARENT, MSG_CLOSEDSM}] = TWRC_FAILURE;
  TWAINHandler h = make();
  // Starting with every flag set shows which ones CloseDSM clears. As the flags were set by hand,
  // the single message in the record is its own.
  h.mManagerOpen = h.mSourceOpen = h.mSourceEnabled = h.mSourceChosen = true;
  EXPECT_EQ(h.CloseDSM(), 0);
  // CloseDSM does not disable or close the source through messages; a caller who wants those sent
  // has to do so beforehand.
  EXPECT_EQ(messages(), (std::vector<TW_UINT16>{MSG_CLOSEDSM}));
  EXPECT_FALSE(gScript.sent[0].toSource);
  EXPECT_EQ(gScript.sent[0].data, nullptr);
  EXPECT_FALSE(h.mManagerOpen || h.mSourceOpen || h.mSourceEnabled);
  // The chosen source is kept, along with its flag, when the manager closes.
  EXPECT_TRUE(h.mSourceChosen);
}

TEST_F(TWAINHandlerTest, RegisterCallbackSendsTheFunctionAndReference) {
  TWAINHandler h = make();
  int ref = 0;
  ASSERT_EQ(h.RegisterCallback(scriptedEntry, &ref), 0);
  // RegisterCallback had to open the manager first, so its own call is the last one recorded.
  const Sent& s = gScript.sent.back();
  EXPECT_FALSE(s.toSource);
  EXPECT_EQ(s.dg, DG_CONTROL);
  // Function and reference are read from the copy in Sent, which stays valid after
  // RegisterCallback returns.
  EXPECT_EQ(s.callback.CallBackProc, reinterpret_cast<TW_MEMREF>(&scriptedEntry));
  EXPECT_EQ(s.callback.RefCon, &ref);
  EXPECT_EQ(s.callback.Message, 0);
  h.mManagerOpen = false;
}

// The script writes an identity on every query, even a refused one. The handler may store it just
// when the answer is TWRC_SUCCESS.
TEST_F(TWAINHandlerTest, GetIdentityTakesTheAnswerOnlyOnSuccess) {
  TWAINHandler h = make();
  h.mManagerOpen = true;
  TW_IDENTITY first = identityNamed(7, "First");
  // Zero in the identity that comes last, so this 3 would survive a copy that skipped empty
  // fields.
  first.Version.MajorNum = 3;
  gScript.identityToReturn = first;
  TW_IDENTITY record{};
  EXPECT_EQ(h.GetIdentity(MSG_GETFIRST, &record), 0);
  EXPECT_TRUE(sameBytes(h.mSourceIdentity, first));
  EXPECT_TRUE(h.mSourceChosen);
  // The call works on the caller's record, which keeps a refused answer away from mSourceIdentity.
  EXPECT_EQ(gScript.sent.back().data, &record);
  EXPECT_FALSE(gScript.sent.back().toSource);

  for (TW_UINT16 rc : {TWRC_ENDOFLIST, TWRC_FAILURE}) {
    gScript.answers[{DAT_IDENTITY, MSG_GETNEXT}] = rc;
    gScript.identityToReturn = identityNamed(8, "Second");
    // Reset before each query, because the flag must come back to true even when the list has
    // ended or the query failed.
    h.mSourceChosen = false;
    EXPECT_EQ(h.GetIdentity(MSG_GETNEXT, &record), static_cast<TW_INT16>(rc));
    EXPECT_TRUE(sameBytes(h.mSourceIdentity, first));
    EXPECT_TRUE(h.mSourceChosen);
  }

  // A success replaces the identity entirely, not field by field.
  TW_IDENTITY sparse = identityNamed(9, "D");
  gScript.identityToReturn = sparse;
  // No answer is scripted for MSG_GETDEFAULT, so it succeeds and the shorter name "D" must leave
  // nothing of "First" behind.
  EXPECT_EQ(h.GetIdentity(MSG_GETDEFAULT, &record), 0);
  EXPECT_TRUE(sameBytes(h.mSourceIdentity, sparse));
  h.mManagerOpen = false;
}

TEST_F(TWAINHandlerTest, OpenAndCloseUseTheCurrentSourceIdentity) {
  TWAINHandler h = make();
  h.mManagerOpen = true;
  EXPECT_EQ(h.OpenDS(), 0);
  EXPECT_TRUE(h.mSourceOpen);
  // The handler's own identity goes as data to the manager, with no destination set, so anything
  // the manager writes into it on opening would be kept.
  EXPECT_EQ(gScript.sent.back().data, &h.mSourceIdentity);
  EXPECT_FALSE(gScript.sent.back().toSource);

  gScript.answers[{DAT_IDENTITY, MSG_OPENDS}] = TWRC_FAILURE;
  // Cleared by hand, as a leftover true from the first open would make the next check meaningless.
  h.mSourceOpen = false;
  EXPECT_EQ(h.OpenDS(), static_cast<TW_INT16>(TWRC_FAILURE));
  EXPECT_FALSE(h.mSourceOpen);

  // CloseDS looks at no flag: it is sent even with nothing open.
  std::size_t before = gScript.sent.size();
  EXPECT_EQ(h.CloseDS(), 0);
  // Counting from before the call proves that CloseDS sent exactly one message, though mSourceOpen
  // is false.
  ASSERT_EQ(gScript.sent.size(), before + 1);
  EXPECT_EQ(gScript.sent.back().msg, MSG_CLOSEDS);
  EXPECT_EQ(gScript.sent.back().data, &h.mSourceIdentity);
  h.mManagerOpen = false;
}

struct UiCase {
  const char* name;
  TW_UINT16 msg;
  // Answer scripted for msg, and also the value the operation must return.
  TW_UINT16 rc;
  bool enabledBefore;
  bool enabledAfter;
};

std::ostream& operator<<(std::ostream& out, const UiCase& c) {
  return out << c.name;
}

class UserInterfaceCalls : public TWAINHandlerTest, public ::testing::WithParamInterface<UiCase> {};

// The enabled flag moves on success alone, in either direction. The open flags are not consulted:
// the message is sent with both false, and both stay false.
TEST_P(UserInterfaceCalls, FollowTheAnswer) {
  const UiCase& c = GetParam();
  gScript.answers[{DAT_USERINTERFACE, c.msg}] = c.rc;
  TWAINHandler h = make();
  h.mSourceEnabled = c.enabledBefore;
  TW_USERINTERFACE ui{1, 0, nullptr};
  // Picks the method from the message code, so one body serves all three operations.
  TW_INT16 rc = c.msg == MSG_ENABLEDS         ? h.EnableDS(&ui)
                : c.msg == MSG_ENABLEDSUIONLY ? h.EnableDSUIOnly(&ui)
                                              : h.DisableDS(&ui);
  EXPECT_EQ(rc, static_cast<TW_INT16>(c.rc));
  EXPECT_EQ(h.mSourceEnabled, c.enabledAfter);
  ASSERT_EQ(gScript.sent.size(), 1u);
  const Sent& s = gScript.sent[0];
  EXPECT_TRUE(s.toSource);
  EXPECT_EQ(s.dest, &h.mSourceIdentity);
  EXPECT_EQ(s.dg, DG_CONTROL);
  EXPECT_EQ(s.dat, DAT_USERINTERFACE);
  EXPECT_EQ(s.msg, c.msg);
  // The caller's structure is handed on by address and not replaced by one of the handler's.
  EXPECT_EQ(s.data, &ui);
  EXPECT_FALSE(h.mSourceOpen || h.mManagerOpen);
  // Some cases end with the source enabled; clearing the flag leaves the destructor nothing to
  // disable.
  h.mSourceEnabled = false;
}

// The enable cases start disabled and the disable cases start enabled, so a wrong change of the
// flag shows up in either direction.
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

// After a refused disable the source still counts as enabled, and closing it is what ends that
// state. CloseDS clears both source flags on a refusal too, but leaves mManagerOpen alone.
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

// CallDS is a plain pass-through to the current source: it adds the two identities, hands the code
// back unchanged and opens nothing.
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
  EXPECT_FALSE(h.mManagerOpen || h.mSourceEnabled || h.mSourceChosen);
  // Keeps the destructor from closing a source that this test only marked open.
  h.mSourceOpen = false;
}

struct DestructorCase {
  const char* name;
  bool managerOpen, sourceOpen, sourceEnabled;
  // Expected record after destruction, compared with its order.
  std::vector<TW_UINT16> sent;
};

std::ostream& operator<<(std::ostream& out, const DestructorCase& c) {
  return out << c.name;
}

class Destructor : public TWAINHandlerTest, public ::testing::WithParamInterface<DestructorCase> {};

// The refused disable is scripted for every case but matters just where the source is enabled: the
// two closes must follow all the same.
TEST_P(Destructor, DisablesThenClosesThenClosesTheManager) {
  const DestructorCase& c = GetParam();
  // Even refusals do not stop the sequence.
  gScript.answers[{DAT_USERINTERFACE, MSG_DISABLEDS}] = TWRC_FAILURE;
  {
    // The inner scope ends the handler's life before the checks below, which look at what its
    // destructor sent.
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
    // No operation is called, so the record holds the destructor's messages and nothing else.
    h->mManagerOpen = c.managerOpen;
    h->mSourceOpen = c.sourceOpen;
    h->mSourceEnabled = c.sourceEnabled;
  }
  EXPECT_EQ(messages(), c.sent);
  for (const Sent& s : gScript.sent)
    if (s.msg == MSG_DISABLEDS) {
      // With the handler destroyed, data may point to nothing, so the check uses the copy: both
      // switches off and no parent window.
      EXPECT_EQ(s.ui.ShowUI, 0);
      EXPECT_EQ(s.ui.ModalUI, 0);
      EXPECT_EQ(s.ui.hParent, nullptr);
    }
}

// The states build on each other, and winding down runs from the inside out: an enabled source is
// disabled first, then closed, then the manager is closed.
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
