// The bridge's dealings with SANE: starting and ending the library, opening the device, and
// the sheets of a batch, started on the bridge's thread.

#include "platform/foundation/Console.h"
#include "sources/sane/BridgeTexts.h"
#include "sources/sane/DeviceOpen.h"
#include "sources/sane/SaneBridge.h"

namespace fb::sanebridge {

std::optional<DeviceProblem> SaneBridge::startSane() {
  if (saneStarted_) return std::nullopt;
  if (auto problem = fb::sanebridge::startSane(*env_.sane)) return problem;
  saneStarted_ = true;
  return std::nullopt;
}

// Leaves handle_ alone: sane_exit invalidates open handles, so closeDevice() belongs before this.
void SaneBridge::endSane() {
  if (!saneStarted_) return;
  env_.sane->exit();
  saneStarted_ = false;
}

// The locals keep handle_ and deviceName_ unchanged on failure. On success an earlier handle_ is
// overwritten, not closed.
std::optional<DeviceProblem> SaneBridge::openDevice(const std::string& wanted) {
  SANE_Handle handle = nullptr;
  std::string name;
  if (auto problem = fb::sanebridge::openDevice(*env_.sane, wanted, &handle, &name)) return problem;
  handle_ = handle;
  deviceName_ = name;
  return std::nullopt;
}

void SaneBridge::closeDevice() {
  // Comes before the handle_ check because a withdrawn sheet may hand over a device it had opened,
  // which must be closed here too.
  stopSheet();
  if (!handle_) return;
  page_.reset();
  reader_.reset();
  env_.sane->cancel(handle_);
  env_.sane->close(handle_);
  handle_ = nullptr;
  deviceName_.clear();
}

// A page limit of 0 means no limit. With a limit of 3, 2 pages done gives true and 3 gives false.
bool SaneBridge::batchGoesOn(std::int64_t pagesDone) const {
  if (sourceKind_ == SourceKind::Flatbed) return false;
  return settings_.pageLimit == 0 || pagesDone < settings_.pageLimit;
}

// The device stays open, so the next batch's request carries handle_ and need not open it again.
void SaneBridge::endBatch() {
  stopSheet();
  page_.reset();
  reader_.reset();
  transferEnded_ = false;
  if (handle_) env_.sane->cancel(handle_);
}

void SaneBridge::launchSheet(bool firstSheet, std::shared_ptr<fb::sourcekit::BatchTicket> ticket) {
  SheetRequest request;
  request.firstSheet = firstSheet;
  request.handle = handle_;
  request.saneStarted = saneStarted_;
  request.settings = settings_;
  request.limits = env_.limits;
  request.waiter = &waiter_;
  starting_ = SheetStart::launch(*thread_, std::move(request), std::move(ticket));
}

// Needs starting_ to be set. It is emptied first, so that another sheet can be launched
// afterwards.
StartedSheet SaneBridge::takeSheet() {
  std::shared_ptr<SheetStart> start = std::move(starting_);
  StartedSheet sheet = start->take();
  thread_->stopWatching();
  // Done whether or not the sheet has a problem, so that a device opened by a start that then
  // failed still reaches handle_.
  adopt(sheet);
  return sheet;
}

void SaneBridge::adopt(const StartedSheet& sheet) {
  if (sheet.startedSane) saneStarted_ = true;
  if (sheet.opened) {
    handle_ = sheet.opened;
    deviceName_ = sheet.deviceName;
  }
}

void SaneBridge::beginPage(StartedSheet& sheet) {
  reader_ = std::move(sheet.reader);
  page_ = std::move(sheet.page);
  transferEnded_ = false;
  pageProblemTold_ = false;
}

// The page just read is counted only later, in nextPage(), hence the + 1: with a limit of 2, the
// first page gives 1 < 2 and launches, the second gives 2 < 2 and does not.
void SaneBridge::sheetAfterPage() {
  // MSG_ENDXFER then mostly finds the sheet started, or the feeder found empty.
  if (!starting_ && page_ && page_->complete() && batchGoesOn(pagesDone_ + 1))
    launchSheet(false, nullptr);
}

void SaneBridge::stopSheet() {
  if (!starting_) return;
  std::shared_ptr<SheetStart> start = std::move(starting_);
  const SheetStart::Withdrawn withdrawn = start->withdraw();
  if (withdrawn.underWay) {
    // sane_cancel ends a start or a read under way (from a thread of its own while the
    // thread is busy); the job is then waited for a bounded time.
    if (withdrawn.device) env_.sane->cancel(withdrawn.device);
    if (!thread_->collectJob(env_.letGoAfter)) thread_->giveUp();
  }
  thread_->stopWatching();
  // Comes after the wait, so that what the job opened until then is included.
  adopt(start->leftovers());
}

void SaneBridge::backgroundStartEnded(bool ready) {
  StartedSheet sheet = takeSheet();
  // Set by the batch's first sheet only; nextPage() leaves the kind and resolutions as they are
  // for later sheets.
  sourceKind_ = sheet.sourceKind;
  xResolution_ = sheet.xResolution;
  yResolution_ = sheet.yResolution;
  pagesDone_ = 0;
  if (ready && sheet.page) {
    beginPage(sheet);
    return;
  }
  // The sheet is a local, so its problem outlives the clearing of the batch. A start that is ready
  // but brings no page also ends here, as an unusable page.
  endBatch();
  report(sheet.problem.value_or(unusablePage()));
}

void SaneBridge::backgroundStartWithdrawn() {
  endBatch();
}

// The same fault can be met by a strip and again by nextPage(); beginPage() clears the flag for
// the next page.
void SaneBridge::tell(const DeviceProblem& problem) {
  if (pageProblemTold_) return;
  pageProblemTold_ = true;
  report(problem);
}

void SaneBridge::report(const DeviceProblem& problem) {
  if (!problem.textKey) return;
  BridgeTexts texts(resourcesFolder(), settings_.language);
  std::string message = texts.text(problem.textKey, statusText(problem.status));
  fb::consolef("Zelvora SANE Bridge: %s", message.c_str());
  env_.ui->tell(texts.text("SBTitle"), message);
}

}  // namespace fb::sanebridge
