#pragma once
// The setup dialog's questions to the device — the device list, and a device's choices (with
// its open) — as jobs on the bridge's thread, so that the dialog's loop goes on meanwhile. The
// job touches nothing of the bridge: what it needs comes in the request, what it brings is
// handed over under the lookup's lock and taken on the caller's thread, where the bridge adopts
// SANE the job started and a device it opened. A dropped lookup still names those, so that the
// bridge can end and close them.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sources/sane/BridgeUi.h"
#include "sources/sane/DeviceThread.h"

namespace fb::sanebridge {

struct LookupRequest {
  bool choices = false;              // false: the device list
  bool saneStarted = false;          // false: sane_init first
  SANE_Handle closeFirst = nullptr;  // a device the bridge let go of, closed before the open
  SANE_Handle handle = nullptr;      // the open device, when it is the one asked about
  std::string device;                // the device asked about
};

// What a lookup brings.
struct LookupAnswer {
  bool startedSane = false;      // sane_exit is the bridge's from now on
  SANE_Handle opened = nullptr;  // the bridge's to close from now on
  std::string deviceName;
  std::optional<DeviceProblem> saneProblem;  // SANE did not start
  SANE_Status listStatus = SANE_STATUS_GOOD;
  std::vector<DeviceEntry> devices;
  SetupHost::ChoicesAnswer choices;
};

class SetupLookup {
 public:
  // Queues the lookup on `thread` and returns at once. A thread given up never runs it.
  static std::shared_ptr<SetupLookup> launch(ThreadedBackend& thread, LookupRequest request);

  // The answer once the job has finished.
  std::optional<LookupAnswer> poll();
  bool finished();
  // What the job brought, finished or not (after the thread ended it or was given up), when
  // poll() did not take it.
  LookupAnswer leftovers();

 private:
  void run(ThreadedBackend& sane, const LookupRequest& request);
  void startedSane();
  void opened(SANE_Handle handle, const std::string& name);

  std::mutex mutex_;
  bool finished_ = false;
  bool taken_ = false;
  LookupAnswer answer_;
  bool startedSane_ = false;
  SANE_Handle opened_ = nullptr;
  std::string openedName_;
};

}  // namespace fb::sanebridge
