#pragma once
// The main run loop of the desktop program, on the Qt event loop. It keeps the contract of
// RunLoop.h in real time: deferred calls wait on one precise QTimer, posts from other threads
// wake it through a queued call, and modal sessions are nested QEventLoops.
//
// Beyond the contract:
// - Tasks run one per timer round, so a task that opens a nested loop (a modal session) lets
//   the tasks after it run inside that loop.
// - While a TaskHold exists, no task runs; the loop's tasks wait and keep their order. The
//   window holds the tasks while it only redraws (during a batch) and while an alert is up, so
//   that nothing of the program runs inside those nested event loops, as on the headless loop.
// - A QCoreApplication must exist before the loop is made, and the loop belongs to the thread
//   that made it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/runloop/RunLoop.h"

class QEventLoop;
class QObject;
class QTimer;

namespace fb {

class QtRunLoop final : public RunLoop {
 public:
  QtRunLoop();
  ~QtRunLoop() override;
  QtRunLoop(const QtRunLoop&) = delete;
  QtRunLoop& operator=(const QtRunLoop&) = delete;

  void postDelayed(Task task, Duration delay) override;
  void run() override;
  void terminate() override;
  bool terminated() const override;
  int runModal() override;
  void stopModal() override;
  void abortModal() override;
  int modalDepth() const override;

  std::size_t pendingCount() const;

  // Holds every task of the loop for its lifetime; holds nest.
  class TaskHold {
   public:
    explicit TaskHold(QtRunLoop& loop);
    ~TaskHold();
    TaskHold(const TaskHold&) = delete;
    TaskHold& operator=(const TaskHold&) = delete;

   private:
    QtRunLoop& loop_;
  };
  bool tasksHeld() const { return holds_ > 0; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Session {
    QEventLoop* loop;
    int response = 0;
    bool ended = false;
  };

  // Main thread only.
  void arm();
  void runOneTask();
  void endSession(int response);

  std::unique_ptr<QObject> context_;
  QTimer* timer_ = nullptr;  // a child of context_

  mutable std::mutex mutex_;
  std::multimap<std::pair<Clock::time_point, std::uint64_t>, Task> queue_;
  std::uint64_t nextSeq_ = 0;

  std::atomic<bool> terminated_{false};
  int holds_ = 0;
  std::vector<Session> sessions_;  // innermost last
  QEventLoop* mainLoop_ = nullptr;
};

}  // namespace fb
