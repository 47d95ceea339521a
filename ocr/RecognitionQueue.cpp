/*
 * Recognises pages on worker threads and hands the results back in submission order. Each job
 * enters two queues: a worker takes it from waiting_ and fills in its result, while jobs_ keeps it
 * until the joining thread runs its callback. One mutex guards the queues, the counters and the
 * results, and is released during recognition and callbacks. Stopping goes by number: a job
 * numbered at or below stoppedThrough_ ends without text.
 */
#include "ocr/RecognitionQueue.h"

#include <sched.h>

#include <algorithm>

#include "ocr/RecognitionEngine.h"
#include "platform/foundation/ProgramModule.h"

// Filled in where the engine is linked into the executable (tests); null in the programs.
extern "C" const ocr::RecognitionEngine* fb_ocr_recognition_engine() __attribute__((weak));

namespace ocr {

struct RecognitionQueue::Job {
  // Given out from 1 upwards under the lock, so the initial stoppedThrough_ of 0 stops no page.
  std::uint64_t number = 0;
  PageImage image;
  std::string language;
  Joined joined;
  bool done = false;
  std::optional<fb::pdf::TextLayer> layer;
};

std::size_t defaultRecognitionWorkers() {
  // The cores this process may run on (a container or taskset may allow fewer than there are).
  std::size_t cores = std::thread::hardware_concurrency();
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    cores = static_cast<std::size_t>(CPU_COUNT(&set));
  // An unknown core count of 0 still gives one worker; 16 cores give 8.
  return std::clamp<std::size_t>(cores, 1, 8);
}

const RecognitionEngine* recognitionEngine() {
  // Workers starting together share this one lookup, and a failed one is kept as null too, not
  // retried.
  static const RecognitionEngine* const engine =
      fb::programEngine(fb_ocr_recognition_engine, "TextRecognition", "fb_ocr_recognition_engine");
  return engine;
}

RecognizerFactory tesseractRecognizers() {
  return [] {
    // Without the engine a worker has no recognition: its pages keep no text.
    const RecognitionEngine* engine = recognitionEngine();
    return engine ? engine->newRecognition() : Recognise();
  };
}

RecognitionQueue::RecognitionQueue(std::size_t maxWorkers, RecognizerFactory factory)
    : maxWorkers_(std::max<std::size_t>(maxWorkers, 1)), factory_(std::move(factory)) {}

RecognitionQueue::~RecognitionQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    // Makes the stop check of running recognitions turn true, so that the joins below need not
    // wait for whole pages.
    stoppedThrough_ = submitted_;
    waiting_.clear();
  }
  workAvailable_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void RecognitionQueue::submit(PageImage image, std::string language, Joined joined) {
  auto job = std::make_shared<Job>();
  job->image = std::move(image);
  job->language = std::move(language);
  job->joined = std::move(joined);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->number = ++submitted_;
    jobs_.push_back(job);
    waiting_.push_back(job);
    // A woken worker counts as idle until it takes its page, which also still counts as waiting.
    // With one idle worker and two waiting pages, 1 < 2 starts another.
    if (idleWorkers_ < waiting_.size() && workers_.size() < maxWorkers_) {
      workers_.emplace_back([this] { work(); });
    }
  }
  workAvailable_.notify_one();
}

std::size_t RecognitionQueue::outstanding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

void RecognitionQueue::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stoppedThrough_ = submitted_;
    // Pages already with a worker are not marked here; that worker marks them when its recognition
    // returns.
    for (const auto& job : waiting_) job->done = true;
    waiting_.clear();
  }
  jobDone_.notify_all();
}

void RecognitionQueue::work() {
  Recognise recognise = factory_();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idleWorkers_;
    workAvailable_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    --idleWorkers_;
    if (closing_) return;
    std::shared_ptr<Job> job = waiting_.front();
    waiting_.pop_front();
    lock.unlock();

    const std::uint64_t number = job->number;
    auto stopped = [this, number] {
      // Takes the mutex itself, so recognition must run with the lock released.
      std::lock_guard<std::mutex> guard(mutex_);
      return number <= stoppedThrough_;
    };
    std::optional<fb::pdf::TextLayer> layer;
    if (recognise) layer = recognise(job->image, job->language, stopped);

    lock.lock();
    // A stop may come after the recognition's last check, so the number is tested again under the
    // lock.
    if (number <= stoppedThrough_) layer.reset();
    job->layer = std::move(layer);
    job->done = true;
    // The page's pixels are not needed any longer; the job waits for its join without them.
    job->image = PageImage{};
    jobDone_.notify_all();
  }
}

void RecognitionQueue::join(std::unique_lock<std::mutex>& lock) {
  std::shared_ptr<Job> job = jobs_.front();
  jobs_.pop_front();
  std::optional<fb::pdf::TextLayer> layer;
  // Catches a stop that came after the page was done but before its join.
  if (job->number > stoppedThrough_) layer = std::move(job->layer);
  // Released so that the callback may itself submit pages or ask for the outstanding count without
  // deadlock.
  lock.unlock();
  if (job->joined) job->joined(std::move(layer));
  lock.lock();
}

std::size_t RecognitionQueue::joinReady() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::size_t count = 0;
  while (!jobs_.empty() && jobs_.front()->done) {
    join(lock);
    ++count;
  }
  return count;
}

bool RecognitionQueue::joinNext(const std::function<void()>& whileWaiting,
                                std::chrono::milliseconds interval) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return false;
  while (!jobs_.front()->done) {
    if (jobDone_.wait_for(lock, interval, [this] { return jobs_.front()->done; })) break;
    if (whileWaiting) {
      lock.unlock();
      // The callback must not join pages itself: the loop goes on reading the front of jobs_,
      // which has to be the same page.
      whileWaiting();
      lock.lock();
    }
  }
  join(lock);
  return true;
}

bool RecognitionQueue::waitForOldest(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return jobDone_.wait_for(lock, timeout, [this] { return jobs_.empty() || jobs_.front()->done; });
}

}  // namespace ocr
