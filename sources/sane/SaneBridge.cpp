#include "sources/sane/SaneBridge.h"

#include <chrono>

#include "platform/foundation/Console.h"
#include "sources/sane/SetupLookup.h"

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

  void startDevices() override { begin(false, ""); }

  std::optional<std::vector<DeviceEntry>> pollDevices() override {
    std::optional<LookupAnswer> answer = poll(false);
    if (!answer) return std::nullopt;
    // SANE that cannot start is said as at a Scan; the dialog then lists no device.
    if (answer->saneProblem) {
      bridge_.report(*answer->saneProblem);
    } else if (answer->listStatus != SANE_STATUS_GOOD) {
      fb::consolef("Zelvora SANE Bridge: the device list is not available: %s",
                   statusText(answer->listStatus).c_str());
    }
    return std::move(answer->devices);
  }

  void startChoices(const std::string& device) override { begin(true, device); }

  std::optional<ChoicesAnswer> pollChoices() override {
    std::optional<LookupAnswer> answer = poll(true);
    if (!answer) return std::nullopt;
    return std::move(answer->choices);
  }

  bool updateSettings(const fb::plist::Dictionary& changes) override {
    // Changes only the file. settings() keeps returning the old values until the bridge loads the
    // file again.
    return updateDefaults(bridge_.settingsPath(), changes);
  }
  void finish(SetupOutcome outcome) override { bridge_.finishSetup(outcome); }

  // Ends the lookup under way, its answer dropped: waited for letGoAfter at most, then SANE it
  // started and a device it opened are the bridge's to end and close.
  void settle() {
    wanted_.reset();
    if (!lookup_) return;
    if (!lookup_->finished() && !bridge_.thread_->collectJob(bridge_.env_.letGoAfter))
      bridge_.thread_->giveUp();
    adopt(lookup_->leftovers());
    lookup_.reset();
  }

 private:
  struct Wanted {
    bool choices = false;
    std::string device;
  };

  // One lookup runs at a time; a start while one runs drops its answer and waits for it on
  // the thread, then begins.
  void begin(bool choices, const std::string& device) {
    wanted_ = Wanted{choices, device};
    pump();
  }

  void pump() {
    using Clock = std::chrono::steady_clock;
    if (lookup_ && !lookup_->finished()) {
      // A device that does not answer within "ReadTimeout" ends the lookup as it ended a call
      // waited for.
      const auto within = std::chrono::seconds(bridge_.settings_.readTimeoutSeconds);
      if (!bridge_.thread_->lost() && Clock::now() - since_ < within) return;
      bridge_.thread_->giveUp();
      adopt(lookup_->leftovers());
      lookup_.reset();
      unanswered_ = true;
      return;
    }
    if (lookup_ && wanted_) {
      adopt(lookup_->leftovers());
      lookup_.reset();
    }
    if (lookup_ || !wanted_) return;
    LookupRequest request;
    request.choices = wanted_->choices;
    request.device = wanted_->device;
    if (request.choices && (request.device != bridge_.deviceName_ || !bridge_.handle_)) {
      // The device the bridge has open goes on the thread, before the other one is opened.
      bridge_.stopSheet();
      bridge_.page_.reset();
      bridge_.reader_.reset();
      request.closeFirst = bridge_.handle_;
      bridge_.handle_ = nullptr;
      bridge_.deviceName_.clear();
    }
    request.handle = bridge_.handle_;
    request.saneStarted = bridge_.saneStarted_;
    choices_ = request.choices;
    wanted_.reset();
    unanswered_ = false;
    since_ = Clock::now();
    lookup_ = SetupLookup::launch(*bridge_.thread_, std::move(request));
  }

  std::optional<LookupAnswer> poll(bool choices) {
    pump();
    if (wanted_ || choices_ != choices) return std::nullopt;
    if (unanswered_) {
      unanswered_ = false;
      LookupAnswer answer;
      answer.listStatus = kStatusNoAnswer;
      answer.choices.why = statusText(kStatusNoAnswer);
      return answer;
    }
    if (!lookup_) return std::nullopt;
    std::optional<LookupAnswer> answer = lookup_->poll();
    if (!answer) return std::nullopt;
    lookup_.reset();
    adopt(*answer);
    return answer;
  }

  void adopt(const LookupAnswer& answer) {
    if (answer.startedSane) bridge_.saneStarted_ = true;
    if (answer.opened) {
      bridge_.handle_ = answer.opened;
      bridge_.deviceName_ = answer.deviceName;
    }
  }

  SaneBridge& bridge_;
  std::shared_ptr<SetupLookup> lookup_;
  bool choices_ = false;  // what the lookup under way asks
  bool unanswered_ = false;
  std::optional<Wanted> wanted_;
  std::chrono::steady_clock::time_point since_;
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
  host_->settle();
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
  host_->settle();
  closeDevice();
  endSane();
}

SaneBridge::Result SaneBridge::startBatch(BatchStart) {
  // Read again: the dialog may have changed them.
  settings_ = loadBridgeSettings(settingsPath());
  thread_->setAnswerWithin(std::chrono::seconds(settings_.readTimeoutSeconds));
  host_->settle();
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
  host_->settle();
}

}  // namespace fb::sanebridge
