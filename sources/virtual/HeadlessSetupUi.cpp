#include "platform/foundation/Console.h"
#include "sources/virtual/SetupUi.h"

namespace fb::virtualfeeder {

bool HeadlessSetupUi::show(SetupHost& host) {
  const FeederSettings& s = host.settings();
  if (s.setupLanguage) {
    host.updateSettings({{"Language", fb::plist::Value(*s.setupLanguage)}});
    fb::consolef("Zelvora Virtual Feeder: setup switched its language to %lld",
                 static_cast<long long>(*s.setupLanguage));
  }
  if (s.setupAnnouncesTransfer)
    host.finish(SetupOutcome::Transfer);
  else
    host.finish(s.setupCloseMessage == SetupClose::Ok ? SetupOutcome::Ok
                                                      : SetupOutcome::CloseRequest);
  return true;
}

// The dialog of a process without a Qt application; DsEntry.cpp picks the desktop one otherwise.
std::unique_ptr<SetupUi> makeSetupUi() {
  return std::make_unique<HeadlessSetupUi>();
}

}  // namespace fb::virtualfeeder
