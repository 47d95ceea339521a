/*
 * Pins down when HeadlessRunLoop runs queued tasks, how its virtual clock moves and which response
 * ends a modal session. A post only queues a task; runUntilIdle, advance or runModal then executes
 * it on the calling thread. Modal sessions are ended by tasks queued beforehand, or by the idle
 * handler once nothing is left to run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/runloop/HeadlessRunLoop.h"

using namespace std::chrono_literals;
using fb::HeadlessRunLoop;

TEST(HeadlessRunLoop, PostedTaskNeverRunsInsideThePost) {
  HeadlessRunLoop loop;
  bool ran = false;
  loop.post([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  EXPECT_TRUE(ran);
}

TEST(HeadlessRunLoop, DelaysOrderTasksOnTheVirtualClock) {
  HeadlessRunLoop loop;
  std::vector<int> order;
  loop.postDelayed([&] { order.push_back(3); }, 300ms);
  loop.postDelayed([&] { order.push_back(1); }, 100ms);
  // Due at the same moment as the task before it, so post order decides: 1, then 2.
  loop.postDelayed([&] { order.push_back(2); }, 100ms);
  loop.post([&] { order.push_back(0); });
  loop.runUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(loop.now(), 300ms);
}

TEST(HeadlessRunLoop, AdvanceRunsOnlyWhatFallsDue) {
  HeadlessRunLoop loop;
  int ran = 0;
  loop.postDelayed([&] { ++ran; }, 100ms);
  loop.postDelayed([&] { ++ran; }, 250ms);
  EXPECT_EQ(loop.advance(99ms), 0u);
  EXPECT_EQ(loop.advance(1ms), 1u);
  EXPECT_EQ(ran, 1);
  // The clock goes from 100ms to 300ms, past the task due at 250ms, and ends at the full advance
  // rather than at that task's time.
  EXPECT_EQ(loop.advance(200ms), 1u);
  EXPECT_EQ(loop.now(), 300ms);
}

TEST(HeadlessRunLoop, ModalSessionEndsWithStopOrAbort) {
  HeadlessRunLoop loop;
  loop.postDelayed([&] { loop.stopModal(); }, 100ms);
  EXPECT_EQ(loop.runModal(), fb::kModalResponseStop);
  loop.post([&] { loop.abortModal(); });
  EXPECT_EQ(loop.runModal(), fb::kModalResponseAbort);
  EXPECT_EQ(loop.modalDepth(), 0);
}

TEST(HeadlessRunLoop, NestedModalSessionsEndInnermostFirst) {
  HeadlessRunLoop loop;
  int inner = 0;
  loop.post([&] {
    // Queued before the inner session starts, so it runs inside that session and ends it alone.
    // The stop is posted only after the inner runModal has returned, so it reaches the outer one.
    loop.post([&] { loop.abortModal(); });
    inner = loop.runModal();
    loop.post([&] { loop.stopModal(); });
  });
  EXPECT_EQ(loop.runModal(), fb::kModalResponseStop);
  EXPECT_EQ(inner, fb::kModalResponseAbort);
}

TEST(HeadlessRunLoop, IdleModalSessionAsksTheHandlerThenAborts) {
  HeadlessRunLoop loop;
  int asked = 0;
  // This handler leaves the session open, so the loop aborts after asking once.
  loop.setModalIdleHandler([&] { ++asked; });
  EXPECT_EQ(loop.runModal(), fb::kModalResponseAbort);
  EXPECT_EQ(asked, 1);
  loop.setModalIdleHandler([&] { loop.stopModal(); });
  EXPECT_EQ(loop.runModal(), fb::kModalResponseStop);
}

TEST(HeadlessRunLoop, TerminateEndsModalSessionsAndRun) {
  HeadlessRunLoop loop;
  loop.post([&] { loop.terminate(); });
  EXPECT_EQ(loop.runModal(), fb::kModalResponseAbort);
  EXPECT_TRUE(loop.terminated());
  loop.run();  // returns at once
}

TEST(HeadlessRunLoop, PostsFromOtherThreadsArrive) {
  HeadlessRunLoop loop;
  std::atomic<int> ran{0};
  std::thread t([&] {
    for (int i = 0; i < 100; ++i) loop.post([&] { ++ran; });
  });
  t.join();
  EXPECT_TRUE(loop.waitForWork(1000ms));
  loop.runUntilIdle();
  EXPECT_EQ(ran.load(), 100);
}
