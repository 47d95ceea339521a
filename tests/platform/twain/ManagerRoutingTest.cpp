// Triplets reach the open source they name, the manager follows the session's states, and
// notifications reach the callback on the main loop after the call that caused them.

#include <gtest/gtest.h>

#include <thread>

#include "DsmFixture.h"

namespace dsmtest {
namespace {

using fb::twain::fromPascal;

class ManagerRouting : public DsmTest {};

// Alpha and Beta are scripted with different image widths, 111 and 222, so the width that comes
// back tells which of them answered.
TEST_F(ManagerRouting, TripletsGoToTheSourceTheyName) {
  ScriptedSource& a = addScripted("a.ds", "Alpha");
  ScriptedSource& b = addScripted("b.ds", "Beta");
  a.setAnswers(111, 0);
  b.setAnswers(222, 0);
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY alpha{};
  // Ids are handed out in folder name order starting at 2, so a.ds is 2 and b.ds is 3. The tests
  // rely on this instead of asking for the list first.
  alpha.Id = 2;
  TW_IDENTITY beta{};
  beta.Id = 3;
  ASSERT_EQ(openSource(alpha), TWRC_SUCCESS);
  ASSERT_EQ(openSource(beta), TWRC_SUCCESS);
  // Counted after both opens, because loading and opening a source already send it triplets. From
  // here on, an unchanged count means Beta's triplet did not touch Alpha.
  int aCalls = a.callCount();

  TW_IMAGEINFO info{};
  ASSERT_EQ(call(&beta, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 222);
  EXPECT_EQ(a.callCount(), aCalls);
  // The origin must be the application's id, and the data must be the very address passed in: the
  // manager hands the caller's record through instead of giving the source a copy.
  FbScriptedCall last = b.call(b.callCount() - 1);
  EXPECT_EQ(last.originId, app_.Id);
  EXPECT_EQ(last.data, &info);

  ASSERT_EQ(call(&alpha, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 111);
}

// The source is opened but not enabled, so it is in state 4, where a transfer is out of sequence.
// The triplets still reach it: the manager leaves the order of transfers to the source and returns
// whatever code it gives.
TEST_F(ManagerRouting, TheSourcesAnswerComesBackUnchanged) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  for (TW_UINT16 rc : {TWRC_FAILURE, TWRC_CANCEL, TWRC_XFERDONE, TWRC_CHECKSTATUS}) {
    s.setResult(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, rc);
    TW_IMAGEMEMXFER xfer{};
    EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), rc);
    // A failure of the source is not one of the manager's own, so the manager has no condition to
    // report, even after TWRC_FAILURE.
    EXPECT_EQ(managerCondition(), TWCC_SUCCESS);
  }
  // Null data is the source's business (DAT_IMAGEFILEXFER carries none).
  EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_SUCCESS);
  EXPECT_TRUE(s.received(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET));
}

// One row of the walk below: either a triplet sent to the source or a notification sent by it,
// with the state the manager must show right afterwards.
struct Step {
  const char* what;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;  // DAT_NULL: the source notifies with this message
  // Scripted into the source and expected back from the call; a notification row does not use it.
  TW_UINT16 sourceRc;
  // The count of waiting transfers the source is scripted to report. It decides where MSG_ENDXFER
  // leads: 1 goes back to state 6, 0 goes down to state 5.
  TW_UINT16 pendingAfter;
  int state;
};

