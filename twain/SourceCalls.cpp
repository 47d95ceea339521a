/*
 * Runs a source call through make(), at once or on a worker thread, and posts its continuation to
 * the run loop, so the continuation is a task of its own either way.
 */
#include "twain/SourceCalls.h"

#include <utility>

void SourceCalls::run(std::function<void()> call, std::function<void()> then) {
  underWay_ = true;
  std::weak_ptr<SourceCalls*> self = self_;
  fb::RunLoop& loop = loop_;
  make(std::move(call), [&loop, self, then = std::move(then)]() mutable {
    loop.post([self, then = std::move(then)] {
      std::shared_ptr<SourceCalls*> alive = self.lock();
      // Once this object is gone the continuation is dropped.
      if (!alive) return;
      (*alive)->underWay_ = false;
      // The flag is already down, so `then` may start the next call.
      then();
    });
  });
}

void InlineSourceCalls::make(std::function<void()> call, std::function<void()> done) {
  call();
  done();
}

ThreadedSourceCalls::~ThreadedSourceCalls() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  // Waits for a call already handed over.
  if (thread_.joinable()) thread_.join();
}

void ThreadedSourceCalls::make(std::function<void()> call, std::function<void()> done) {
  {
    std::lock_guard lock(mutex_);
    call_ = std::move(call);
    done_ = std::move(done);
  }
  changed_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
}

void ThreadedSourceCalls::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return call_ || ending_; });
    // A call handed over before the end is still made: its records are waiting for it.
    if (!call_) return;
    std::function<void()> call = std::move(call_);
    std::function<void()> done = std::move(done_);
    call_ = nullptr;
    done_ = nullptr;
    // Unlocked, so that make() and the destructor are not held up on the mutex while the call
    // runs.
    lock.unlock();
    call();
    done();
    lock.lock();
  }
}
