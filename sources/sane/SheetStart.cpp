/*
 * Runs the slow start of a sheet as a job on the backend's thread and passes the outcome to
 * another thread through one mutex-guarded object. The job collects its findings in a local
 * StartedSheet; finish() or overdue(), whichever comes first while the state is Running, publishes
 * it through end(), which wakes take() and then tells the ticket. SANE's start and an opened
 * device are also recorded in members as they happen, so take() and leftovers() can report them
 * even when the job's own sheet was dropped.
 */
#include "sources/sane/SheetStart.h"

#include <chrono>

#include "sources/sane/DeviceOpen.h"

namespace fb::sanebridge {

std::shared_ptr<SheetStart> SheetStart::launch(ThreadedBackend& thread, SheetRequest request,
                                               std::shared_ptr<fb::sourcekit::BatchTicket> ticket) {
  auto start = std::make_shared<SheetStart>(std::move(ticket));
  // Set before the job is queued, so a withdraw() that comes before the job runs can already name
  // the device.
  start->device_ = request.handle;
  // The job holds the thread's backend by pointer: one whose thread was left inside the
  // backend is never destroyed (ThreadedBackend::leaveBehind).
  ThreadedBackend* sane = &thread;
  // Both callbacks hold the shared pointer, so the object outlives a caller that lets go of it
  // while the job runs.
  thread.launch([start, sane, request = std::move(request)] { start->run(*sane, request); },
                [start] { start->overdue(); });
  return start;
}

void SheetStart::run(ThreadedBackend& sane, const SheetRequest& request) {
  StartedSheet sheet;
  SANE_Handle handle = request.handle;
  if (!request.saneStarted) {
    if (auto problem = startSane(sane)) {
      sheet.problem = problem;
      return finish(std::move(sheet));
    }
    sheet.startedSane = true;
    startedSane();
  }
  if (!handle) {
    if (auto problem = openDevice(sane, request.settings.device, &handle, &sheet.deviceName)) {
      sheet.problem = problem;
      return finish(std::move(sheet));
    }
    sheet.opened = handle;
    opened(handle, sheet.deviceName);
  }
  if (request.firstSheet) {
    DeviceOptions options(sane, handle);
    applySettings(options, request.settings);
    sheet.sourceKind = options.currentSourceKind();
    sheet.xResolution = options.xResolution();
    sheet.yResolution = options.yResolution();
    // A device that reports no resolution gets the settings' one, or 72: reported 0 and 0 with a
    // setting of 300 gives 300 by 300.
    if (sheet.xResolution <= 0) sheet.xResolution = request.settings.resolution.value_or(72);
    if (sheet.yResolution <= 0) sheet.yResolution = sheet.xResolution;
  }
  {
    // Withdrawn meanwhile (the program stopped): no sheet is fed.
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) return;
  }
  // Called without the mutex, so withdraw() and overdue() can get in while the device is busy;
  // finish() then drops the result.
  const SANE_Status status = sane.start(handle);
  if (status != SANE_STATUS_GOOD) {
    sheet.problem = problemFor(status, DeviceStep::Start);
    return finish(std::move(sheet));
  }
  ReadPolicy policy;
  policy.stallTimeout = std::chrono::seconds(request.settings.readTimeoutSeconds);
  sheet.reader = std::make_unique<DeviceReader>(sane, handle, *request.waiter, policy);
  sheet.page = std::make_unique<PageScan>(sane, handle, *sheet.reader, request.limits);
  if (!sheet.page->begin(false)) {
    sheet.problem = sheet.page->problem().value_or(unusablePage());
    sheet.page.reset();
  }
  finish(std::move(sheet));
}

void SheetStart::startedSane() {
  std::lock_guard lock(mutex_);
  startedSane_ = true;
}

void SheetStart::opened(SANE_Handle handle, const std::string& name) {
  std::lock_guard lock(mutex_);
  device_ = handle;
  opened_ = handle;
  openedName_ = name;
}

void SheetStart::finish(StartedSheet sheet) {
  std::unique_lock lock(mutex_);
  // Given up or withdrawn before: what the job brings is dropped (a device it opened is
  // named by opened()).
  if (state_ != State::Running) return;
  end(std::move(sheet), lock);
}

void SheetStart::overdue() {
  std::unique_lock lock(mutex_);
  if (state_ != State::Running) return;
  StartedSheet sheet;
  sheet.problem = deviceStalled();
  end(std::move(sheet), lock);
}

void SheetStart::end(StartedSheet sheet, std::unique_lock<std::mutex>& lock) {
  const bool ready = !sheet.problem;
  // Worked out before the sheet is moved away, as the problem goes with it.
  const fb::sourcekit::TwainResult why = ready ? fb::sourcekit::ok() : failureOf(*sheet.problem);
  sheet_ = std::move(sheet);
  state_ = State::Ended;
  ended_.notify_all();
  std::shared_ptr<fb::sourcekit::BatchTicket> ticket = ticket_;
  // The ticket is called unlocked, so that a receiver calling take() at once does not deadlock.
  lock.unlock();
  // A ticket withdrawn meanwhile sends nothing.
  if (!ticket) return;
  if (ready) {
    ticket->ready();
  } else {
    ticket->failed(why);
  }
}

StartedSheet SheetStart::take() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return state_ != State::Running; });
  StartedSheet sheet = std::move(sheet_);
  nameWhatWasOpened(sheet);
  return sheet;
}

// After a stall the published sheet holds only the problem; a device opened before the stall is
// added here from the members.
void SheetStart::nameWhatWasOpened(StartedSheet& sheet) const {
  if (startedSane_) sheet.startedSane = true;
  if (opened_) {
    sheet.opened = opened_;
    sheet.deviceName = openedName_;
  }
}

SheetStart::Withdrawn SheetStart::withdraw() {
  std::lock_guard lock(mutex_);
  Withdrawn withdrawn;
  // A start that has already ended keeps its state and its sheet, which leftovers() then hands
  // out.
  if (state_ == State::Running) {
    state_ = State::Withdrawn;
    withdrawn.underWay = true;
    withdrawn.device = device_;
  }
  return withdrawn;
}

StartedSheet SheetStart::leftovers() {
  std::lock_guard lock(mutex_);
  StartedSheet sheet = std::move(sheet_);
  nameWhatWasOpened(sheet);
  return sheet;
}

}  // namespace fb::sanebridge