// All rows run on one session, each starting from the state the row before it left. A row that is
// inserted, removed or moved therefore changes what the later ones must expect.
TEST_F(ManagerRouting, FollowsTheStatesOfATransfer) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  // Needed by the notification rows: while no callback is registered, notify() is answered with
  // TWRC_FAILURE.
  ASSERT_EQ(registerCallback(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  // A failed transfer leaves the state at 6, while success, done and cancel all lead to 7. State 7
  // then lasts until MSG_ENDXFER or MSG_RESET, even after TWRC_XFERDONE. A refused enable or
  // disable moves nothing, and a close request leaves the source enabled at 5 until the
  // application disables it.
  const Step steps[] = {
      {"enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_SUCCESS, 0, 5},
      {"device event", DG_CONTROL, DAT_NULL, MSG_DEVICEEVENT, TWRC_SUCCESS, 0, 5},
      {"ready", DG_CONTROL, DAT_NULL, MSG_XFERREADY, TWRC_SUCCESS, 0, 6},
      {"info", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_SUCCESS, 0, 6},
      {"failed strip", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_FAILURE, 0, 6},
      {"strip", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_SUCCESS, 0, 7},
      {"last strip", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_XFERDONE, 0, 7},
      {"end, one more", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, 1, 6},
      {"cancelled page", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_CANCEL, 1, 7},
      {"end, none left", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, 0, 5},
      {"ready again", DG_CONTROL, DAT_NULL, MSG_XFERREADY, TWRC_SUCCESS, 0, 6},
      {"file page", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, TWRC_XFERDONE, 0, 7},
      {"reset", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_SUCCESS, 0, 5},
      {"refused disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE, 0, 5},
      {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_SUCCESS, 0, 4},
      {"refused enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, TWRC_FAILURE, 0, 4},
      {"setup", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, TWRC_SUCCESS, 0, 5},
      {"close request", DG_CONTROL, DAT_NULL, MSG_CLOSEDSREQ, TWRC_SUCCESS, 0, 5},
      {"disable after setup", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_SUCCESS, 0, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.dat == DAT_NULL) {
      // The loop does not run in this test, so MSG_XFERREADY has to raise the state to 6 when the
      // source announces it, not when the callback hears of it.
      EXPECT_EQ(s.notify(step.msg), TWRC_SUCCESS);
    } else {
      s.setResult(step.dg, step.dat, step.msg, step.sourceRc);
      s.setAnswers(0, step.pendingAfter);
      // Stands in for whichever record the triplet carries, and is zeroed afresh for each step so
      // that no answer is carried over.
      alignas(8) unsigned char record[512] = {};
      EXPECT_EQ(call(&source, step.dg, step.dat, step.msg, record), step.sourceRc);
    }
    EXPECT_EQ(fb::dsm::twainState(source.Id), step.state);
  }
}

TEST_F(ManagerRouting, ANotificationIsDeliveredOnTheLoopAfterTheCallReturns) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  // The source sends MSG_XFERREADY from inside its handling of MSG_ENABLEDS, before the manager
  // knows whether the enable succeeds. The manager must remember it: a plain step to state 5 once
  // the enable returns would lose the 6 expected below.
  s.notifyDuring(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, MSG_XFERREADY);
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  ASSERT_EQ(registerCallback(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();

  ASSERT_EQ(userInterface(source, MSG_ENABLEDS), TWRC_SUCCESS);
  // Calling back at once would re-enter the application while it is still inside its own enable
  // call.
  EXPECT_TRUE(deliveries().empty());
  // Announced while the enable was under way, so the source is ready once it is enabled.
  EXPECT_EQ(fb::dsm::twainState(source.Id), 6);

  loop_.runUntilIdle();
  std::vector<Delivery> got = deliveries();
  ASSERT_EQ(got.size(), 1u);
  // The roles are swapped compared with a normal triplet: the source is the origin and the
  // application is the destination.
  EXPECT_EQ(got[0].originId, source.Id);
  EXPECT_EQ(got[0].originName, "Alpha");
  EXPECT_EQ(got[0].destId, app_.Id);
  EXPECT_EQ(got[0].destName, "Bench App");
  EXPECT_EQ(got[0].dg, DG_CONTROL);
  EXPECT_EQ(got[0].dat, DAT_NULL);
  EXPECT_EQ(got[0].msg, MSG_XFERREADY);
  EXPECT_EQ(got[0].data, nullptr);
  EXPECT_EQ(got[0].thread, std::this_thread::get_id());
}

TEST_F(ManagerRouting, NotificationsFromAnotherThreadArriveOnTheMainLoop) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  ASSERT_EQ(registerCallback(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  ASSERT_EQ(userInterface(source, MSG_ENABLEDSUIONLY), TWRC_SUCCESS);

  // Filled by the worker and read here without a lock, which is sound because the join comes
  // between the two.
  std::vector<TW_UINT16> answers;
  std::thread worker([&] {
    for (TW_UINT16 msg : {MSG_DEVICEEVENT, MSG_CLOSEDSOK, MSG_CLOSEDSREQ})
      answers.push_back(s.notify(msg));
  });
  worker.join();
  EXPECT_EQ(answers, (std::vector<TW_UINT16>(3, TWRC_SUCCESS)));
  // The worker has finished and all its notifications were accepted, yet they are still queued:
  // acceptance does not wait for delivery.
  EXPECT_TRUE(deliveries().empty());

  loop_.runUntilIdle();
  std::vector<Delivery> got = deliveries();
  ASSERT_EQ(got.size(), 3u);
  std::vector<TW_UINT16> order;
  for (const Delivery& d : got) {
    order.push_back(d.msg);
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(d.originId, source.Id);
  }
  // Notifications sent one after another by the same thread keep their order through the queue.
  EXPECT_EQ(order, (std::vector<TW_UINT16>{MSG_DEVICEEVENT, MSG_CLOSEDSOK, MSG_CLOSEDSREQ}));
}

// Six notifications are attempted, two are accepted and one is delivered. TWRC_SUCCESS tells the
// source that its message was queued, which is no promise that the application will hear it.
TEST_F(ManagerRouting, StaleAndUnwantedNotificationsAreNotDelivered) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();

  // No callback yet: the source learns that nobody listens.
  EXPECT_EQ(s.notify(MSG_XFERREADY), TWRC_FAILURE);
  ASSERT_EQ(registerCallback(), TWRC_SUCCESS);
  // Not a notification.
  EXPECT_EQ(s.notify(MSG_GET), TWRC_FAILURE);
  // Closed before the loop ran: the news is stale.
  EXPECT_EQ(s.notify(MSG_CLOSEDSREQ), TWRC_SUCCESS);
  // The request accepted just before is still in the queue. Closing the source has to make it
  // stale.
  ASSERT_EQ(closeSource(source), TWRC_SUCCESS);
  // Closed sources cannot speak at all, nor can strangers.
  EXPECT_EQ(s.notify(MSG_CLOSEDSREQ), TWRC_FAILURE);
  TW_IDENTITY stranger{};
  stranger.Id = 99;
  EXPECT_EQ(DSM_Entry(&stranger, &app_, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
            TWRC_FAILURE);
  // Reopened: a new session whose own news does arrive.
  ASSERT_EQ(openSource(source), TWRC_SUCCESS);
  // The reopened source has the same id as before. Matching a queued notification by id alone
  // would bring back the old close request too, and two deliveries would arrive instead of one.
  EXPECT_EQ(s.notify(MSG_CLOSEDSOK), TWRC_SUCCESS);

  loop_.runUntilIdle();
  std::vector<Delivery> got = deliveries();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, MSG_CLOSEDSOK);
}

TEST_F(ManagerRouting, ACallbackCanBeWithdrawnOrRegisteredThroughTheSource) {
  ScriptedSource& s = addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  ASSERT_EQ(registerCallback(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  // Registering a null procedure withdraws the callback, after which notifications are refused
  // again.
  TW_CALLBACK none{nullptr, nullptr, 0};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &none), TWRC_SUCCESS);
  EXPECT_EQ(s.notify(MSG_XFERREADY), TWRC_FAILURE);

  TW_CALLBACK cb{reinterpret_cast<TW_MEMREF>(&recordingCallback), nullptr, 0};
  ASSERT_EQ(call(&source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb), TWRC_SUCCESS);
  // Although addressed to the source, the registration is handled by the manager and not passed
  // on.
  EXPECT_FALSE(s.received(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK));
  EXPECT_EQ(s.notify(MSG_XFERREADY), TWRC_SUCCESS);
  loop_.runUntilIdle();
  // One delivery, not two: the notification refused while nobody listened was not kept for the
  // next callback.
  EXPECT_EQ(deliveries().size(), 1u);
}

}  // namespace
}  // namespace dsmtest
