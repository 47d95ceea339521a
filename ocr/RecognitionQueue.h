#pragma once
// Text recognition beside the batch: pages go in in scan order and their text layers are
// joined in the same order, on the thread that submitted them (the main thread).
//
// Contract:
// - submit() never blocks: the page waits for a worker. Workers are started as pages need them,
//   up to the queue's limit, and each owns one recognizer, made on that worker; they touch
//   nothing but the page they hold and their result slot.
// - A page's `joined` callback runs on the joining thread, in submission order, once its page is
//   done: with the text layer, or with nullopt when recognition failed or was stopped.
// - stop() may be called from any thread: every page submitted before it ends without a text
//   layer — pages not started are not started, running ones are asked to end — and their
//   callbacks get nullopt when they are joined. Pages submitted later are recognised as usual.
// - The destructor stops and joins the workers; callbacks not yet joined are dropped.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ocr/PageImage.h"
#include "platform/pdf/TextLayer.h"

namespace ocr {

using Joined = std::function<void(std::optional<fb::pdf::TextLayer>)>;
// One worker's recognition: page, language, whether to give up.
using Recognise = std::function<std::optional<fb::pdf::TextLayer>(
    const PageImage&, const std::string&, const std::function<bool()>&)>;
// Makes a worker's recognition, on that worker's thread.
using RecognizerFactory = std::function<Recognise()>;

// The workers of this machine: one per core, at most 8 (each holds a loaded language).
std::size_t defaultRecognitionWorkers();
// The factory of TextRecognizer engines, from the text-recognition module (RecognitionEngine.h);
// when it cannot be loaded, every worker's recognition is empty and its pages keep no text.
RecognizerFactory tesseractRecognizers();

class RecognitionQueue {
 public:
  RecognitionQueue(std::size_t maxWorkers, RecognizerFactory factory);
  ~RecognitionQueue();
  RecognitionQueue(const RecognitionQueue&) = delete;
  RecognitionQueue& operator=(const RecognitionQueue&) = delete;

  void submit(PageImage image, std::string language, Joined joined);

  // Pages submitted and not yet joined.
  std::size_t outstanding() const;
  std::size_t maxWorkers() const { return maxWorkers_; }

  // Joins the pages at the front that are done; returns how many it joined.
  std::size_t joinReady();
  // Joins the oldest page, waiting for it; `whileWaiting` runs every `interval` meanwhile.
  // False when there is none.
  bool joinNext(const std::function<void()>& whileWaiting = {},
                std::chrono::milliseconds interval = std::chrono::milliseconds(100));

  // Waits at most `timeout` for the oldest page to be done; true when it is or none is left.
  // Joins nothing: a caller that must not block for long waits in slices and joins after.
  bool waitForOldest(std::chrono::milliseconds timeout);

  void stop();

 private:
  struct Job;
  void work();
  void join(std::unique_lock<std::mutex>& lock);

  const std::size_t maxWorkers_;
  RecognizerFactory factory_;
  mutable std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable jobDone_;
  std::deque<std::shared_ptr<Job>> jobs_;     // submission order, until joined
  std::deque<std::shared_ptr<Job>> waiting_;  // not yet taken by a worker
  std::vector<std::thread> workers_;
  std::size_t idleWorkers_ = 0;
  std::uint64_t submitted_ = 0;
  std::uint64_t stoppedThrough_ = 0;  // jobs numbered up to this end without text
  bool closing_ = false;
};

}  // namespace ocr
