#pragma once
// A deterministic run loop on a virtual clock: delays cost no real time. Used by the headless
// front end and by every test.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "platform/runloop/RunLoop.h"

namespace fb {

class HeadlessRunLoop final : public RunLoop {
 public:
  HeadlessRunLoop() = default;

  void postDelayed(Task task, Duration delay) override;
  void run() override;
  void terminate() override;
  bool terminated() const override;
  int runModal() override;
  void stopModal() override;
  void abortModal() override;
  int modalDepth() const override;

  // Runs every task that is due, jumping the virtual clock forward to the next delayed task
  // whenever nothing is due, until no task is left (or the loop was terminated, or the innermost
  // modal session ended). Returns the number of tasks run.
  std::size_t runUntilIdle();
  // Moves the virtual clock forward by `d`, running the tasks that fall due on the way.
  std::size_t advance(Duration d);
  // Blocks (in real time) until a task is pending or `timeout` has passed; for work posted by
  // other threads. Returns true when a task is pending.
  bool waitForWork(std::chrono::milliseconds timeout);

  Duration now() const;
  std::size_t pendingCount() const;

  // Called when a modal session has nothing left to run; the headless front end answers the
  // modal window from here (for example by pressing OK). If the session is still running after
  // the handler and nothing was posted, the session is aborted so that it can never hang.
  void setModalIdleHandler(std::function<void()> handler);

 private:
  struct Entry {
    Duration due;
    std::uint64_t seq;
    Task task;
  };
  std::optional<Entry> takeDue(Duration upTo);
  bool sessionEnded() const;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<std::pair<Duration, std::uint64_t>, Task> queue_;
  std::uint64_t nextSeq_ = 0;
  Duration now_{0};
  bool terminated_ = false;
  // One entry per running modal session: the response once it has been ended.
  std::deque<std::optional<int>> modal_;
  std::function<void()> modalIdleHandler_;
};

}  // namespace fb
