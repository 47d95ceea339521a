// The runner of the source calls that may wait: the call made at once or on its own thread,
// its continuation always a later task of the main loop, never one of a runner that has gone.

#include "twain/SourceCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/runloop/HeadlessRunLoop.h"

namespace {

using namespace std::chrono_literals;

TEST(SourceCalls, TheInlineCallIsMadeAtOnceAndContinuedByALaterTask) {
  fb::HeadlessRunLoop loop;
  InlineSourceCalls calls(loop);
  bool made = false, continued = false;
  calls.run([&] { made = true; }, [&] { continued = made; });
  EXPECT_TRUE(made);
  EXPECT_FALSE(continued);
  EXPECT_TRUE(calls.underWay());
  loop.runUntilIdle();
  EXPECT_TRUE(continued);
  EXPECT_FALSE(calls.underWay());
}

TEST(SourceCalls, TheThreadedCallLeavesTheMainLoopFreeWhileItWaits) {
  fb::HeadlessRunLoop loop;
  ThreadedSourceCalls calls(loop);
  std::atomic<bool> release{false};
  std::thread::id callThread;
  bool continued = false;
  for (int round = 0; round < 2; ++round) {
    release = false;
    continued = false;
    calls.run(
        [&] {
          callThread = std::this_thread::get_id();
          while (!release) std::this_thread::sleep_for(1ms);
        },
        [&] { continued = true; });
    // The loop runs other tasks while the call waits.
    bool ranMeanwhile = false;
    loop.post([&] { ranMeanwhile = true; });
    loop.runUntilIdle();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_FALSE(continued);
    EXPECT_TRUE(calls.underWay());
    release = true;
    while (!continued && loop.waitForWork(10s)) loop.runUntilIdle();
    EXPECT_TRUE(continued);
    EXPECT_FALSE(calls.underWay());
    EXPECT_NE(callThread, std::this_thread::get_id());
  }
}

TEST(SourceCalls, ARunnerThatGoesWaitsForItsCallAndDropsTheContinuation) {
  fb::HeadlessRunLoop loop;
  std::atomic<bool> made{false};
  bool continued = false;
  {
    ThreadedSourceCalls calls(loop);
    calls.run(
        [&] {
          std::this_thread::sleep_for(50ms);
          made = true;
        },
        [&] { continued = true; });
  }
  EXPECT_TRUE(made) << "the call's records were written before the runner went";
  loop.runUntilIdle();
  EXPECT_FALSE(continued);

  auto gone = std::make_unique<InlineSourceCalls>(loop);
  gone->run([] {}, [&] { continued = true; });
  gone.reset();
  loop.runUntilIdle();
  EXPECT_FALSE(continued);
}

}  // namespace
