#pragma once
// The settings that script a data source's window-less setup (HeadlessSetup.h), read alike by
// every source from its settings file's "Default":
//   "SetupLanguage"           any integer: the language the setup stores as "Language"
//   "SetupAnnouncesTransfer"  boolean: the setup finishes as if Scan was pressed
//   "SetupCloseMessage"       "ok" or "req" exactly: finished with OK or with Close
// A missing key leaves its field as it is; a refused value goes to the source's `refuse` and
// leaves it too.

#include <cstdint>
#include <optional>

#include "platform/foundation/PropertyList.h"
#include "sources/common/LenientSettings.h"

namespace fb::sourcekit {

enum class SetupClose { Ok, Request };

void readSetupScript(const fb::plist::Dictionary& d, const Refusal& refuse,
                     std::optional<std::int64_t>& setupLanguage, bool& setupAnnouncesTransfer,
                     SetupClose& setupCloseMessage);

}  // namespace fb::sourcekit
