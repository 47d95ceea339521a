// Triplets for an open source (pDest set), and the notifications that sources send back.

#include <utility>

#include "platform/foundation/Console.h"
#include "platform/twain/Manager.h"

namespace fb::dsm {

namespace {

// Only the calls that move image data count. Asking for DAT_IMAGEINFO, for example, must not push
// the source to state 7.
bool isImageTransfer(TW_UINT32 dg, TW_UINT16 dat) {
  return dg == DG_IMAGE &&
         (dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGEFILEXFER || dat == DAT_IMAGENATIVEXFER);
}

bool isNotification(TW_UINT16 msg) {
  return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK ||
         msg == MSG_DEVICEEVENT;
}

}  // namespace

// Checks the state under the lock, calls the source without it, then applies the result to the
// state under it again. Of dest only the Id is used. The source's return code goes back unchanged.
TW_UINT16 Manager::sourceTriplet(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                 TW_MEMREF data) {
  Source* source = nullptr;
  DSENTRYPROC entry = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return fail(TWCC_SEQERROR);
    source = findById(dest->Id);
    if (!source) return fail(TWCC_BADDEST);
    if (source->state < 4) {
      // A closed source cannot answer for itself; the manager tells why it refused.
      if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) return readStatus(data);
      return fail(TWCC_SEQERROR);
    }
    // Answered here and not forwarded to the source. It fills the same field as registerCallback,
    // so a callback registered for one source receives the notifications of all of them.
    if (dg == DG_CONTROL && dat == DAT_CALLBACK && msg == MSG_REGISTER_CALLBACK) {
      if (!data) return fail(TWCC_BADVALUE);
      callback_ =
          reinterpret_cast<TWAINCALLBACKPROC>(static_cast<TW_CALLBACK*>(data)->CallBackProc);
      return succeed();
    }
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE) {
      if (msg == MSG_ENABLEDS || msg == MSG_ENABLEDSUIONLY) {
        if (source->state != 4) return fail(TWCC_SEQERROR);
        // A source may report MSG_XFERREADY before its enable call returns, while the state is
        // still 4. This flag lets notify remember that report, so the state can go straight to 6
        // afterwards.
        source->enabling = true;
        source->readyWhileEnabling = false;
      } else if (msg == MSG_DISABLEDS) {
        if (source->state < 5) return fail(TWCC_SEQERROR);
      }
    }
    entry = source->plugin->entry();
    // Drops an older refusal by the manager, so that it is not later taken for the outcome of this
    // call.
    conditionCode_ = TWCC_SUCCESS;
  }

  TW_UINT16 rc = entry(&app_, dg, dat, msg, data);

  std::lock_guard lock(mutex_);
  updateAfterTransferCall(*source, dg, dat, msg, data, rc);
  return rc;
}

// A typical run: enabling takes 4 to 5, MSG_XFERREADY takes 5 to 6 in notify, an image transfer
// takes 6 to 7, MSG_ENDXFER with Count 2 goes back to 6 and with Count 0 to 5, and disabling
// returns to 4. The caller must hold the mutex.
void Manager::updateAfterTransferCall(Source& source, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                      TW_MEMREF data, TW_UINT16 rc) {
  bool ok = rc == TWRC_SUCCESS;
  if (dg == DG_CONTROL && dat == DAT_USERINTERFACE) {
    if (msg == MSG_ENABLEDS || msg == MSG_ENABLEDSUIONLY) {
      // TWRC_CHECKSTATUS: enabled, though not quite as asked.
      if (ok || rc == TWRC_CHECKSTATUS) source.state = source.readyWhileEnabling ? 6 : 5;
      // Cleared after a failed enable too, so a report made during it does not carry over to the
      // next attempt.
      source.enabling = false;
      source.readyWhileEnabling = false;
    } else if (msg == MSG_DISABLEDS && ok) {
      source.state = 4;
    }
    return;
  }
  if (source.state < 6) return;
  if (isImageTransfer(dg, dat)) {
    // A cancelled transfer also leads to 7, because the application still has to finish it with
    // MSG_ENDXFER. Other codes, such as TWRC_FAILURE, leave the state as it was.
    if (ok || rc == TWRC_XFERDONE || rc == TWRC_CANCEL) source.state = 7;
  } else if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && ok) {
    if (msg == MSG_ENDXFER && data)
      source.state = static_cast<TW_PENDINGXFERS*>(data)->Count != 0 ? 6 : 5;
    else if (msg == MSG_RESET)
      source.state = 5;
  }
}

// Posts the message to the run loop instead of calling the application on the source's thread, so
// TWRC_SUCCESS means queued, not delivered. Refusals leave conditionCode_ alone, as it belongs to
// the application's calls.
TW_UINT16 Manager::notify(pTW_IDENTITY origin, TW_UINT16 msg) {
  TW_IDENTITY source{};
  TW_IDENTITY app{};
  std::uint64_t session = 0;
  {
    std::lock_guard lock(mutex_);
    Source* from = open_ ? findById(origin->Id) : nullptr;
    if (!from || from->state < 4) {
      consolef("Notification 0x%04x from a data source that is not open was ignored",
               static_cast<unsigned>(msg));
      return TWRC_FAILURE;
    }
    if (!isNotification(msg)) {
      consolef("Unknown notification 0x%04x from \"%s\" was ignored", static_cast<unsigned>(msg),
               from->bundle.folderName.c_str());
      return TWRC_FAILURE;
    }
    if (!callback_) {
      consolef("Notification 0x%04x from \"%s\" dropped: no callback is registered",
               static_cast<unsigned>(msg), from->bundle.folderName.c_str());
      return TWRC_FAILURE;
    }
    // The state changes now, not at delivery, so the transfer calls the application makes in
    // response already find state 6. A repeated report in state 6 or 7 changes nothing but is
    // still passed on.
    if (msg == MSG_XFERREADY) {
      if (from->state == 5) from->state = 6;
      if (from->state == 4 && from->enabling) from->readyWhileEnabling = true;
    }
    source = from->identity;
    app = app_;
    session = from->session;
  }
  RunLoop& loop = loop_ ? *loop_ : mainRunLoop();
  // A queued message must neither keep the manager alive nor reach a destroyed one. This works
  // only when a shared_ptr owns the manager; without one, lock() gives null and the message is
  // dropped.
  std::weak_ptr<Manager> self = weak_from_this();
  loop.post([self, session, source, app, msg] {
    if (auto manager = self.lock()) manager->deliver(source.Id, session, source, app, msg);
  });
  return TWRC_SUCCESS;
}

// If a source spoke in session 3 and was then closed and reopened as session 4, its Id still
// matches but the session does not, and the message is dropped. The callback is read at this
// moment, so one registered after the notification gets it and a withdrawn one does not. The
// identities passed on are local copies, valid during the call.
void Manager::deliver(TW_UINT32 sourceId, std::uint64_t session, TW_IDENTITY source,
                      TW_IDENTITY app, TW_UINT16 msg) {
  TWAINCALLBACKPROC callback = nullptr;
  {
    std::lock_guard lock(mutex_);
    Source* from = open_ ? findById(sourceId) : nullptr;
    // The source was closed (or the manager) since it spoke: the news is stale.
    if (!from || from->state < 4 || from->session != session) return;
    callback = callback_;
  }
  if (callback) callback(&source, &app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

}  // namespace fb::dsm
