/*
 * Interposes sane_start and sane_cancel so that a test can park a scan at the moment a sheet is
 * requested. The test thread sets the state through holdSaneStart, the scanning thread blocks
 * inside sane_start, and a release or a cancel wakes it. All of them share one mutex-guarded Hold
 * and one condition variable.
 */
#include "HeldSaneStart.h"

#include <dlfcn.h>
#include <sane/sane.h>

#include <condition_variable>
#include <mutex>

namespace {

struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  int passing = 0;
  int waiting = 0;
  bool cancelled = false;
};

Hold& hold() {
  static Hold h;
  return h;
}

// RTLD_NEXT searches the objects loaded after this one, so the lookup finds the library's function
// instead of recursing into the definition here.
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace desktoptest {

void holdSaneStart(int passing) {
  std::lock_guard lock(hold().mutex);
  hold().held = true;
  hold().passing = passing;
  hold().cancelled = false;
}

void releaseSaneStart() {
  std::lock_guard lock(hold().mutex);
  hold().held = false;
  hold().changed.notify_all();
}

bool saneStartWaiting(std::chrono::milliseconds bound) {
  Hold& h = hold();
  std::unique_lock lock(h.mutex);
  // The predicate is tested before any waiting, so a zero bound simply polls.
  return h.changed.wait_for(lock, bound, [&] { return h.waiting > 0; });
}

}  // namespace desktoptest

extern "C" __attribute__((visibility("default"))) SANE_Status sane_start(SANE_Handle handle) {
  static const auto real = next<SANE_Status (*)(SANE_Handle)>("sane_start");
  {
    Hold& h = hold();
    std::unique_lock lock(h.mutex);
    if (h.held && h.passing > 0) {
      --h.passing;
    } else if (h.held) {
      ++h.waiting;
      h.changed.notify_all();
      h.changed.wait(lock, [&] { return !h.held || h.cancelled; });
      --h.waiting;
      if (h.cancelled) {
        h.cancelled = false;
        h.changed.notify_all();
        return SANE_STATUS_CANCELLED;
      }
    }
  }
  // Called after the lock's scope has closed, so a slow start cannot block sane_cancel or the
  // test's own calls.
  return real(handle);
}

extern "C" __attribute__((visibility("default"))) void sane_cancel(SANE_Handle handle) {
  static const auto real = next<void (*)(SANE_Handle)>("sane_cancel");
  {
    Hold& h = hold();
    std::lock_guard lock(h.mutex);
    // With no start waiting, the flag stays clear; otherwise a later held start would be cancelled
    // at once.
    if (h.waiting > 0) {
      h.cancelled = true;
      h.changed.notify_all();
    }
  }
  real(handle);
}
