#include "sources/sane/SaneBridge.h"

#include <sane/saneopts.h>

#include "platform/foundation/Console.h"
#include "sources/common/ManagerNotice.h"
#include "sources/common/TwainTriplets.h"
#include "sources/sane/SourceIdentity.h"

namespace fb::sanebridge {

using fb::sourcekit::failure;
using fb::sourcekit::ok;

// The setup dialog's view of the bridge.
class SaneBridge::Host final : public SetupHost {
 public:
  explicit Host(SaneBridge& bridge) : bridge_(bridge) {}
  const BridgeSettings& settings() const override { return bridge_.settings_; }
  std::string resourcesFolder() const override { return bridge_.resourcesFolder(); }
  std::string currentDevice() const override { return bridge_.deviceName_; }

  std::vector<DeviceEntry> devices() override {
    std::vector<DeviceEntry> list;
    SANE_Status status = bridge_.env_.sane->getDevices(&list);
    if (status != SANE_STATUS_GOOD)
      fb::consolef("Zelvora SANE Bridge: the device list is not available: %s",
                   statusText(status).c_str());
    return list;
  }

  std::optional<DeviceChoices> choicesFor(const std::string& device, std::string* why) override {
    if (device != bridge_.deviceName_ || !bridge_.handle_) {
      bridge_.closeDevice();
      if (auto problem = bridge_.openDevice(device)) {
        if (why) *why = statusText(problem->status);
        return std::nullopt;
      }
    }
    DeviceOptions options(*bridge_.env_.sane, bridge_.handle_);
    DeviceChoices c;
    c.sources = options.textChoices(SANE_NAME_SCAN_SOURCE);
    c.modes = options.textChoices(SANE_NAME_SCAN_MODE);
    c.resolutions = options.numberChoices(SANE_NAME_SCAN_RESOLUTION);
    if (c.resolutions.empty()) c.resolutions = options.numberChoices(SANE_NAME_SCAN_X_RESOLUTION);
    for (double d : options.numberChoices(SANE_NAME_BIT_DEPTH))
      c.depths.push_back(static_cast<std::int64_t>(d));
    c.source = options.text(SANE_NAME_SCAN_SOURCE).value_or("");
    c.mode = options.text(SANE_NAME_SCAN_MODE).value_or("");
    c.resolution = options.xResolution();
    if (auto d = options.number(SANE_NAME_BIT_DEPTH)) c.depth = static_cast<std::int64_t>(*d);
    return c;
  }

  bool updateSettings(const fb::plist::Dictionary& changes) override {
    return updateDefaults(bridge_.settingsPath(), changes);
  }
  void finish(SetupOutcome outcome) override { bridge_.finishSetup(outcome); }

 private:
  SaneBridge& bridge_;
};

SaneBridge::SaneBridge(BridgeEnvironment environment)
    : env_(std::move(environment)),
      waiter_(env_.waiter ? *env_.waiter : systemWaiter()),
      host_(std::make_unique<Host>(*this)) {
  if (!env_.ui) env_.ui = std::make_unique<HeadlessUi>();
}

SaneBridge::~SaneBridge() {
  // The program closes the source before it lets the plugin go; this is for one that did not.
  env_.ui->dismissSetup();
  env_.ui.reset();
  if (page_) endBatch();
  closeDevice();
  endSane();
}

TW_UINT16 SaneBridge::entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data) {
  // The checks every source makes, then this one's own handler.
  return fb::sourcekit::TripletTable<SaneBridge>::dispatch(*this, state_, condition_, origin, dg,
                                                           dat, msg, data);
}

SaneBridge::Result SaneBridge::failureFor(const DeviceProblem& problem) const {
  // Enabling has no "cancelled" answer: a page cancelled at the device fails the enable.
  if (problem.rc == TWRC_CANCEL) return failure(TWCC_OPERATIONERROR);
  return {problem.rc, problem.cc};
}

