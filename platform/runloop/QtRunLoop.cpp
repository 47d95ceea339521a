/*
 * Feeds a time-ordered task queue into the Qt event loop through one single-shot timer. Each post
 * arms the timer for the earliest entry, and each timeout runs at most one task after arming it
 * for the next. Modal sessions are nested event loops on a stack, and ending one makes its loop
 * exit so that runModal() can return the stored response. The mutex covers only the queue and its
 * sequence number; sessions, holds and the timer are left to the loop's thread.
 */
#include "platform/runloop/QtRunLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include "platform/foundation/Console.h"

namespace fb {

QtRunLoop::QtRunLoop() : context_(std::make_unique<QObject>()) {
  if (!QCoreApplication::instance())
    console("The Qt run loop was made before the application object; it cannot run.");
  timer_ = new QTimer(context_.get());
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { runOneTask(); });
}

QtRunLoop::~QtRunLoop() = default;

void QtRunLoop::postDelayed(Task task, Duration delay) {
  if (delay < Duration(0)) delay = Duration(0);
  // Taken before any hop to the loop's thread, so the delay counts from the post itself.
  const Clock::time_point due = Clock::now() + delay;
  {
    std::lock_guard lock(mutex_);
    queue_.emplace(std::make_pair(due, nextSeq_++), std::move(task));
  }
  if (QThread::currentThread() == context_->thread()) {
    arm();
  } else {
    // The timer belongs to the loop's thread; re-arm it there.
    QMetaObject::invokeMethod(
        context_.get(), [this] { arm(); }, Qt::QueuedConnection);
  }
}

// Safe to repeat: starting a running QTimer restarts it, so the newest call sets the wait for
// whatever is first in the queue.
void QtRunLoop::arm() {
  if (terminated_ || holds_ > 0) {
    timer_->stop();
    return;
  }
  Clock::time_point first;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      timer_->stop();
      return;
    }
    first = queue_.begin()->first.first;
  }
  // Rounded up so that the timer does not aim before the due time: 1.2 ms left becomes 2 ms. An
  // overdue task gives a negative wait, which is raised to 0.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now());
  timer_->start(static_cast<int>(std::max<std::int64_t>(0, wait.count())));
}

void QtRunLoop::runOneTask() {
  // Returning early leaves the timer unarmed. The last TaskHold to go arms it again, and after an
  // ended session runModal() does.
  if (terminated_ || holds_ > 0) return;
  // A session that has been ended runs nothing more before it returns.
  if (!sessions_.empty() && sessions_.back().ended) return;
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    auto it = queue_.begin();
    if (it->first.first > Clock::now()) {
      // Woken early (timer rounding): wait for the rest.
      task = nullptr;
    } else {
      task = std::move(it->second);
      queue_.erase(it);
    }
  }
  // Armed before the task runs, so that a nested loop the task opens runs the next ones.
  arm();
  // The task has left the queue and the lock is free by now, so it may post or open a modal
  // session.
  if (task) task();
}

void QtRunLoop::run() {
  if (terminated_) return;
  QEventLoop loop;
  mainLoop_ = &loop;
  arm();
  loop.exec();
  mainLoop_ = nullptr;
}

void QtRunLoop::terminate() {
  if (QThread::currentThread() != context_->thread()) {
    QMetaObject::invokeMethod(
        context_.get(), [this] { terminate(); }, Qt::QueuedConnection);
    return;
  }
  terminated_ = true;
  timer_->stop();
  // Every open loop is told to exit, but the nested exec() calls still return from the inside out,
  // each runModal() popping its own session.
  for (Session& s : sessions_) {
    if (s.ended) continue;
    s.ended = true;
    s.response = kModalResponseAbort;
    s.loop->exit(0);
  }
  if (mainLoop_) mainLoop_->exit(0);
}

bool QtRunLoop::terminated() const {
  return terminated_;
}

int QtRunLoop::runModal() {
  if (terminated_) return kModalResponseAbort;
  QEventLoop loop;
  // The session points to a loop on this stack frame, so it must be popped before returning.
  // Sessions opened meanwhile have been popped by the time exec() returns, so the last entry is
  // this one again.
  sessions_.push_back(Session{&loop});
  arm();
  loop.exec();
  int response = sessions_.back().ended ? sessions_.back().response : kModalResponseAbort;
  sessions_.pop_back();
  // Tasks that waited for the ended session run in the loop outside it.
  arm();
  return response;
}

void QtRunLoop::endSession(int response) {
  // The first answer wins: a later stop or abort does not change a session that has already ended.
  if (sessions_.empty() || sessions_.back().ended) return;
  sessions_.back().ended = true;
  sessions_.back().response = response;
  sessions_.back().loop->exit(0);
}

void QtRunLoop::stopModal() {
  endSession(kModalResponseStop);
}

void QtRunLoop::abortModal() {
  endSession(kModalResponseAbort);
}

int QtRunLoop::modalDepth() const {
  return static_cast<int>(sessions_.size());
}

std::size_t QtRunLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

QtRunLoop::TaskHold::TaskHold(QtRunLoop& loop) : loop_(loop) {
  ++loop_.holds_;
  loop_.timer_->stop();
}

QtRunLoop::TaskHold::~TaskHold() {
  // With two nested holds, the inner one takes the count from 2 to 1 and tasks stay held; only the
  // step to 0 arms the timer.
  if (--loop_.holds_ == 0) loop_.arm();
}

}  // namespace fb
