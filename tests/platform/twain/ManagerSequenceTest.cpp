// Triplets out of sequence, unknown destinations and missing data: refused with the condition
// code that DAT_STATUS then reports, and never passed to a source.

#include <gtest/gtest.h>

#include "DsmFixture.h"

namespace dsmtest {
namespace {

// Whom the triplet names: Manager is a null destination, the others are ids 2, 3 and 77.
// OpenedSource means source 2 even in cases that stop at state 2 or 3 and so leave it closed.
enum class Dest { Manager, OpenedSource, OtherSource, UnknownSource };
enum class Data { Record, Null };

// One triplet that must be refused, the state in which it is sent and the condition that explains
// the refusal.
struct SequenceCase {
  // Becomes part of the test's name, so it must be unique in the list and hold letters and digits
  // without spaces.
  const char* name;
  int state;  // where the session is brought first: 2, 3, 4 (source 2 open) or 5 (enabled)
  Dest dest;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  Data data;
  TW_UINT16 condition;
};

// GoogleTest prints a parameter with this operator; without it, a failing case would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const SequenceCase& c) {
  return out << c.name;
}

class ManagerSequence : public DsmTest, public ::testing::WithParamInterface<SequenceCase> {};

// A refusal must leave no trace apart from its condition: no source is called and the state stays
// as it was.
TEST_P(ManagerSequence, RefusesAndTellsWhy) {
  const SequenceCase& c = GetParam();
  ScriptedSource& first = addScripted("a.ds", "Alpha");
  ScriptedSource& other = addScripted("b.ds", "Beta");
  TW_IDENTITY opened{};
  opened.Id = 2;
  // The three steps build on one another and are not alternatives: a case for state 5 opens the
  // manager, then source 2, then enables it. Lower cases stop earlier.
  if (c.state >= 3) {
    ASSERT_EQ(openManager(), TWRC_SUCCESS);
  }
  if (c.state >= 4) {
    ASSERT_EQ(openSource(opened), TWRC_SUCCESS);
  }
  if (c.state >= 5) {
    ASSERT_EQ(userInterface(opened, MSG_ENABLEDS), TWRC_SUCCESS);
  }
  // Taken after the setup, since loading, opening and enabling have already called the sources.
  int firstCalls = first.callCount();
  int otherCalls = other.callCount();

  TW_IDENTITY otherSource{};
  otherSource.Id = 3;
  TW_IDENTITY unknown{};
  unknown.Id = 77;
  pTW_IDENTITY dest = nullptr;
  if (c.dest == Dest::OpenedSource) dest = &opened;
  if (c.dest == Dest::OtherSource) dest = &otherSource;
  if (c.dest == Dest::UnknownSource) dest = &unknown;

  // Large enough for any record a triplet here carries; its Id names the opened source.
  alignas(8) unsigned char record[512] = {};
  // MSG_OPENDS and MSG_CLOSEDS find their source through this id. CloseClosedSource thus names a
  // source that exists, and fails because of its state and not because the id is unknown.
  reinterpret_cast<pTW_IDENTITY>(record)->Id = opened.Id;
  TW_MEMREF data = c.data == Data::Record ? record : nullptr;

  EXPECT_EQ(call(dest, c.dg, c.dat, c.msg, data), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), c.condition);
  // Reading the condition also clears it, so the order of these two checks matters: the first gets
  // the code, the second must find nothing left.
  EXPECT_EQ(managerCondition(), TWCC_SUCCESS) << "a condition is reported once";
  EXPECT_EQ(first.callCount(), firstCalls);
  EXPECT_EQ(other.callCount(), otherCalls);
  // Source 2 reports the manager's state while it is closed: 2 before the manager is opened and 3
  // after.
  EXPECT_EQ(fb::dsm::twainState(opened.Id), std::max(c.state, 2));
}

constexpr TW_UINT32 C = DG_CONTROL;
constexpr TW_UINT32 I = DG_IMAGE;
using D = Dest;
using P = Data;

