#include "platform/foundation/Console.h"
#include "sources/sane/BridgeUi.h"

namespace fb::sanebridge {

bool HeadlessUi::showSetup(SetupHost& host) {
  const BridgeSettings& s = host.settings();
  if (s.setupLanguage) {
    host.updateSettings({{"Language", fb::plist::Value(*s.setupLanguage)}});
    fb::consolef("Zelvora SANE Bridge: setup switched its language to %lld",
                 static_cast<long long>(*s.setupLanguage));
  }
  if (s.setupAnnouncesTransfer)
    host.finish(SetupOutcome::Transfer);
  else
    host.finish(s.setupCloseMessage == SetupClose::Ok ? SetupOutcome::Ok
                                                      : SetupOutcome::CloseRequest);
  return true;
}

}  // namespace fb::sanebridge
