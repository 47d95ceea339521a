// The bridge's dealings with SANE: starting and ending the library, opening the device, and
// the pages of a batch.

#include "platform/foundation/Console.h"
#include "sources/sane/BridgeTexts.h"
#include "sources/sane/SaneBridge.h"

namespace fb::sanebridge {

std::optional<DeviceProblem> SaneBridge::startSane() {
  // A repeated call does nothing, so init() and exit() stay paired. The flag is set only after
  // success, and endSane() therefore skips exit() when init() failed.
  if (saneStarted_) return std::nullopt;
  SANE_Status status = env_.sane->init();
  if (status != SANE_STATUS_GOOD) {
    fb::consolef("Zelvora SANE Bridge: SANE cannot start: %s", statusText(status).c_str());
    return problemFor(status, DeviceStep::Open);
  }
  saneStarted_ = true;
  return std::nullopt;
}

void SaneBridge::endSane() {
  if (!saneStarted_) return;
  env_.sane->exit();
  saneStarted_ = false;
}

// Replaces handle_ and deviceName_ without closing an earlier device, so a caller that switches
// devices runs closeDevice() first. On failure both members keep their values.
std::optional<DeviceProblem> SaneBridge::openDevice(const std::string& wanted) {
  std::string name = wanted;
  if (name.empty()) {
    std::vector<DeviceEntry> devices;
    SANE_Status status = env_.sane->getDevices(&devices);
    if (status != SANE_STATUS_GOOD) return problemFor(status, DeviceStep::Open);
    // An empty list comes with a good status, so a failing one is supplied to make it a problem.
    if (devices.empty()) return problemFor(SANE_STATUS_INVAL, DeviceStep::Open);
    name = devices.front().name;
  }
  SANE_Handle handle = nullptr;
  SANE_Status status = env_.sane->open(name, &handle);
  if (status != SANE_STATUS_GOOD || !handle) {
    fb::consolef("Zelvora SANE Bridge: the device \"%s\" cannot be opened: %s", name.c_str(),
                 statusText(status).c_str());
    // A good status without a handle is treated as an invalid device, as success must always mean
    // a usable handle.
    return problemFor(status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status, DeviceStep::Open);
  }
  handle_ = handle;
  deviceName_ = name;
  return std::nullopt;
}

void SaneBridge::closeDevice() {
  if (!handle_) return;
  // The page goes before the reader because it holds a reference to it. Any scan is then cancelled
  // before the handle is closed.
  page_.reset();
  reader_.reset();
  env_.sane->cancel(handle_);
  env_.sane->close(handle_);
  handle_ = nullptr;
  deviceName_.clear();
}

std::optional<DeviceProblem> SaneBridge::startDeviceBatch() {
  // A device chosen since the source was opened (in the setup dialog or the file) takes over.
  if (!handle_ || (!settings_.device.empty() && settings_.device != deviceName_)) {
    closeDevice();
    if (auto problem = openDevice(settings_.device)) return problem;
  }
  DeviceOptions options(*env_.sane, handle_);
  applySettings(options, settings_);
  // Read back after the settings are applied, so these values are what the device accepted and not
  // what was requested.
  sourceKind_ = options.currentSourceKind();
  xResolution_ = options.xResolution();
  yResolution_ = options.yResolution();
  // A device that reports no resolution gets the configured one, or 72. With 300 configured and
  // neither axis reported, both become 300.
  if (xResolution_ <= 0) xResolution_ = settings_.resolution.value_or(72);
  if (yResolution_ <= 0) yResolution_ = xResolution_;
  pagesDone_ = 0;
  if (auto problem = startPage()) {
    // Even a failed start is cancelled, which leaves the device idle but still open for another
    // try.
    endBatch();
    return problem;
  }
  return std::nullopt;
}

std::optional<DeviceProblem> SaneBridge::startPage() {
  // The old page is dropped before reader_ is replaced below, since it refers to the old reader.
  page_.reset();
  transferEnded_ = false;
  pageProblemTold_ = false;
  SANE_Status status = env_.sane->start(handle_);
  if (status != SANE_STATUS_GOOD) return problemFor(status, DeviceStep::Start);
  ReadPolicy policy;
  policy.stallTimeout = std::chrono::seconds(settings_.readTimeoutSeconds);
  reader_ = std::make_unique<DeviceReader>(*env_.sane, handle_, waiter_, policy);
  page_ = std::make_unique<PageScan>(*env_.sane, handle_, *reader_, env_.limits);
  if (!page_->begin(false)) {
    // Copied out of the page, because the reset on the next line destroys the original. With page_
    // empty, pagesPending() answers 0.
    DeviceProblem problem = page_->problem().value_or(unusablePage());
    page_.reset();
    return problem;
  }
  return std::nullopt;
}

bool SaneBridge::batchGoesOn() const {
  if (sourceKind_ == SourceKind::Flatbed) return false;
  // A limit of 0 means no limit. With a limit of 3, another sheet is asked for after 2 pages but
  // not after 3.
  return settings_.pageLimit == 0 || pagesDone_ < settings_.pageLimit;
}

void SaneBridge::endBatch() {
  page_.reset();
  reader_.reset();
  transferEnded_ = false;
  // The handle stays open, so a new batch can start without opening the device again.
  if (handle_) env_.sane->cancel(handle_);
}

void SaneBridge::tell(const DeviceProblem& problem) {
  // startPage() clears the flag, so a later page can report its own problem.
  if (pageProblemTold_) return;
  pageProblemTold_ = true;
  report(problem);
}

void SaneBridge::report(const DeviceProblem& problem) {
  // A problem without a text key is passed over silently, on the console as well as in the window.
  if (!problem.textKey) return;
  BridgeTexts texts(resourcesFolder(), settings_.language);
  std::string message = texts.text(problem.textKey, statusText(problem.status));
  fb::consolef("Zelvora SANE Bridge: %s", message.c_str());
  env_.ui->tell(texts.text("SBTitle"), message);
}

}  // namespace fb::sanebridge
