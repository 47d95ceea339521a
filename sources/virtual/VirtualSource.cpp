#include "sources/virtual/VirtualSource.h"

#include <cstring>

#include "platform/foundation/Console.h"
#include "sources/common/ManagerNotice.h"
#include "sources/common/SettingsFile.h"
#include "sources/common/TwainTriplets.h"
#include "sources/virtual/FeederMessage.h"
#include "sources/virtual/GeneratedPage.h"
#include "sources/virtual/SourceIdentity.h"

namespace fb::virtualfeeder {

using fb::sourcekit::failure;
using fb::sourcekit::ok;

// The setup dialog's view of the source.
class VirtualSource::Host final : public SetupHost {
 public:
  explicit Host(VirtualSource& source) : source_(source) {}
  const FeederSettings& settings() const override { return source_.settings_; }
  std::string resourcesFolder() const override {
    return source_.env_.contentsFolder + "/Resources";
  }
  bool updateSettings(const fb::plist::Dictionary& changes) override {
    return fb::sourcekit::updateDefaults(source_.settingsPath(), changes, "Zelvora Virtual Feeder");
  }
  void finish(SetupOutcome outcome) override { source_.finishSetup(outcome); }

 private:
  VirtualSource& source_;
};

VirtualSource::VirtualSource(SourceEnvironment environment)
    : env_(std::move(environment)), host_(std::make_unique<Host>(*this)) {
  if (!env_.setupUi) env_.setupUi = std::make_unique<HeadlessSetupUi>();
}

VirtualSource::~VirtualSource() {
  if (setupShowing_) env_.setupUi->dismiss();
}

TW_UINT16 VirtualSource::entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data) {
  // The checks every source makes, then this one's own handler.
  return fb::sourcekit::TripletTable<VirtualSource>::dispatch(*this, state_, condition_, origin, dg,
                                                              dat, msg, data);
}

VirtualSource::Result VirtualSource::identityGet(pTW_IDENTITY, void* data) {
  fillIdentity(*static_cast<TW_IDENTITY*>(data), identityNamesFrom(infoPlistPath()));
  return ok();
}

VirtualSource::Result VirtualSource::openDs(pTW_IDENTITY origin, void* data) {
  settings_ = loadFeederSettings(settingsPath());
  if (settings_.refuseOpen) return failure(TWCC_CHECKDEVICEONLINE);
  appIdentity_ = origin ? *origin : TW_IDENTITY{};
  ownIdentity_ = *static_cast<TW_IDENTITY*>(data);
  fileName_.clear();
  fileFormat_ = PageFileFormat::Bmp;
  state_ = 4;
  return ok();
}

VirtualSource::Result VirtualSource::closeDs(pTW_IDENTITY, void*) {
  entryPoint_ = TW_ENTRYPOINT{};
  state_ = 3;
  return ok();
}

VirtualSource::Result VirtualSource::entryPointSet(pTW_IDENTITY, void* data) {
  entryPoint_ = *static_cast<TW_ENTRYPOINT*>(data);
  return ok();
}

VirtualSource::Result VirtualSource::enableDs(pTW_IDENTITY, void*) {
  // The program always asks for no dialog; with ShowUI set the feeder scans at once all the same.
  settings_ = loadFeederSettings(settingsPath());
  if (settings_.refuseEnable) return failure(TWCC_OPERATIONERROR);
  if (!loadFeeder()) return failure(TWCC_NOMEDIA);
  notify(MSG_XFERREADY);
  return ok();
}

VirtualSource::Result VirtualSource::enableDsUiOnly(pTW_IDENTITY, void*) {
  settings_ = loadFeederSettings(settingsPath());
  if (settings_.refuseEnableUIOnly) return failure(TWCC_OPERATIONERROR);
  state_ = 5;
  setupShowing_ = true;
  // The dialog may finish inside show(); finishSetup() then moves the state on.
  if (!env_.setupUi->show(*host_)) {
    setupShowing_ = false;
    state_ = 4;
    return failure(TWCC_OPERATIONERROR);
  }
  return ok();
}

void VirtualSource::finishSetup(SetupOutcome outcome) {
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
      settings_ = loadFeederSettings(settingsPath());  // the dialog may have changed them
      if (loadFeeder()) {
        notify(MSG_XFERREADY);
      } else {
        fb::console("Zelvora Virtual Feeder: no pages to transfer; closing the setup");
        notify(MSG_CLOSEDSREQ);
      }
      break;
  }
}

VirtualSource::Result VirtualSource::disableDs(pTW_IDENTITY, void*) {
  if (setupShowing_) {
    setupShowing_ = false;
    env_.setupUi->dismiss();
  }
  emptyFeeder();
  state_ = 4;
  return ok();
}

// This platform's events never belong to the source.
VirtualSource::Result VirtualSource::processEvent(pTW_IDENTITY, void*) {
  return {TWRC_NOTDSEVENT, TWCC_SUCCESS};
}

VirtualSource::Result VirtualSource::xferGroupGet(pTW_IDENTITY, void* data) {
  *static_cast<TW_UINT32*>(data) = DG_IMAGE;
  return ok();
}

void VirtualSource::notify(TW_UINT16 msg) {
  fb::sourcekit::notifyManager(entryPoint_, ownIdentity_, appIdentity_, msg,
                               "Zelvora Virtual Feeder");
}

PageGeometry VirtualSource::configuredGeometry() const {
  PageGeometry g;
  g.width = settings_.imageWidth;
  g.height = settings_.imageLength;
  g.pixelType = settings_.pixelType;
  g.xResolution = settings_.xResolution;
  g.yResolution = settings_.yResolution;
  return g;
}

bool VirtualSource::loadFeeder() {
  emptyFeeder();
  if (!settings_.imageFolder.empty())
    feed_ =
        std::make_unique<FolderFeed>(settings_.imageFolder, settings_.pixelType,
                                     settings_.xResolution, settings_.yResolution, env_.decoder);
  else
    feed_ = std::make_unique<GeneratedFeed>(configuredGeometry(),
                                            static_cast<std::size_t>(settings_.pageCount));
  if (feed_->count() == 0) {
    feed_.reset();
    tellFeederEmpty(host_->resourcesFolder(), settings_.language, *env_.setupUi);
    return false;
  }
  pending_ = feed_->count();
  state_ = 6;
  return true;
}

void VirtualSource::emptyFeeder() {
  feed_.reset();
  page_.reset();
  strips_.reset();
  pending_ = 0;
  pageIndex_ = 0;
  pageBroken_ = false;
  transferEnded_ = false;
}

}  // namespace fb::virtualfeeder
