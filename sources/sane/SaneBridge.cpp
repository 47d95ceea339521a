#include "sources/sane/SaneBridge.h"

#include <sane/saneopts.h>

#include "platform/foundation/Console.h"

namespace fb::sanebridge {

using fb::sourcekit::BatchStart;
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
    // SANE that cannot start is said as at a Scan; the dialog then lists no device.
    if (auto problem = bridge_.startSane()) {
      bridge_.report(*problem);
      return list;
    }
    SANE_Status status = bridge_.env_.sane->getDevices(&list);
    if (status != SANE_STATUS_GOOD)
      fb::consolef("Zelvora SANE Bridge: the device list is not available: %s",
                   statusText(status).c_str());
    return list;
  }

  std::optional<DeviceChoices> choicesFor(const std::string& device, std::string* why) override {
    if (device != bridge_.deviceName_ || !bridge_.handle_) {
      bridge_.closeDevice();
      std::optional<DeviceProblem> problem = bridge_.startSane();
      if (!problem) problem = bridge_.openDevice(device);
      if (problem) {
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
    : DataSource({"Zelvora SANE Bridge", environment.contentsFolder, environment.privateFolder,
                  TWFF_TIFF}),
      env_(std::move(environment)),
      waiter_(env_.waiter ? *env_.waiter : systemWaiter()),
      host_(std::make_unique<Host>(*this)) {
  if (!env_.ui) env_.ui = std::make_unique<HeadlessUi>();
  auto threaded = std::make_unique<ThreadedBackend>(
      std::move(env_.sane), std::chrono::seconds(kDefaultReadTimeoutSeconds), env_.letGoAfter);
  thread_ = threaded.get();
  env_.sane = std::move(threaded);
}

SaneBridge::~SaneBridge() {
  // The program closes the source before it lets the plugin go; this is for one that did not.
  withdrawBackgroundStart();
  env_.ui->dismissSetup();
  env_.ui.reset();
  if (page_ || starting_) endBatch();
  closeDevice();
  endSane();
  // A job that comes back from the backend later still finds the thread's backend.
  if (thread_->lost()) ThreadedBackend::leaveBehind(std::move(env_.sane));
}

// The bundle's own Info.plist "Manufacturer", "ProductFamily" and "ProductName" win over these.
fb::sourcekit::IdentityNames SaneBridge::identityNames() const {
  return fb::sourcekit::identityNamesFrom(infoPlistPath(),
                                          {"Zelvora", "LeafKeeper", "Zelvora SANE Bridge"},
                                          fb::sourcekit::FamilyFromInfo::Read);
}

// Nothing here waits for SANE: starting it and finding the device (seconds with network
// scanners) come with the first sheet's start on the bridge's thread, or with the setup
// dialog's device list. Nothing the program asks before then needs the device.
SaneBridge::Result SaneBridge::open() {
  settings_ = loadBridgeSettings(settingsPath());
  thread_->setAnswerWithin(std::chrono::seconds(settings_.readTimeoutSeconds));
  return ok();
}

void SaneBridge::close() {
  closeDevice();
  endSane();
}

SaneBridge::Result SaneBridge::startBatch(BatchStart) {
  // Read again: the dialog may have changed them.
  settings_ = loadBridgeSettings(settingsPath());
  thread_->setAnswerWithin(std::chrono::seconds(settings_.readTimeoutSeconds));
  // A device chosen since the dialog opened one (in the dialog or the file) takes over; it is
  // opened on the thread, as is the first device of the session.
  if (handle_ && !settings_.device.empty() && settings_.device != deviceName_) closeDevice();
  launchSheet(true, startInBackground());
  return ok();
}

bool SaneBridge::showSetup() {
  settings_ = loadBridgeSettings(settingsPath());
  thread_->setAnswerWithin(std::chrono::seconds(settings_.readTimeoutSeconds));
  return env_.ui->showSetup(*host_);
}

// Every window of the dialog goes, finished or not.
void SaneBridge::dismissSetup(bool) {
  env_.ui->dismissSetup();
}

}  // namespace fb::sanebridge
