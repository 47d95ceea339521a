// The contract of RunLoop.h, run against every implementation: the headless loop on its virtual
// clock and the Qt loop in real time. Every run is bounded by a watchdog task that terminates
// the loop and fails the test, so a broken loop ends the test instead of hanging it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/runloop/QtRunLoop.h"

using namespace std::chrono_literals;

namespace {

// One Qt application object for the whole test program.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "runloop_conformance_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};
const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

struct HeadlessLoop {
  static std::unique_ptr<fb::RunLoop> make() { return std::make_unique<fb::HeadlessRunLoop>(); }
};
struct QtLoop {
  static std::unique_ptr<fb::RunLoop> make() { return std::make_unique<fb::QtRunLoop>(); }
};

template <typename Impl>
class RunLoopConformance : public ::testing::Test {
 protected:
  void SetUp() override { loop_ = Impl::make(); }

  fb::RunLoop& loop() { return *loop_; }

  // Runs the loop until terminate(); a watchdog ends a loop that never gets there.
  void runBounded() {
    bool watchdogFired = false;
    loop_->postDelayed(
        [&] {
          watchdogFired = true;
          loop_->terminate();
        },
        5000ms);
    loop_->run();
    EXPECT_FALSE(watchdogFired) << "the loop did not terminate by itself";
  }

  std::unique_ptr<fb::RunLoop> loop_;
};

using Implementations = ::testing::Types<HeadlessLoop, QtLoop>;
class ImplementationNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, HeadlessLoop> ? "Headless" : "Qt";
  }
};
TYPED_TEST_SUITE(RunLoopConformance, Implementations, ImplementationNames);

TYPED_TEST(RunLoopConformance, PostedTaskNeverRunsInsideThePost) {
  bool ran = false;
  bool ranInsideATask = true;
  this->loop().post([&] {
    bool inner = false;
    this->loop().post([&] { inner = true; });
    ranInsideATask = inner;  // still false: the inner post has not run yet
    ran = true;
    this->loop().postDelayed([&] { this->loop().terminate(); }, 1ms);
  });
  EXPECT_FALSE(ran);
  this->runBounded();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ranInsideATask);
}

TYPED_TEST(RunLoopConformance, TasksRunByDueTimeThenInPostOrder) {
  // Delays in milliseconds, posted in this order at one moment.
  const std::vector<int> delays = {20, 0, 5, 0, 20, 5, 0};
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(delays.size()); ++i)
    this->loop().postDelayed([&order, i] { order.push_back(i); },
                             std::chrono::milliseconds(delays[i]));
  this->loop().postDelayed([&] { this->loop().terminate(); }, 40ms);
  this->runBounded();

  std::vector<int> expected(delays.size());
  std::iota(expected.begin(), expected.end(), 0);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](int a, int b) { return delays[a] < delays[b]; });
  EXPECT_EQ(order, expected);
}

TYPED_TEST(RunLoopConformance, TaskPostedByATaskRunsAfterTheTasksAlreadyDue) {
  std::vector<char> order;
  this->loop().post([&] {
    order.push_back('a');
    this->loop().post([&] {
      order.push_back('c');
      this->loop().terminate();
    });
  });
  this->loop().post([&] { order.push_back('b'); });
  this->runBounded();
  EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c'}));
}

TYPED_TEST(RunLoopConformance, ModalSessionEndsWithTheResponseOfItsEnding) {
  struct Case {
    const char* name;
    bool stop;
    int expected;
  };
  const Case cases[] = {{"stop", true, fb::kModalResponseStop},
                        {"abort", false, fb::kModalResponseAbort}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int depthInside = -1;
    int response = 0;
    this->loop().post([&] {
      // Posted before the session: runs inside it.
      this->loop().post([&] {
        depthInside = this->loop().modalDepth();
        c.stop ? this->loop().stopModal() : this->loop().abortModal();
      });
      response = this->loop().runModal();
      this->loop().terminate();
    });
    this->runBounded();
    EXPECT_EQ(response, c.expected);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(this->loop().modalDepth(), 0);
    this->SetUp();  // a fresh loop for the next case
  }
}

TYPED_TEST(RunLoopConformance, NestedSessionsEndInnermostFirst) {
  int inner = 0, outer = 0, depthInInner = 0, depthAfterInner = 0;
  this->loop().post([&] {
    this->loop().post([&] {
      this->loop().post([&] {
        depthInInner = this->loop().modalDepth();
        this->loop().abortModal();
      });
      inner = this->loop().runModal();
      depthAfterInner = this->loop().modalDepth();
      this->loop().post([&] { this->loop().stopModal(); });
    });
    outer = this->loop().runModal();
    this->loop().terminate();
  });
  this->runBounded();
  EXPECT_EQ(inner, fb::kModalResponseAbort);
  EXPECT_EQ(outer, fb::kModalResponseStop);
  EXPECT_EQ(depthInInner, 2);
  EXPECT_EQ(depthAfterInner, 1);
}