// Rows are grouped by starting state. A known but closed source gives TWCC_SEQERROR, while id 77,
// which nobody has, gives TWCC_BADDEST. A triplet the manager does not handle itself gives
// TWCC_BADPROTOCOL, and a null record where one is needed gives TWCC_BADVALUE. The last row names
// an open source, yet the manager refuses it without asking that source, because it keeps callback
// registration to itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerSequence,
    ::testing::Values(SequenceCase{"OpenDsBeforeOpenDsm", 2, D::Manager, C, DAT_IDENTITY,
                                   MSG_OPENDS, P::Record, TWCC_SEQERROR},
                      SequenceCase{"GetFirstBeforeOpenDsm", 2, D::Manager, C, DAT_IDENTITY,
                                   MSG_GETFIRST, P::Record, TWCC_SEQERROR},
                      SequenceCase{"CallbackBeforeOpenDsm", 2, D::Manager, C, DAT_CALLBACK,
                                   MSG_REGISTER_CALLBACK, P::Record, TWCC_SEQERROR},
                      SequenceCase{"CloseDsmBeforeOpenDsm", 2, D::Manager, C, DAT_PARENT,
                                   MSG_CLOSEDSM, P::Null, TWCC_SEQERROR},
                      SequenceCase{"SourceTripletBeforeOpenDsm", 2, D::OpenedSource, I,
                                   DAT_IMAGEINFO, MSG_GET, P::Record, TWCC_SEQERROR},
                      SequenceCase{"SecondOpenDsm", 3, D::Manager, C, DAT_PARENT, MSG_OPENDSM,
                                   P::Null, TWCC_SEQERROR},
                      SequenceCase{"GetNextBeforeGetFirst", 3, D::Manager, C, DAT_IDENTITY,
                                   MSG_GETNEXT, P::Record, TWCC_SEQERROR},
                      SequenceCase{"TripletToClosedSource", 3, D::OpenedSource, I, DAT_IMAGEINFO,
                                   MSG_GET, P::Record, TWCC_SEQERROR},
                      SequenceCase{"EnableClosedSource", 3, D::OpenedSource, C, DAT_USERINTERFACE,
                                   MSG_ENABLEDS, P::Record, TWCC_SEQERROR},
                      SequenceCase{"CloseClosedSource", 3, D::Manager, C, DAT_IDENTITY, MSG_CLOSEDS,
                                   P::Record, TWCC_SEQERROR},
                      SequenceCase{"UnknownDestination", 3, D::UnknownSource, I, DAT_IMAGEINFO,
                                   MSG_GET, P::Record, TWCC_BADDEST},
                      SequenceCase{"UnknownManagerTriplet", 3, D::Manager, C, DAT_CAPABILITY,
                                   MSG_GET, P::Record, TWCC_BADPROTOCOL},
                      SequenceCase{"ImageGroupToManager", 3, D::Manager, I, DAT_IMAGEINFO, MSG_GET,
                                   P::Record, TWCC_BADPROTOCOL},
                      SequenceCase{"NullIdentityRecord", 3, D::Manager, C, DAT_IDENTITY,
                                   MSG_GETFIRST, P::Null, TWCC_BADVALUE},
                      SequenceCase{"NullOpenRecord", 3, D::Manager, C, DAT_IDENTITY, MSG_OPENDS,
                                   P::Null, TWCC_BADVALUE},
                      SequenceCase{"NullCallbackRecord", 3, D::Manager, C, DAT_CALLBACK,
                                   MSG_REGISTER_CALLBACK, P::Null, TWCC_BADVALUE},
                      SequenceCase{"NullStatusRecord", 3, D::Manager, C, DAT_STATUS, MSG_GET,
                                   P::Null, TWCC_BADVALUE},
                      SequenceCase{"OpenOpenSource", 4, D::Manager, C, DAT_IDENTITY, MSG_OPENDS,
                                   P::Record, TWCC_SEQERROR},
                      SequenceCase{"CloseDsmWithOpenSource", 4, D::Manager, C, DAT_PARENT,
                                   MSG_CLOSEDSM, P::Null, TWCC_SEQERROR},
                      SequenceCase{"DisableNotEnabled", 4, D::OpenedSource, C, DAT_USERINTERFACE,
                                   MSG_DISABLEDS, P::Record, TWCC_SEQERROR},
                      SequenceCase{"TripletToTheOtherClosedSource", 4, D::OtherSource, I,
                                   DAT_IMAGEINFO, MSG_GET, P::Record, TWCC_SEQERROR},
                      SequenceCase{"EnableEnabled", 5, D::OpenedSource, C, DAT_USERINTERFACE,
                                   MSG_ENABLEDS, P::Record, TWCC_SEQERROR},
                      SequenceCase{"EnableUiOnlyEnabled", 5, D::OpenedSource, C, DAT_USERINTERFACE,
                                   MSG_ENABLEDSUIONLY, P::Record, TWCC_SEQERROR},
                      SequenceCase{"CloseEnabledSource", 5, D::Manager, C, DAT_IDENTITY,
                                   MSG_CLOSEDS, P::Record, TWCC_SEQERROR},
                      SequenceCase{"NullCallbackRecordToSource", 5, D::OpenedSource, C,
                                   DAT_CALLBACK, MSG_REGISTER_CALLBACK, P::Null, TWCC_BADVALUE}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls DSM_Entry directly because call() supplies the application as origin.
TEST_F(DsmTest, NullOriginIsRefused) {
  addScripted("a.ds", "Alpha");
  EXPECT_EQ(DSM_Entry(nullptr, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr),
            TWRC_FAILURE);
  // The condition can be read although the manager was not opened, so a refused MSG_OPENDSM can
  // still be explained.
  EXPECT_EQ(managerCondition(), TWCC_BADVALUE);
  EXPECT_EQ(fb::dsm::twainState(), 2);
}

// A closed source cannot be asked for its status. The manager answers in its place with the
// condition of its own refusal, so an application that asks the same destination after a failure
// still learns the reason.
TEST_F(DsmTest, StatusOfAClosedSourceIsTheManagersAnswer) {
  addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY closed{};
  // The id of a.ds, which is listed but not opened in this test.
  closed.Id = 2;
  TW_IMAGEINFO info{};
  ASSERT_EQ(call(&closed, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  TW_STATUS status{};
  EXPECT_EQ(call(&closed, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, TWCC_SEQERROR);
}

// Counterpart of the test above: once the source is open, the same triplet is passed on to it, and
// the manager's own condition plays no part.
TEST_F(DsmTest, StatusOfAnOpenSourceIsTheSourcesOwn) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  TW_STATUS status{};
  EXPECT_EQ(call(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_TRUE(s.received(DG_CONTROL, DAT_STATUS, MSG_GET));
}

}  // namespace
}  // namespace dsmtest
