#pragma once
// Where a scripted device waits (in discovery, open, sane_start, a read, a cancel) until the
// test lets it go; the test can also wait until the device has got there.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fbtest {

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int arrived = 0;

  // The device's side: arrives, and waits until the gate opens.
  void wait() {
    std::unique_lock lock(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  // The test's side: whether the device got to the gate (a generous bound keeps a broken
  // bridge from hanging the test).
  bool reached(int times = 1) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return arrived >= times; });
  }
};

}  // namespace fbtest