TYPED_TEST(RunLoopConformance, EndedSessionRunsNoFurtherTaskBeforeItReturns) {
  int depthOfLaterTask = -1;
  int response = 0;
  this->loop().post([&] {
    this->loop().post([&] { this->loop().stopModal(); });
    this->loop().post([&] {
      depthOfLaterTask = this->loop().modalDepth();
      this->loop().terminate();
    });
    response = this->loop().runModal();
  });
  this->runBounded();
  EXPECT_EQ(response, fb::kModalResponseStop);
  EXPECT_EQ(depthOfLaterTask, 0);
}

TYPED_TEST(RunLoopConformance, StopWithoutASessionDoesNotEndTheNextOne) {
  int response = 0;
  this->loop().post([&] {
    this->loop().stopModal();
    this->loop().postDelayed([&] { this->loop().abortModal(); }, 2ms);
    response = this->loop().runModal();
    this->loop().terminate();
  });
  this->runBounded();
  EXPECT_EQ(response, fb::kModalResponseAbort);
}

TYPED_TEST(RunLoopConformance, TerminateAbortsEverySessionAndEndsTheLoop) {
  int inner = 0, outer = 0, afterwards = 0;
  this->loop().post([&] {
    this->loop().post([&] {
      this->loop().post([&] { this->loop().terminate(); });
      inner = this->loop().runModal();
    });
    outer = this->loop().runModal();
    afterwards = this->loop().runModal();  // returns at once once terminated
  });
  this->runBounded();
  EXPECT_TRUE(this->loop().terminated());
  EXPECT_EQ(inner, fb::kModalResponseAbort);
  EXPECT_EQ(outer, fb::kModalResponseAbort);
  EXPECT_EQ(afterwards, fb::kModalResponseAbort);
  EXPECT_EQ(this->loop().modalDepth(), 0);
}

TYPED_TEST(RunLoopConformance, TerminateBeforeRunMakesRunReturnAtOnce) {
  bool ran = false;
  this->loop().post([&] { ran = true; });
  this->loop().terminate();
  this->loop().run();
  EXPECT_TRUE(this->loop().terminated());
  EXPECT_FALSE(ran);
}

TYPED_TEST(RunLoopConformance, PostFromAnotherThreadRunsOnTheLoopsThread) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  this->loop().post([&] {
    // Posted from another thread while a task of the loop runs.
    std::thread poster([&] {
      for (int i = 0; i < 3; ++i)
        this->loop().post([&] {
          ranOn.push_back(std::this_thread::get_id());
          if (ranOn.size() == 3) this->loop().terminate();
        });
    });
    poster.join();
  });
  this->runBounded();
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, mainThread));
}

// The Qt loop waiting for its next timer is woken by a post from another thread.
TEST(QtRunLoopThreads, PostFromAnotherThreadWakesAWaitingLoop) {
  fb::QtRunLoop loop;
  std::promise<void> loopIsRunning;
  std::thread::id ranOn;
  bool watchdogFired = false;
  std::thread poster([&] {
    loopIsRunning.get_future().wait();
    loop.post([&] {
      ranOn = std::this_thread::get_id();
      loop.terminate();
    });
  });
  loop.post([&] { loopIsRunning.set_value(); });
  loop.postDelayed(
      [&] {
        watchdogFired = true;
        loop.terminate();
      },
      5000ms);
  loop.run();
  poster.join();
  EXPECT_FALSE(watchdogFired);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The Qt loop's own promise: a hold keeps every task waiting, in order, until it ends.
TEST(QtRunLoopHold, HeldTasksWaitAndKeepTheirOrder) {
  fb::QtRunLoop loop;
  std::vector<int> order;
  {
    fb::QtRunLoop::TaskHold hold(loop);
    loop.post([&] { order.push_back(1); });
    loop.post([&] { order.push_back(2); });
    // Everything the event loop has is delivered; the held tasks are not.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(loop.pendingCount(), 2u);
  }
  loop.post([&] {
    order.push_back(3);
    loop.terminate();
  });
  loop.postDelayed([&] { loop.terminate(); }, 5000ms);
  loop.run();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
