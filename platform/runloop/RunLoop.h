#pragma once
// The main run loop of the program.
//
// Contract (every implementation, headless or Qt):
// - A posted task never runs synchronously inside the call that posts it.
// - Tasks run on the thread that runs the loop, one at a time, in order of their due time; tasks
//   with the same due time run in the order they were posted. A longer delay never makes a task
//   run earlier than a shorter one posted at the same moment.
// - post/postDelayed may be called from any thread.
// - runModal() runs a nested loop on the calling (main) thread until stopModal() or abortModal()
//   ends the innermost session; it returns kModalResponseStop (-1000) or kModalResponseAbort
//   (-1001). Tasks posted before or during the session run inside it.
// - terminate() ends every running modal session with the abort response and makes run() return.

#include <chrono>
#include <functional>

namespace fb {

inline constexpr int kModalResponseStop = -1000;
inline constexpr int kModalResponseAbort = -1001;

class RunLoop {
 public:
  using Task = std::function<void()>;
  using Duration = std::chrono::milliseconds;

  virtual ~RunLoop() = default;

  virtual void postDelayed(Task task, Duration delay) = 0;
  void post(Task task) { postDelayed(std::move(task), Duration(0)); }

  // Runs the main loop until terminate().
  virtual void run() = 0;
  virtual void terminate() = 0;
  virtual bool terminated() const = 0;

  virtual int runModal() = 0;
  virtual void stopModal() = 0;
  virtual void abortModal() = 0;
  virtual int modalDepth() const = 0;
};

// The loop of the main thread, set once at start-up by the front end.
RunLoop& mainRunLoop();
void setMainRunLoop(RunLoop* loop);

}  // namespace fb
