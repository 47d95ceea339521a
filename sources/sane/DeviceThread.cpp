/*
 * Runs the calls of a wrapped SANE backend one after another on a single thread, so that a driver
 * that hangs blocks that thread and not the caller. A call is posted to a queue as a job, and the
 * caller waits a bounded time for the count of finished jobs to reach its ticket. Answers travel
 * in shared heap objects, so a call that was given up writes into memory it keeps alive itself.
 * Once a wait runs out with the job still under way, a flag that is never cleared turns later
 * calls away. A launched job has no waiting caller; a second thread times its backend calls
 * instead.
 */
#include "sources/sane/DeviceThread.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Console.h"

namespace fb::sanebridge {

namespace {

// A thread left inside a backend runs this plugin's code when it comes back: the plugin stays
// loaded for the rest of the process.
void keepThisPluginLoaded() {
  Dl_info info{};
  // RTLD_NOLOAD loads nothing new: it finds the object already in memory and adds the
  // RTLD_NODELETE flag to it. The handle is dropped on purpose, since the object is to stay.
  if (dladdr(reinterpret_cast<void*>(&keepThisPluginLoaded), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

// What the thread and its callers share; the thread holds it too, so that a thread left inside
// the backend keeps the backend (and this state) alive until it comes back.
struct ThreadedBackend::Shared {
  using Clock = std::chrono::steady_clock;

  std::unique_ptr<SaneBackend> inner;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  // Tickets: a job's ticket is the value of posted after it is counted, and the job is done once
  // finished reaches it. With 4 jobs posted and finished, the next gets ticket 5 and its caller
  // waits for finished >= 5. This works because one thread runs the jobs in order.
  std::uint64_t posted = 0;
  std::uint64_t finished = 0;
  bool quit = false;
  // Set under the mutex and never cleared, so a thread that does come back later is still not used
  // again.
  bool lost = false;
  // Atomic because onThread() reads it without the mutex.
  std::atomic<std::thread::id> threadId{};
  std::thread thread;

  // The watch of a launched job: since when the call under way (or the job's wait to begin)
  // has run, and what to do when it runs too long.
  std::optional<Clock::time_point> callSince;
  bool watching = false;
  bool stopWatch = false;
  std::function<void()> overdue;

  bool idle() const { return posted == finished; }

  static void loop(const std::shared_ptr<Shared>& self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->changed.wait(lock, [&] { return self->quit || !self->jobs.empty(); });
      // An empty queue here means quit was set. Jobs still queued at that moment are run first, so
      // quitting drops none of them.
      if (self->jobs.empty()) return;
      std::function<void()> job = std::move(self->jobs.front());
      self->jobs.pop_front();
      // The job runs without the mutex: callers must be able to time out meanwhile, and the calls
      // inside a launched job lock it in beginCall() and endCall().
      lock.unlock();
      job();
      // Destroys what the job captured before it counts as finished and while the mutex is free,
      // so no captured object outlives the job's ticket or has its destructor run under the lock.
      job = nullptr;
      lock.lock();
      ++self->finished;
      self->changed.notify_all();
    }
  }

  // Ends in one of three ways: the job with this ticket finishes, stopWatching() asks for it, or
  // one call lasts longer than `within`. The limit holds for each call separately, so a job of
  // many short calls may run far longer in total.
  static void watch(const std::shared_ptr<Shared>& self, std::uint64_t ticket, Duration within) {
    std::unique_lock lock(self->mutex);
    while (!self->stopWatch && self->finished < ticket) {
      if (!self->callSince) {
        self->changed.wait(lock);
        continue;
      }
      // Worked out anew after each wake-up, because endCall() does not notify. With a limit of 30
      // s, a call begun at 0 s and ended at 5 s still lets the watcher wake at 30 s; it then finds
      // callSince empty and waits for the next call.
      const Clock::time_point deadline = *self->callSince + within;
      if (Clock::now() < deadline) {
        self->changed.wait_until(lock, deadline);
        continue;
      }
      self->lost = true;
      self->watching = false;
      // Moved out so that it can run after the unlock; the callback may then use methods that take
      // this mutex, such as lost().
      std::function<void()> overdue = std::move(self->overdue);
      self->overdue = nullptr;
      lock.unlock();
      keepThisPluginLoaded();
      if (overdue) overdue();
      return;
    }
    self->watching = false;
    self->overdue = nullptr;
  }

  // Around a call made on the thread itself: false (no call) once the thread was given up.
  bool beginCall() {
    std::lock_guard lock(mutex);
    if (lost) return false;
    callSince = Clock::now();
    // The watcher may be asleep without a deadline between two calls; this wakes it to time the
    // new one.
    if (watching) changed.notify_all();
    return true;
  }
  void endCall() {
    std::lock_guard lock(mutex);
    callSince.reset();
  }
};

ThreadedBackend::ThreadedBackend(std::unique_ptr<SaneBackend> inner, Duration answerWithin,
                                 Duration letGoAfter)
    : shared_(std::make_shared<Shared>()), answerWithin_(answerWithin), letGoAfter_(letGoAfter) {
  shared_->inner = std::move(inner);
}

// Under the lock. The thread comes with the first call and goes with exit(), so that a source
// that is only listed, or closed, runs no thread.
void ThreadedBackend::ensureThread() {
  if (shared_->thread.joinable()) return;
  // stopThread() leaves quit set, and a new thread would end as soon as its queue was empty.
  shared_->quit = false;
  shared_->thread = std::thread([s = shared_] { Shared::loop(s); });
  // The new thread cannot take a job before the caller releases the mutex, so the id is in place
  // when a job first asks onThread().
  shared_->threadId = shared_->thread.get_id();
}

void ThreadedBackend::stopThread() {
  std::unique_lock lock(shared_->mutex);
  if (shared_->lost || !shared_->thread.joinable()) return;
  shared_->quit = true;
  shared_->changed.notify_all();
  // Moving the thread out makes the member non-joinable, so the next call starts a new thread. The
  // join must come after the unlock, because the loop needs the mutex to see quit.
  std::thread thread = std::move(shared_->thread);
  shared_->threadId = std::thread::id();
  lock.unlock();
  thread.join();
}

// The watcher is joined first, so `overdue` cannot run during the teardown. Jobs still queued then
// get `letGoAfter_` to finish; a thread already lost is not waited for at all.
ThreadedBackend::~ThreadedBackend() {
  stopWatching();
  std::unique_lock lock(shared_->mutex);
  shared_->quit = true;
  shared_->changed.notify_all();
  const bool free = !shared_->lost && shared_->changed.wait_for(lock, letGoAfter_,
                                                                [this] { return shared_->idle(); });
  std::thread thread = std::move(shared_->thread);
  lock.unlock();
  if (!thread.joinable()) return;
  if (free) {
    thread.join();
    return;
  }
  fb::console("Zelvora SANE Bridge: the scanner's driver does not come back; it is left behind");
  keepThisPluginLoaded();
  thread.detach();
}

void ThreadedBackend::setAnswerWithin(Duration d) {
  // A watcher already running keeps the limit it was started with, as it holds a copy.
  answerWithin_ = d;
}

bool ThreadedBackend::lost() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lost;
}

SaneBackend& ThreadedBackend::innerBackend() {
  return *shared_->inner;
}

bool ThreadedBackend::onThread() const {
  return std::this_thread::get_id() == shared_->threadId;
}

bool ThreadedBackend::startJob(std::function<void()> job, Duration slice) {
  // Posting from the thread itself would wait for a job that cannot begin until the current one
  // returns.
  if (onThread()) {
    job();
    return true;
  }
  std::unique_lock lock(shared_->mutex);
  if (shared_->lost) return false;
  ensureThread();
  // A job that was given a slice earlier ends first.
  if (!shared_->changed.wait_for(lock, answerWithin_, [this] { return shared_->idle(); })) {
    shared_->lost = true;
    return false;
  }
  shared_->jobs.push_back(std::move(job));
  const std::uint64_t ticket = ++shared_->posted;
  shared_->changed.notify_all();
  // The slice counts from here, after any wait for the earlier job. On false the job stays queued
  // or running, so whatever it captured must outlive this call.
  return shared_->changed.wait_for(lock, slice, [&] { return shared_->finished >= ticket; });
}

bool ThreadedBackend::collectJob(Duration slice) {
  std::unique_lock lock(shared_->mutex);
  // Waits for the whole queue to be done, not for one ticket, and so returns true at once when
  // nothing is pending.
  return shared_->changed.wait_for(lock, slice, [this] { return shared_->idle(); });
}

void ThreadedBackend::giveUp() {
  std::lock_guard lock(shared_->mutex);
  // A job that finished between the caller's timeout and this lock leaves the thread usable.
  if (!shared_->idle()) shared_->lost = true;
}

void ThreadedBackend::launch(std::function<void()> job, std::function<void()> overdue) {
  stopWatching();
  std::unique_lock lock(shared_->mutex);
  if (shared_->lost) {
    // Stuck already: the job would never begin.
    lock.unlock();
    // Here the callback runs on the caller's own thread, before launch() returns.
    overdue();
    return;
  }
  ensureThread();
  shared_->jobs.push_back(std::move(job));
  const std::uint64_t ticket = ++shared_->posted;
  // The clock starts at posting, so the wait behind an earlier job counts against the limit too,
  // until the first call inside the job restarts it.
  shared_->callSince = Shared::Clock::now();
  shared_->watching = true;
  shared_->stopWatch = false;
  shared_->overdue = std::move(overdue);
  shared_->changed.notify_all();
  lock.unlock();
  // The stopWatching() at the top has joined any earlier watcher; assigning to a std::thread that
  // is still joinable would end the program.
  watcher_ = std::thread(
      [s = shared_, ticket, within = answerWithin_] { Shared::watch(s, ticket, within); });
}

void ThreadedBackend::stopWatching() {
  if (!watcher_.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopWatch = true;
    shared_->changed.notify_all();
  }
  // Joined without the mutex, which the watcher needs to wake up and leave. Called from `overdue`,
  // this would be a thread joining itself.
  watcher_.join();
  std::lock_guard lock(shared_->mutex);
  shared_->stopWatch = false;
  shared_->watching = false;
  shared_->overdue = nullptr;
  shared_->callSince.reset();
}

void ThreadedBackend::leaveBehind(std::unique_ptr<SaneBackend> backend) {
  if (auto* threaded = dynamic_cast<ThreadedBackend*>(backend.get())) {
    threaded->stopWatching();
    std::lock_guard lock(threaded->shared_->mutex);
    // The thread ends once it is back from the backend and its jobs are done.
    threaded->shared_->quit = true;
    threaded->shared_->changed.notify_all();
  }
  keepThisPluginLoaded();
  // Reachable for the rest of the process, never destroyed.
  static auto* kept = new std::vector<std::unique_ptr<SaneBackend>>();
  kept->push_back(std::move(backend));
}

bool ThreadedBackend::run(const std::function<void(SaneBackend&)>& call, Duration wait) {
  SaneBackend& inner = *shared_->inner;
  if (onThread()) {
    if (!shared_->beginCall()) return false;
    call(inner);
    shared_->endCall();
    return true;
  }
  // The job holds its own copy of `call`, since the caller's may be gone when a stuck thread
  // returns. `inner` stays valid because the loop holds the shared state that owns it.
  if (startJob([call, &inner] { call(inner); }, wait)) return true;
  giveUp();
  return false;
}

SANE_Status ThreadedBackend::init() {
  auto status = std::make_shared<SANE_Status>(kStatusNoAnswer);
  if (!run([status](SaneBackend& b) { *status = b.init(); }, answerWithin_)) return kStatusNoAnswer;
  return *status;
}

void ThreadedBackend::exit() {
  // The thread is joined only when the backend's exit came back in time.
  if (run([](SaneBackend& b) { b.exit(); }, letGoAfter_)) stopThread();
}

SANE_Status ThreadedBackend::getDevices(std::vector<DeviceEntry>* devices) {
  struct Answer {
    SANE_Status status = kStatusNoAnswer;
    std::vector<DeviceEntry> devices;
  };
  auto answer = std::make_shared<Answer>();
  if (!run([answer](SaneBackend& b) { answer->status = b.getDevices(&answer->devices); },
           answerWithin_))
    return kStatusNoAnswer;
  // Filled in whatever the status, but left untouched when no answer came.
  if (devices) *devices = answer->devices;
  return answer->status;
}

SANE_Status ThreadedBackend::open(const std::string& name, SANE_Handle* handle) {
  struct Answer {
    SANE_Status status = kStatusNoAnswer;
    SANE_Handle handle = nullptr;
  };
  auto answer = std::make_shared<Answer>();
  if (!run([answer, name](SaneBackend& b) { answer->status = b.open(name, &answer->handle); },
           answerWithin_))
    return kStatusNoAnswer;
  if (handle) *handle = answer->handle;
  return answer->status;
}

void ThreadedBackend::close(SANE_Handle handle) {
  run([handle](SaneBackend& b) { b.close(handle); }, letGoAfter_);
}

const SANE_Option_Descriptor* ThreadedBackend::optionDescriptor(SANE_Handle handle,
                                                                SANE_Int option) {
  auto answer = std::make_shared<const SANE_Option_Descriptor*>(nullptr);
  if (!run([answer, handle,
            option](SaneBackend& b) { *answer = b.optionDescriptor(handle, option); },
           answerWithin_))
    return nullptr;
  // Null stands both for no answer and for a backend that has no such option; controlOption()
  // calls lost() to tell them apart.
  return *answer;
}

SANE_Status ThreadedBackend::controlOption(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                           void* value, SANE_Int* info) {
  // The value travels in a copy of the option's size, so that a call given up on never writes
  // into the caller's memory.
  const SANE_Option_Descriptor* d = optionDescriptor(handle, option);
  if (lost()) return kStatusNoAnswer;
  // A non-null `value` must have room for this many bytes, which are read before the call and
  // written after it. An option of size 32 moves 32 bytes each way; without a descriptor or with
  // size 0 it is one SANE_Word.
  const std::size_t size = d && d->size > 0 ? static_cast<std::size_t>(d->size) : sizeof(SANE_Word);
  struct Answer {
    SANE_Status status = kStatusNoAnswer;
    SANE_Int info = 0;
    std::vector<std::uint8_t> value;
  };
  auto answer = std::make_shared<Answer>();
  answer->value.assign(size, 0);
  if (value) std::memcpy(answer->value.data(), value, size);
  const bool hasValue = value != nullptr;
  if (!run(
          [answer, handle, option, action, hasValue](SaneBackend& b) {
            answer->status = b.controlOption(
                handle, option, action, hasValue ? answer->value.data() : nullptr, &answer->info);
          },
          answerWithin_))
    return kStatusNoAnswer;
  if (value) std::memcpy(value, answer->value.data(), size);
  if (info) *info = answer->info;
  return answer->status;
}

SANE_Status ThreadedBackend::getParameters(SANE_Handle handle, SANE_Parameters* parameters) {
  struct Answer {
    SANE_Status status = kStatusNoAnswer;
    SANE_Parameters parameters{};
  };
  auto answer = std::make_shared<Answer>();
  if (!run([answer, handle](
               SaneBackend& b) { answer->status = b.getParameters(handle, &answer->parameters); },
           answerWithin_))
    return kStatusNoAnswer;
  if (parameters) *parameters = answer->parameters;
  return answer->status;
}

SANE_Status ThreadedBackend::start(SANE_Handle handle) {
  auto status = std::make_shared<SANE_Status>(kStatusNoAnswer);
  if (!run([status, handle](SaneBackend& b) { *status = b.start(handle); }, answerWithin_))
    return kStatusNoAnswer;
  return *status;
}

SANE_Status ThreadedBackend::read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                                  SANE_Int* length) {
  struct Answer {
    SANE_Status status = kStatusNoAnswer;
    SANE_Int length = 0;
    std::vector<SANE_Byte> data;
  };
  auto answer = std::make_shared<Answer>();
  // A negative maxLength gives an empty buffer instead of a huge size after the cast.
  answer->data.resize(static_cast<std::size_t>(std::max<SANE_Int>(maxLength, 0)));
  if (!run(
          [answer, handle, maxLength](SaneBackend& b) {
            answer->status = b.read(handle, answer->data.data(), maxLength, &answer->length);
          },
          answerWithin_))
    return kStatusNoAnswer;
  if (length) *length = answer->length;
  // A length above maxLength is reported but no bytes are copied: for 5000 returned on a request
  // of 4096, the caller sees 5000 and can reject the read, as the loop in DeviceReader does.
  if (answer->length > 0 && answer->length <= maxLength)
    std::memcpy(data, answer->data.data(), static_cast<std::size_t>(answer->length));
  return answer->status;
}

void ThreadedBackend::cancel(SANE_Handle handle) {
  if (onThread()) {
    if (!shared_->beginCall()) return;
    shared_->inner->cancel(handle);
    shared_->endCall();
    return;
  }
  {
    std::unique_lock lock(shared_->mutex);
    if (shared_->lost) return;
    // A read under way that does not end by itself is what cancel is for: SANE lets
    // sane_cancel be called while another call runs, so it goes to a thread of its own, which
    // is left behind if the backend hangs in it.
    if (!shared_->changed.wait_for(lock, std::chrono::milliseconds(200),
                                   [this] { return shared_->idle(); })) {
      // The helper's timeout path below locks this mutex again, and the loop needs it to count the
      // interrupted job as finished.
      lock.unlock();
      auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
      auto finished = std::make_shared<bool>(false);
      std::thread([s = shared_, handle, done, finished] {
        // Goes straight to the backend, because a queued job would wait behind the very read it is
        // meant to end.
        s->inner->cancel(handle);
        std::lock_guard l(done->first);
        *finished = true;
        done->second.notify_all();
      }).detach();
      std::unique_lock l(done->first);
      // The predicate covers a cancel that finished before this wait began. Only the cancel is
      // waited for here; the interrupted job may still be returning afterwards.
      if (!done->second.wait_for(l, letGoAfter_, [&] { return *finished; })) {
        keepThisPluginLoaded();
        std::lock_guard again(shared_->mutex);
        shared_->lost = true;
      }
      return;
    }
  }
  // Reached only when the thread was idle; the block above has released the mutex, which run()
  // takes again.
  run([handle](SaneBackend& b) { b.cancel(handle); }, letGoAfter_);
}

SANE_Status ThreadedBackend::setIoMode(SANE_Handle handle, SANE_Bool nonBlocking) {
  auto status = std::make_shared<SANE_Status>(kStatusNoAnswer);
  if (!run([status, handle,
            nonBlocking](SaneBackend& b) { *status = b.setIoMode(handle, nonBlocking); },
           answerWithin_))
    return kStatusNoAnswer;
  return *status;
}

SANE_Status ThreadedBackend::getSelectFd(SANE_Handle handle, SANE_Int* fd) {
  struct Answer {
    SANE_Status status = kStatusNoAnswer;
    SANE_Int fd = -1;
  };
  auto answer = std::make_shared<Answer>();
  if (!run(
          [answer, handle](SaneBackend& b) { answer->status = b.getSelectFd(handle, &answer->fd); },
          answerWithin_))
    return kStatusNoAnswer;
  // A backend that sets no descriptor leaves the -1 from Answer, which beginFrame() takes as none.
  if (fd) *fd = answer->fd;
  return answer->status;
}

}  // namespace fb::sanebridge
