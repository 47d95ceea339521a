/*
 * Runs posted tasks in due order on a clock that moves only when a task is taken or advance()
 * finishes. The queue is keyed by due time and then by a sequence number, so its first entry is
 * the next task and equal times keep their posting order. Running modal sessions form a stack of
 * optional responses, which the run methods check between tasks. One mutex guards all of this
 * state but is released while a task runs, so a task may post, end a session or open another.
 */
#include "platform/runloop/HeadlessRunLoop.h"

#include "platform/foundation/Console.h"

namespace fb {

void HeadlessRunLoop::postDelayed(Task task, Duration delay) {
  {
    std::lock_guard lock(mutex_);
    // A negative delay would sort the task ahead of ones already due now.
    if (delay < Duration(0)) delay = Duration(0);
    queue_.emplace(std::make_pair(now_ + delay, nextSeq_++), std::move(task));
  }
  cv_.notify_all();
}

std::optional<HeadlessRunLoop::Entry> HeadlessRunLoop::takeDue(Duration upTo) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  auto it = queue_.begin();
  if (it->first.first > upTo) return std::nullopt;
  Entry e{it->first.first, it->first.second, std::move(it->second)};
  queue_.erase(it);
  // The clock moves before the task runs, so delays the task posts count from its own due time. It
  // never moves back: an overdue task leaves it alone.
  if (e.due > now_) now_ = e.due;
  return e;
}

// Only the innermost session counts; an outer one that has been answered shows up once the inner
// one is popped.
bool HeadlessRunLoop::sessionEnded() const {
  std::lock_guard lock(mutex_);
  return terminated_ || (!modal_.empty() && modal_.back().has_value());
}

std::size_t HeadlessRunLoop::runUntilIdle() {
  std::size_t ran = 0;
  while (!sessionEnded()) {
    // With no upper limit every queued task counts as due, however far ahead it lies.
    auto e = takeDue(Duration::max());
    if (!e) break;
    e->task();
    ++ran;
  }
  return ran;
}

std::size_t HeadlessRunLoop::advance(Duration d) {
  Duration target;
  {
    std::lock_guard lock(mutex_);
    // The target is fixed once, so follow-up tasks count too: in advance(100) from 0, a task at 30
    // that posts a delay of 50 gets that one run at 80, and the clock ends at 100.
    target = now_ + d;
  }
  std::size_t ran = 0;
  while (!sessionEnded()) {
    auto e = takeDue(target);
    if (!e) break;
    e->task();
    ++ran;
  }
  std::lock_guard lock(mutex_);
  if (now_ < target) now_ = target;
  return ran;
}

bool HeadlessRunLoop::waitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Termination also ends the wait, but only a queued task makes the result true.
  return cv_.wait_for(lock, timeout, [this] { return !queue_.empty() || terminated_; }) &&
         !queue_.empty();
}

void HeadlessRunLoop::run() {
  while (!terminated()) {
    runUntilIdle();
    if (terminated()) break;
    // Nothing is due: wait for work that another thread may post.
    waitForWork(std::chrono::milliseconds(100));
  }
}

void HeadlessRunLoop::terminate() {
  {
    std::lock_guard lock(mutex_);
    terminated_ = true;
    // Sessions that already have a response keep it; only the unanswered ones are aborted.
    for (auto& m : modal_)
      if (!m) m = kModalResponseAbort;
  }
  cv_.notify_all();
}

bool HeadlessRunLoop::terminated() const {
  std::lock_guard lock(mutex_);
  return terminated_;
}

int HeadlessRunLoop::runModal() {
  {
    std::lock_guard lock(mutex_);
    if (terminated_) return kModalResponseAbort;
    modal_.emplace_back(std::nullopt);
  }
  bool idleHandled = false;
  for (;;) {
    std::size_t ran = runUntilIdle();
    if (sessionEnded()) break;
    // It takes two idle rounds in a row to abort: the first calls the handler, the second shows
    // that it neither answered nor posted anything. A round that ran tasks starts the count again.
    if (ran == 0 && idleHandled) {
      console("Modal session has nothing to run and no answer; aborting it.");
      abortModal();
      break;
    }
    if (ran == 0) {
      idleHandled = true;
      std::function<void()> handler;
      {
        std::lock_guard lock(mutex_);
        // Copied out so that it runs without the lock; stopModal() called from the handler takes
        // the same mutex.
        handler = modalIdleHandler_;
      }
      if (handler) handler();
    } else {
      idleHandled = false;
    }
  }
  std::lock_guard lock(mutex_);
  int response = modal_.back().value_or(kModalResponseAbort);
  modal_.pop_back();
  return response;
}

void HeadlessRunLoop::stopModal() {
  std::lock_guard lock(mutex_);
  if (!modal_.empty() && !modal_.back()) modal_.back() = kModalResponseStop;
}

void HeadlessRunLoop::abortModal() {
  std::lock_guard lock(mutex_);
  if (!modal_.empty() && !modal_.back()) modal_.back() = kModalResponseAbort;
}

int HeadlessRunLoop::modalDepth() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(modal_.size());
}

RunLoop::Duration HeadlessRunLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::size_t HeadlessRunLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void HeadlessRunLoop::setModalIdleHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  modalIdleHandler_ = std::move(handler);
}

}  // namespace fb
