#pragma once
// The start of one sheet on the bridge's thread while the caller's loop goes on: the batch's
// first sheet (MSG_ENABLEDS, Scan in the setup dialog) and the feeder's next one, started as
// soon as a page's last data was read so that MSG_ENDXFER mostly finds it started.
//
// For the first sheet SANE is started (sane_init) when it is not yet, the device is opened when
// none is (the one the settings name, or the first one listed) and the settings are applied; then,
// for every sheet, sane_start, the first frame's parameters and the page's first line
// (PageScan::begin; the whole page for a page held whole). The job touches nothing of the bridge:
// what it needs comes in the request, what it brings goes into the SheetStart both hold.
//
// A start ends once: with a page or the device's problem when the job finishes, or as a device
// that stopped answering when the thread's watcher gives the job up (DeviceThread.h). Its
// ticket, for a first sheet, then tells the manager (BatchTicket.h). A withdrawn start ends
// unseen: what its job brings later is dropped, but SANE it started and a device it opened are
// still named, so that the bridge can close and end them.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sources/common/BatchTicket.h"
#include "sources/sane/BridgeSettings.h"
#include "sources/sane/DeviceOptions.h"
#include "sources/sane/DeviceProblem.h"
#include "sources/sane/DeviceReader.h"
#include "sources/sane/DeviceThread.h"
#include "sources/sane/PageScan.h"

namespace fb::sanebridge {

struct SheetRequest {
  bool firstSheet = false;
  bool saneStarted = false;      // false: sane_init first
  SANE_Handle handle = nullptr;  // the open device; null: open the settings' device
  BridgeSettings settings;
  PageLimits limits;
  Waiter* waiter = nullptr;
};

// What a start brings.
struct StartedSheet {
  // The start ran sane_init: sane_exit is the bridge's from now on.
  bool startedSane = false;
  // A device the start opened (the bridge's to close from now on), with its name.
  SANE_Handle opened = nullptr;
  std::string deviceName;
  // For a first sheet: what the device is set to.
  SourceKind sourceKind = SourceKind::Flatbed;
  double xResolution = 0, yResolution = 0;
  std::unique_ptr<DeviceReader> reader;
  std::unique_ptr<PageScan> page;
  std::optional<DeviceProblem> problem;  // no page: why
};

class SheetStart {
 public:
  // Queues the start on `thread`. `ticket`: the manager's notice, for a first sheet.
  static std::shared_ptr<SheetStart> launch(ThreadedBackend& thread, SheetRequest request,
                                            std::shared_ptr<fb::sourcekit::BatchTicket> ticket);

  explicit SheetStart(std::shared_ptr<fb::sourcekit::BatchTicket> ticket)
      : ticket_(std::move(ticket)) {}

  // Waits until the start has ended (the watcher bounds every call of its job) and takes what
  // it brought.
  StartedSheet take();

  struct Withdrawn {
    bool underWay = false;         // the job still runs: it is to be cancelled
    SANE_Handle device = nullptr;  // the device it works on, if it has one
  };
  // Ends the start unseen.
  Withdrawn withdraw();
  // After withdraw() and the end of the job (or the thread given up): SANE and the device the
  // job started and opened, if it got that far, and whatever it brought before the withdrawal.
  StartedSheet leftovers();

 private:
  enum class State { Running, Ended, Withdrawn };
  void run(ThreadedBackend& sane, const SheetRequest& request);
  void startedSane();
  void opened(SANE_Handle handle, const std::string& name);
  // What the job started and opened, into `sheet`; under the lock.
  void nameWhatWasOpened(StartedSheet& sheet) const;
  void finish(StartedSheet sheet);
  void overdue();
  void end(StartedSheet sheet, std::unique_lock<std::mutex>& lock);

  std::shared_ptr<fb::sourcekit::BatchTicket> ticket_;
  std::mutex mutex_;
  std::condition_variable ended_;
  State state_ = State::Running;
  bool startedSane_ = false;      // the job ran sane_init
  SANE_Handle device_ = nullptr;  // the device the job works on
  SANE_Handle opened_ = nullptr;  // ... when it opened it itself
  std::string openedName_;
  StartedSheet sheet_;
};

}  // namespace fb::sanebridge
