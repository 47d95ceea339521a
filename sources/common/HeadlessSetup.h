#pragma once
// The setup "dialog" of a process without windows, driven by the source's own settings so that
// tests and scripts can play the user: with "SetupLanguage" it first stores that language as
// the source's "Language" (as the dialog's language menu would) and says so on the console as
// "<sourceName>: setup switched its language to N"; then it finishes at once, as if the user
// had pressed Scan ("SetupAnnouncesTransfer"), else OK ("SetupCloseMessage" "ok") or Close.
//
// Host is the source's view for its dialog: settings() with setupLanguage (optional integer),
// setupAnnouncesTransfer and setupCloseMessage (an enum with Ok), updateSettings(changes) and
// finish(Outcome), where Outcome has Ok, CloseRequest and Transfer.

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/foundation/Console.h"
#include "platform/foundation/PropertyList.h"

namespace fb::sourcekit {

template <class Outcome, class Host>
void runHeadlessSetup(Host& host, std::string_view sourceName) {
  const auto& s = host.settings();
  if (s.setupLanguage) {
    host.updateSettings({{"Language", fb::plist::Value(*s.setupLanguage)}});
    fb::consolef("%s: setup switched its language to %lld", std::string(sourceName).c_str(),
                 static_cast<long long>(*s.setupLanguage));
  }
  using Close = std::remove_cvref_t<decltype(s.setupCloseMessage)>;
  if (s.setupAnnouncesTransfer)
    host.finish(Outcome::Transfer);
  else
    host.finish(s.setupCloseMessage == Close::Ok ? Outcome::Ok : Outcome::CloseRequest);
}

}  // namespace fb::sourcekit