SaneBridge::Result SaneBridge::identityGet(pTW_IDENTITY, void* data) {
  fillIdentity(*static_cast<TW_IDENTITY*>(data), identityNamesFrom(infoPlistPath()));
  return ok();
}

SaneBridge::Result SaneBridge::openDs(pTW_IDENTITY origin, void* data) {
  settings_ = loadBridgeSettings(settingsPath());
  if (auto problem = startSane()) {
    report(*problem);
    return failureFor(*problem);
  }
  if (auto problem = openDevice(settings_.device)) {
    report(*problem);
    endSane();
    return failureFor(*problem);
  }
  appIdentity_ = origin ? *origin : TW_IDENTITY{};
  ownIdentity_ = *static_cast<TW_IDENTITY*>(data);
  fileName_.clear();
  fileFormat_ = TWFF_TIFF;
  state_ = 4;
  return ok();
}

SaneBridge::Result SaneBridge::closeDs(pTW_IDENTITY, void*) {
  // Every window of the dialog goes now, finished or not: the plugin may be unloaded soon.
  setupShowing_ = false;
  env_.ui->dismissSetup();
  closeDevice();
  endSane();
  entryPoint_ = TW_ENTRYPOINT{};
  state_ = 3;
  return ok();
}

SaneBridge::Result SaneBridge::entryPointSet(pTW_IDENTITY, void* data) {
  entryPoint_ = *static_cast<TW_ENTRYPOINT*>(data);
  return ok();
}

SaneBridge::Result SaneBridge::enableDs(pTW_IDENTITY, void*) {
  // The program always asks for no dialog; with ShowUI set the bridge scans at once all the same.
  settings_ = loadBridgeSettings(settingsPath());
  if (auto problem = startBatch()) {
    report(*problem);
    return failureFor(*problem);
  }
  notify(MSG_XFERREADY);
  return ok();
}

SaneBridge::Result SaneBridge::enableDsUiOnly(pTW_IDENTITY, void*) {
  settings_ = loadBridgeSettings(settingsPath());
  state_ = 5;
  setupShowing_ = true;
  // The dialog may finish inside showSetup(); finishSetup() then moves the state on.
  if (!env_.ui->showSetup(*host_)) {
    setupShowing_ = false;
    state_ = 4;
    return failure(TWCC_OPERATIONERROR);
  }
  return ok();
}

void SaneBridge::finishSetup(SetupOutcome outcome) {
  if (!setupShowing_ || state_ != 5) return;
  setupShowing_ = false;
  switch (outcome) {
    case SetupOutcome::Ok:
      notify(MSG_CLOSEDSOK);
      break;
    case SetupOutcome::CloseRequest:
      notify(MSG_CLOSEDSREQ);
      break;
    case SetupOutcome::Transfer:
      settings_ = loadBridgeSettings(settingsPath());  // the dialog may have changed them
      if (auto problem = startBatch()) {
        report(*problem);
        notify(MSG_CLOSEDSREQ);
      } else {
        notify(MSG_XFERREADY);
      }
      break;
  }
}

SaneBridge::Result SaneBridge::disableDs(pTW_IDENTITY, void*) {
  setupShowing_ = false;
  env_.ui->dismissSetup();
  if (page_) endBatch();
  state_ = 4;
  return ok();
}

// This platform's events never belong to the source.
SaneBridge::Result SaneBridge::processEvent(pTW_IDENTITY, void*) {
  return {TWRC_NOTDSEVENT, TWCC_SUCCESS};
}

SaneBridge::Result SaneBridge::xferGroupGet(pTW_IDENTITY, void* data) {
  *static_cast<TW_UINT32*>(data) = DG_IMAGE;
  return ok();
}

void SaneBridge::notify(TW_UINT16 msg) {
  fb::sourcekit::notifyManager(entryPoint_, ownIdentity_, appIdentity_, msg, "Zelvora SANE Bridge");
}

}  // namespace fb::sanebridge
