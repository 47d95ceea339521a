#pragma once
// Where the program makes the calls to its source that may wait for the device: MSG_ENDXFER
// while the feeder takes the next sheet (TWAIN wants its answer, whether another page follows,
// at once), a file transfer's page, MSG_RESET of a device mid-sheet. A window's main loop must
// not be held while they wait, so the desktop program makes them on a thread of their own;
// the headless one makes them at once. Either way the call's continuation is a task of the
// main run loop, never run inside run(), so the order of the program's steps is the same.
//
// One call at a time, handed over and continued on the main thread. A call touches the TWAIN
// session's records it was given and nothing of the program's model; the continuation does
// the rest. A continuation still to run when the object goes is dropped.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/runloop/RunLoop.h"

class SourceCalls {
 public:
  explicit SourceCalls(fb::RunLoop& loop) : loop_(loop) {}
  virtual ~SourceCalls() = default;
  SourceCalls(const SourceCalls&) = delete;
  SourceCalls& operator=(const SourceCalls&) = delete;

  // Makes `call`, then posts `then` to the main loop. Not while a call is under way.
  void run(std::function<void()> call, std::function<void()> then);
  // From run() until its continuation has run (or was dropped).
  bool underWay() const { return underWay_; }

 protected:
  // Makes the call; `done` is to be called afterwards, from any thread.
  virtual void make(std::function<void()> call, std::function<void()> done) = 0;

 private:
  fb::RunLoop& loop_;
  bool underWay_ = false;
  // Continuations hold it weakly: none runs once the object has gone.
  std::shared_ptr<SourceCalls*> self_ = std::make_shared<SourceCalls*>(this);
};

// The call at once, on the calling (main) thread.
class InlineSourceCalls final : public SourceCalls {
 public:
  using SourceCalls::SourceCalls;

 private:
  void make(std::function<void()> call, std::function<void()> done) override;
};

// The call on a thread of its own, started with the first call. Its end waits for a call
// under way: the sources bound their own waits for the device.
class ThreadedSourceCalls final : public SourceCalls {
 public:
  using SourceCalls::SourceCalls;
  ~ThreadedSourceCalls() override;

 private:
  void make(std::function<void()> call, std::function<void()> done) override;
  void work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> call_;
  std::function<void()> done_;
  bool ending_ = false;
  std::thread thread_;
};
