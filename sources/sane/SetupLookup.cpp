/*
 * Runs one question of the setup dialog as a job: launch() queues run(), which talks to SANE
 * without holding the lock and builds its answer in a local. The finished answer is published
 * under the mutex, and either poll() or leftovers() hands it out, once. SANE started and a device
 * opened are also noted the moment they happen, so that leftovers() can name them while the job is
 * still stuck in a later call.
 */
#include "sources/sane/SetupLookup.h"

#include <sane/saneopts.h>

#include "sources/sane/DeviceOpen.h"
#include "sources/sane/DeviceOptions.h"

namespace fb::sanebridge {

namespace {

DeviceChoices readChoices(SaneBackend& sane, SANE_Handle handle) {
  DeviceOptions options(sane, handle);
  DeviceChoices c;
  c.sources = options.textChoices(SANE_NAME_SCAN_SOURCE);
  c.modes = options.textChoices(SANE_NAME_SCAN_MODE);
  c.resolutions = options.numberChoices(SANE_NAME_SCAN_RESOLUTION);
  // Some devices offer no common resolution option, only one per axis.
  if (c.resolutions.empty()) c.resolutions = options.numberChoices(SANE_NAME_SCAN_X_RESOLUTION);
  for (double d : options.numberChoices(SANE_NAME_BIT_DEPTH))
    c.depths.push_back(static_cast<std::int64_t>(d));
  c.source = options.text(SANE_NAME_SCAN_SOURCE).value_or("");
  c.mode = options.text(SANE_NAME_SCAN_MODE).value_or("");
  c.resolution = options.xResolution();
  if (auto d = options.number(SANE_NAME_BIT_DEPTH)) c.depth = static_cast<std::int64_t>(*d);
  return c;
}

}  // namespace

std::shared_ptr<SetupLookup> SetupLookup::launch(ThreadedBackend& thread, LookupRequest request) {
  auto lookup = std::make_shared<SetupLookup>();
  // The job holds the thread's backend by pointer: one whose thread was left inside the
  // backend is never destroyed (ThreadedBackend::leaveBehind).
  ThreadedBackend* sane = &thread;
  // The captured shared_ptr keeps the lookup alive until the job is done, even when the dialog has
  // dropped it.
  thread.startJob([lookup, sane, request = std::move(request)] { lookup->run(*sane, request); },
                  std::chrono::milliseconds(0));
  return lookup;
}

void SetupLookup::run(ThreadedBackend& sane, const LookupRequest& request) {
  LookupAnswer answer;
  if (request.closeFirst) {
    sane.cancel(request.closeFirst);
    sane.close(request.closeFirst);
  }
  // When SANE does not start, saneUp stays false and both questions below are skipped, but the
  // answer is still published with the problem.
  bool saneUp = request.saneStarted;
  if (!saneUp) {
    answer.saneProblem = startSane(sane);
    if (!answer.saneProblem) {
      saneUp = answer.startedSane = true;
      startedSane();
    } else {
      answer.choices.why = statusText(answer.saneProblem->status);
    }
  }
  if (saneUp && !request.choices) {
    answer.listStatus = sane.getDevices(&answer.devices);
  } else if (saneUp) {
    SANE_Handle handle = request.handle;
    std::optional<DeviceProblem> problem;
    if (!handle) {
      problem = openDevice(sane, request.device, &handle, &answer.deviceName);
      if (!problem) {
        answer.opened = handle;
        // Noted before the choices are read: if the device hangs there, the handle can still be
        // closed by the bridge. A handle that came in the request is not noted, as its owner does
        // not change.
        opened(handle, answer.deviceName);
      }
    }
    if (problem) {
      answer.choices.why = statusText(problem->status);
    } else {
      answer.choices.choices = readChoices(sane, handle);
    }
  }
  // Answer and flag change under one lock, so poll() never sees a half-filled answer.
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
  finished_ = true;
}

void SetupLookup::startedSane() {
  std::lock_guard lock(mutex_);
  startedSane_ = true;
}

void SetupLookup::opened(SANE_Handle handle, const std::string& name) {
  std::lock_guard lock(mutex_);
  opened_ = handle;
  openedName_ = name;
}

// Empty both before the job has finished and after the answer was taken; finished() tells the two
// apart.
std::optional<LookupAnswer> SetupLookup::poll() {
  std::lock_guard lock(mutex_);
  if (!finished_ || taken_) return std::nullopt;
  taken_ = true;
  return std::move(answer_);
}

bool SetupLookup::finished() {
  std::lock_guard lock(mutex_);
  return finished_;
}

// After poll() took the answer this returns an empty one, so no device is adopted twice. For an
// unfinished job answer_ is still blank and only the notes fill it; setting taken_ keeps a late
// finish from being handed out.
LookupAnswer SetupLookup::leftovers() {
  std::lock_guard lock(mutex_);
  LookupAnswer answer;
  if (taken_) return answer;
  answer = std::move(answer_);
  taken_ = true;
  if (startedSane_) answer.startedSane = true;
  if (opened_) {
    answer.opened = opened_;
    answer.deviceName = openedName_;
  }
  return answer;
}

}  // namespace fb::sanebridge
