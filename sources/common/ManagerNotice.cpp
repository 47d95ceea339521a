/*
 * Sends one control message through the manager's entry point and does not pass its return code
 * on.
 */
#include "sources/common/ManagerNotice.h"

#include <string>

#include "platform/foundation/Console.h"

namespace fb::sourcekit {

void notifyManager(const TW_ENTRYPOINT& entryPoint, TW_IDENTITY& source, TW_IDENTITY& application,
                   TW_UINT16 msg, std::string_view sourceName) {
  if (!entryPoint.DSM_Entry) {
    // Copied because %s needs a terminating NUL, which a string_view need not have.
    fb::consolef("%s: no manager entry point to send message 0x%04x",
                 std::string(sourceName).c_str(), msg);
    return;
  }
  entryPoint.DSM_Entry(&source, &application, DG_CONTROL, DAT_NULL, msg, nullptr);
}

}  // namespace fb::sourcekit
