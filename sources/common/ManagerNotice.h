#pragma once
// A data source telling the manager of an event of its own (MSG_XFERREADY, MSG_CLOSEDSREQ,
// MSG_CLOSEDSOK): DG_CONTROL / DAT_NULL / msg with no record, from the source's identity to the
// application's, through the DSM_Entry of the TW_ENTRYPOINT the manager handed over. The call is
// synchronous; the manager posts the message on to the application's loop. Without an entry
// point nothing is sent and a console line "<sourceName>: no manager entry point to send
// message 0x...." says so.

#include <string_view>

#include "platform/twain/TwainTypes.h"

namespace fb::sourcekit {

void notifyManager(const TW_ENTRYPOINT& entryPoint, TW_IDENTITY& source, TW_IDENTITY& application,
                   TW_UINT16 msg, std::string_view sourceName);

}  // namespace fb::sourcekit
