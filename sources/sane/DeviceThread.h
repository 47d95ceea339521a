#pragma once
// The bridge's own thread for SANE. Every SANE call of the bridge runs on it — device
// discovery, open, the options, start, reads, cancel, close. A call made through this object
// from another thread waits a bounded time for the answer:
//
// - a call that is not answered within `answerWithin` (the "ReadTimeout" setting) answers
//   kStatusNoAnswer, which the bridge turns into a device fault ("the scanner stopped
//   answering") with its message;
// - cancel, close and exit are waited for `letGoAfter` at most; a backend that hangs there is
//   left to itself;
// - once a call went unanswered the thread is stuck inside the backend: every later call
//   answers kStatusNoAnswer at once (cancel, close and exit do nothing; on the thread too, so a
//   job that comes back from the backend touches the device no more), and at destruction the
//   thread is detached, keeping the backend and this plugin loaded for it, so that the
//   program can still close the source and end.
//
// Reads of a streamed page can also be waited for in slices (startJob/collectJob), so that the
// caller gets control back after a slice while the device is still working on the data. A job
// nobody waits for (launch: the start of a sheet while the program's loop goes on) is watched
// instead: a call inside it that is not answered within `answerWithin` gives it up, from a
// watcher thread. Calls made on the thread itself run at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "sources/sane/DeviceProblem.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

class ThreadedBackend final : public SaneBackend {
 public:
  using Duration = std::chrono::milliseconds;

  ThreadedBackend(std::unique_ptr<SaneBackend> inner, Duration answerWithin, Duration letGoAfter);
  ~ThreadedBackend() override;
  ThreadedBackend(const ThreadedBackend&) = delete;
  ThreadedBackend& operator=(const ThreadedBackend&) = delete;

  void setAnswerWithin(Duration d);
  // A call went unanswered: the thread is stuck inside the backend.
  bool lost() const;

  SANE_Status init() override;
  void exit() override;
  SANE_Status getDevices(std::vector<DeviceEntry>* devices) override;
  SANE_Status open(const std::string& name, SANE_Handle* handle) override;
  void close(SANE_Handle handle) override;
  const SANE_Option_Descriptor* optionDescriptor(SANE_Handle handle, SANE_Int option) override;
  SANE_Status controlOption(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                            SANE_Int* info) override;
  SANE_Status getParameters(SANE_Handle handle, SANE_Parameters* parameters) override;
  SANE_Status start(SANE_Handle handle) override;
  SANE_Status read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                   SANE_Int* length) override;
  void cancel(SANE_Handle handle) override;
  SANE_Status setIoMode(SANE_Handle handle, SANE_Bool nonBlocking) override;
  SANE_Status getSelectFd(SANE_Handle handle, SANE_Int* fd) override;

  // The backend itself, for jobs that run on the thread.
  SaneBackend& innerBackend();
  // A job of the reader (the read loop of DeviceReader) started on the thread; the caller
  // waits at most `slice` for it. True when it has finished (then it ran whole). Calls on the
  // thread itself run at once.
  bool startJob(std::function<void()> job, Duration slice);
  // Waits at most `slice` more for the job started last; true once it has finished.
  bool collectJob(Duration slice);
  // The job under way has not finished in time and never will be waited for again.
  void giveUp();
  // Whether the caller is the thread itself (a job running there).
  bool onThread() const;

  // Queues `job` on the thread and returns at once. When a call of the backend inside it (or
  // the wait for the job to begin) takes longer than `answerWithin`, the thread counts as lost
  // and `overdue` runs once, on a watcher thread of this object. The job may use this object:
  // its calls run at once there. collectJob() waits for it.
  void launch(std::function<void()> job, std::function<void()> overdue);
  // Ends the watch of the launched job (once it ended, or the caller gave up on it): the
  // watcher is gone when this returns. Never from the watcher's `overdue` or from a job.
  void stopWatching();
  // The owner's last act when the thread was lost: a launched job that comes back from the
  // backend may still call into this object, so it is kept (with the backend and this plugin)
  // for the rest of the process instead of being destroyed.
  static void leaveBehind(std::unique_ptr<SaneBackend> backend);

 private:
  struct Shared;
  void ensureThread();
  void stopThread();
  // Runs `call` on the thread and waits at most `wait`; false when it did not finish (the
  // thread is then lost).
  bool run(const std::function<void(SaneBackend&)>& call, Duration wait);

  std::shared_ptr<Shared> shared_;
  Duration answerWithin_;
  Duration letGoAfter_;
  std::thread watcher_;
};

}  // namespace fb::sanebridge
