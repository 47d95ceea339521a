#pragma once
// How a data source's setup dialog (MSG_ENABLEDSUIONLY) ends.

namespace fb::sourcekit {

enum class SetupOutcome {
  Ok,            // closed with OK: MSG_CLOSEDSOK
  CloseRequest,  // closed otherwise: MSG_CLOSEDSREQ
  Transfer,      // Scan pressed in the dialog: MSG_XFERREADY, then the batch
};

}  // namespace fb::sourcekit
