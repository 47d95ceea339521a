// The recognition queue with a scripted recognizer: pages are joined in the order they were
// handed over whatever order they finish in, workers start only as pages need them, and stop()
// ends every page handed over so far without a text layer, also one being recognised.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ocr/RecognitionLanguage.h"
#include "ocr/RecognitionQueue.h"

namespace {

using fb::pdf::TextLayer;
using ocr::PageImage;

// Pages are told apart by their width; a page finishes when the test releases its width (or at
// once when it is not held). A held page that is asked to stop ends without text.
class Script {
 public:
  void hold(std::int64_t width) {
    std::lock_guard<std::mutex> lock(m_);
    held_.insert(width);
  }
  void release(std::int64_t width) {
    {
      std::lock_guard<std::mutex> lock(m_);
      held_.erase(width);
    }
    cv_.notify_all();
  }
  int engines() const { return engines_; }
  int started(std::int64_t width) {
    std::lock_guard<std::mutex> lock(m_);
    return started_[width];
  }

  ocr::RecognizerFactory factory() {
    return [this] {
      ++engines_;
      return ocr::Recognise([this](const PageImage& page, const std::string& language,
                                   const std::function<bool()>& stopped) {
        std::unique_lock<std::mutex> lock(m_);
        ++started_[page.width];
        while (held_.count(page.width)) {
          if (stopped()) return std::optional<TextLayer>();
          cv_.wait_for(lock, std::chrono::milliseconds(5));
        }
        TextLayer layer;
        layer.imageWidth = page.width;
        layer.words.push_back({language, 0, 0, 1, 1});
        return std::optional<TextLayer>(layer);
      });
    };
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::set<std::int64_t> held_;
  std::map<std::int64_t, int> started_;
  std::atomic<int> engines_{0};
};

PageImage page(std::int64_t width) {
  PageImage p;
  p.width = width;
  p.height = 1;
  p.bytesPerRow = width;
  p.pixels.assign(static_cast<std::size_t>(width), 255);
  return p;
}

// What each join received: the page's width, or -1 for no text layer.
struct Joins {
  std::vector<std::int64_t> order;
  ocr::Joined joined() {
    return
        [this](std::optional<TextLayer> layer) { order.push_back(layer ? layer->imageWidth : -1); };
  }
};

TEST(RecognitionQueue, JoinsInTheOrderPagesWereHandedOver) {
  Script script;
  Joins joins;
  ocr::RecognitionQueue queue(3, script.factory());
  script.hold(1);
  for (std::int64_t w : {1, 2, 3}) queue.submit(page(w), "deu", joins.joined());
  EXPECT_EQ(queue.outstanding(), 3u);
  // Pages 2 and 3 may be done; page 1 is not, so nothing can be joined before it.
  EXPECT_EQ(queue.joinReady(), 0u);
  EXPECT_TRUE(joins.order.empty());
  int waits = 0;
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    script.release(1);
  });
  EXPECT_TRUE(queue.joinNext([&] { ++waits; }, std::chrono::milliseconds(5)));
  releaser.join();
  EXPECT_GT(waits, 0);  // the wait reported while page 1 was held
  while (queue.joinNext()) {
  }
  EXPECT_EQ(joins.order, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(queue.outstanding(), 0u);
  EXPECT_FALSE(queue.joinNext());
  EXPECT_LE(script.engines(), 3);
}

TEST(RecognitionQueue, StartsWorkersOnlyAsPagesNeedThem) {
  Script script;
  Joins joins;
  ocr::RecognitionQueue queue(4, script.factory());
  for (std::int64_t w = 1; w <= 3; ++w) {
    queue.submit(page(w), "eng", joins.joined());
    EXPECT_TRUE(queue.joinNext());  // one page at a time: the first worker is idle again
  }
  EXPECT_EQ(joins.order, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_LE(script.engines(), 2);
}

TEST(RecognitionQueue, StopEndsEveryPageHandedOverWithoutText) {
  Script script;
  Joins joins;
  ocr::RecognitionQueue queue(1, script.factory());
  script.hold(1);
  script.hold(2);
  queue.submit(page(1), "eng", joins.joined());
  queue.submit(page(2), "eng", joins.joined());  // waits: the one worker holds page 1
  while (script.started(1) == 0) std::this_thread::yield();
  queue.stop();
  // Page 3 comes after the stop and is recognised as usual.
  queue.submit(page(3), "eng", joins.joined());
  while (queue.joinNext()) {
  }
  EXPECT_EQ(joins.order, (std::vector<std::int64_t>{-1, -1, 3}));
  EXPECT_EQ(script.started(2), 0);  // never started
}

TEST(RecognitionQueue, EndsWithPagesStillOutstanding) {
  Script script;
  Joins joins;
  {
    ocr::RecognitionQueue queue(2, script.factory());
    script.hold(1);
    queue.submit(page(1), "eng", joins.joined());
    queue.submit(page(2), "eng", joins.joined());
  }  // the destructor stops the held page and joins the workers
  EXPECT_TRUE(joins.order.empty());
}

TEST(RecognitionLanguage, FollowsTheInterfaceLanguage) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "eng"},  {1, "chi_tra"}, {2, "chi_sim"}, {5, "deu"},  {10, "por"}, {12, "por"},
      {18, "fra"}, {21, "nor"},    {26, "ara"},    {-1, "eng"}, {27, "eng"}};
  for (auto [index, name] : cases) EXPECT_EQ(ocr::recognitionLanguageFor(index), name) << index;
}

}  // namespace
