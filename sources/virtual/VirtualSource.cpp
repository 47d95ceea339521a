/*
 * Runs the feeder's session: opening, starting and ending a batch, and showing the setup dialog.
 * Settings are loaded afresh at open, at batch start and before the dialog, so edits to the file
 * take effect at the next of these steps. A batch holds a feed plus the counters and flags that
 * the transfer code advances page by page, and endBatch() returns them all to their idle values.
 * The dialog reaches the source only through the nested Host.
 */
#include "sources/virtual/VirtualSource.h"

#include "platform/foundation/Console.h"
#include "sources/common/SettingsFile.h"
#include "sources/virtual/FeederMessage.h"
#include "sources/virtual/GeneratedPage.h"
#include "sources/virtual/SourceIdentity.h"

namespace fb::virtualfeeder {

using fb::sourcekit::BatchStart;
using fb::sourcekit::failure;
using fb::sourcekit::ok;

// The setup dialog's view of the source.
class VirtualSource::Host final : public SetupHost {
 public:
  explicit Host(VirtualSource& source) : source_(source) {}
  const FeederSettings& settings() const override { return source_.settings_; }
  std::string resourcesFolder() const override { return source_.resourcesFolder(); }
  bool updateSettings(const fb::plist::Dictionary& changes) override {
    return fb::sourcekit::updateDefaults(source_.settingsPath(), changes, source_.name());
  }
  void finish(SetupOutcome outcome) override { source_.finishSetup(outcome); }

 private:
  VirtualSource& source_;
};

// The base class is built first and takes its values from environment before env_ moves it, so the
// parameter must not be read after that move.
VirtualSource::VirtualSource(SourceEnvironment environment)
    : DataSource({"Zelvora Virtual Feeder", environment.contentsFolder, environment.privateFolder,
                  TWFF_BMP}),
      env_(std::move(environment)),
      host_(std::make_unique<Host>(*this)) {
  if (!env_.setupUi) env_.setupUi = std::make_unique<HeadlessSetupUi>();
}

VirtualSource::~VirtualSource() {
  // An open dialog may still hold the Host reference, so it is closed before the members are
  // destroyed.
  if (setupShowing()) env_.setupUi->dismiss();
}

fb::sourcekit::IdentityNames VirtualSource::identityNames() const {
  return identityNamesFrom(infoPlistPath());
}

VirtualSource::Result VirtualSource::open() {
  settings_ = loadFeederSettings(settingsPath());
  if (settings_.refuseOpen) return failure(TWCC_CHECKDEVICEONLINE);
  return ok();
}

VirtualSource::Result VirtualSource::startBatch(BatchStart from) {
  // Read again: the dialog may have changed them.
  settings_ = loadFeederSettings(settingsPath());
  // Only a direct enable can be refused here, and it returns before endBatch(), leaving the
  // existing batch state alone.
  if (from == BatchStart::Enable && settings_.refuseEnable) return failure(TWCC_OPERATIONERROR);
  // Clears the page index and flags of an earlier batch, so the new feed starts at its first page.
  endBatch();
  if (!settings_.imageFolder.empty())
    feed_ =
        std::make_unique<FolderFeed>(settings_.imageFolder, settings_.pixelType,
                                     settings_.xResolution, settings_.yResolution, env_.decoder);
  else
    feed_ = std::make_unique<GeneratedFeed>(configuredGeometry(),
                                            static_cast<std::size_t>(settings_.pageCount));
  // An empty feed is dropped and the user told, and pending_ stays 0 from endBatch().
  if (feed_->count() == 0) {
    feed_.reset();
    tellFeederEmpty(resourcesFolder(), settings_.language, *env_.setupUi);
    if (from == BatchStart::Setup)
      fb::console("Zelvora Virtual Feeder: no pages to transfer; closing the setup");
    return failure(TWCC_NOMEDIA);
  }
  pending_ = feed_->count();
  return ok();
}

void VirtualSource::endBatch() {
  feed_.reset();
  page_.reset();
  strips_.reset();
  pending_ = 0;
  pageIndex_ = 0;
  pageBroken_ = false;
  transferEnded_ = false;
}

bool VirtualSource::showSetup() {
  settings_ = loadFeederSettings(settingsPath());
  if (settings_.refuseEnableUIOnly) return false;
  return env_.setupUi->show(*host_);
}

void VirtualSource::dismissSetup(bool unfinished) {
  // A dialog that has finished has already ended itself, so only an unfinished one is dismissed.
  if (unfinished) env_.setupUi->dismiss();
}

// The page size and type as set in the file, used for generated pages and for buffer sizes when
// there is no current page.
PageGeometry VirtualSource::configuredGeometry() const {
  PageGeometry g;
  g.width = settings_.imageWidth;
  g.height = settings_.imageLength;
  g.pixelType = settings_.pixelType;
  g.xResolution = settings_.xResolution;
  g.yResolution = settings_.yResolution;
  return g;
}

}  // namespace fb::virtualfeeder
