/*
 * Reads each script setting on its own, so a refused one does not stop the next, and assigns a
 * caller's variable only from an accepted value.
 */
#include "sources/common/SetupScript.h"

#include <string>

namespace fb::sourcekit {

void readSetupScript(const fb::plist::Dictionary& d, const Refusal& refuse,
                     std::optional<std::int64_t>& setupLanguage, bool& setupAnnouncesTransfer,
                     SetupClose& setupCloseMessage) {
  if (auto n = readAnyInteger(d, "SetupLanguage", refuse)) setupLanguage = *n;
  // The condition tests whether a value was read, so an explicit false is stored too.
  if (auto b = readBool(d, "SetupAnnouncesTransfer", refuse)) setupAnnouncesTransfer = *b;
  if (const fb::plist::Value* v = fb::plist::find(d, "SetupCloseMessage")) {
    const std::string* text = v->string();
    if (text && *text == "ok")
      setupCloseMessage = SetupClose::Ok;
    else if (text && *text == "req")
      setupCloseMessage = SetupClose::Request;
    else
      refuse("SetupCloseMessage", *v, "\"ok\" or \"req\"");
  }
}

}  // namespace fb::sourcekit
