// A data source that does what the test scripts and records every call, built as a plugin so
// that the manager loads it like any other. It keeps no TWAIN states of its own: whatever
// reaches it got past the manager.

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ScriptedSourceApi.h"
#include "platform/twain/PascalString.h"

namespace {

using Triplet = std::tuple<TW_UINT32, TW_UINT16, TW_UINT16>;

// State shared by the DS_Entry calls and the FbScripted_ functions; the mutex guards every field.
// The results and notifyDuring maps are keyed by the full triplet, so a rule for one message
// leaves other messages of the same DAT alone.
struct Script {
  std::mutex mutex;
  std::string manufacturer = "Testmaker";
  std::string productName = "Scripted Source";
  std::map<Triplet, TW_UINT16> results;
  std::map<Triplet, TW_UINT16> notifyDuring;
  std::vector<FbScriptedCall> calls;
  TW_ENTRYPOINT entryPoint{};
  // The app and self pointers are kept as handed over with MSG_OPENDS, not copied, so the caller's
  // identities must outlive their use here.
  pTW_IDENTITY app = nullptr;
  pTW_IDENTITY self = nullptr;
  TW_INT32 marker = 0;
  TW_UINT16 pending = 0;
};

Script& script() {
  static Script s;
  return s;
}

}  // namespace

extern "C" {

// Copies what it needs under the lock and calls the manager after releasing it. The manager may
// call back into DS_Entry, which takes the same non-recursive mutex and would deadlock if it were
// still held.
TW_UINT16 FbScripted_Notify(TW_UINT16 notification) {
  DSMENTRYPROC entry;
  pTW_IDENTITY self;
  pTW_IDENTITY app;
  {
    std::lock_guard lock(script().mutex);
    entry = script().entryPoint.DSM_Entry;
    self = script().self;
    app = script().app;
  }
  if (!entry || !self) return 0xffff;
  return entry(self, app, DG_CONTROL, DAT_NULL, notification, nullptr);
}

// Records the call first, so that scripted failures are counted too, then picks the return code
// and fills in the answer. A scripted notification is only noted under the lock and sent at the
// end.
TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                   TW_MEMREF pData) {
  Script& s = script();
  TW_UINT16 rc = TWRC_SUCCESS;
  TW_UINT16 notification = 0;
  {
    std::lock_guard lock(s.mutex);
    // A null origin is recorded as id 0.
    s.calls.push_back({pOrigin ? pOrigin->Id : 0, DG, DAT, MSG, pData});
    Triplet t{DG, DAT, MSG};
    if (auto it = s.results.find(t); it != s.results.end()) rc = it->second;
    if (auto it = s.notifyDuring.find(t); it != s.notifyDuring.end()) notification = it->second;
    // Data is answered, and pointers or the entry point stored, only on these two codes. With a
    // failure scripted for MSG_OPENDS, for example, app and self keep their earlier values.
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
      if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET && pData) {
        auto* id = static_cast<pTW_IDENTITY>(pData);
        // Clearing the whole structure first makes every field not set below answer zero, Id
        // included.
        std::memset(id, 0, sizeof(*id));
        id->Version.MajorNum = 2;
        fb::twain::toPascal(id->Version.Info, "2.0");
        id->ProtocolMajor = TWON_PROTOCOLMAJOR;
        id->ProtocolMinor = TWON_PROTOCOLMINOR;
        id->SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
        fb::twain::toPascal(id->Manufacturer, s.manufacturer);
        fb::twain::toPascal(id->ProductFamily, "Scripted");
        fb::twain::toPascal(id->ProductName, s.productName);
      } else if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS) {
        s.app = pOrigin;
        s.self = static_cast<pTW_IDENTITY>(pData);
      } else if (DG == DG_CONTROL && DAT == DAT_ENTRYPOINT && MSG == MSG_SET && pData) {
        s.entryPoint = *static_cast<TW_ENTRYPOINT*>(pData);
      } else if (DG == DG_IMAGE && DAT == DAT_IMAGEINFO && pData) {
        static_cast<TW_IMAGEINFO*>(pData)->ImageWidth = s.marker;
      } else if (DG == DG_CONTROL && DAT == DAT_PENDINGXFERS && MSG == MSG_ENDXFER && pData) {
        static_cast<TW_PENDINGXFERS*>(pData)->Count = s.pending;
      }
    }
  }
  // Must stay outside the locked block, since FbScripted_Notify locks the mutex itself. The
  // notification therefore reaches the manager before this call has returned to it.
  if (notification) FbScripted_Notify(notification);
  return rc;
}

void FbScripted_SetIdentity(const char* manufacturer, const char* productName) {
  std::lock_guard lock(script().mutex);
  script().manufacturer = manufacturer;
  script().productName = productName;
}

void FbScripted_SetResult(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc) {
  std::lock_guard lock(script().mutex);
  // A second call for the same triplet replaces the earlier code; setting TWRC_SUCCESS restores
  // the default.
  script().results[{dg, dat, msg}] = rc;
}

void FbScripted_NotifyDuring(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 notification) {
  std::lock_guard lock(script().mutex);
  // Storing 0 for a triplet switches its notification off again, because DS_Entry sends only
  // non-zero values.
  script().notifyDuring[{dg, dat, msg}] = notification;
}

void FbScripted_SetAnswers(TW_INT32 marker, TW_UINT16 pendingAfterEndXfer) {
  std::lock_guard lock(script().mutex);
  script().marker = marker;
  script().pending = pendingAfterEndXfer;
}

int FbScripted_CallCount() {
  std::lock_guard lock(script().mutex);
  return static_cast<int>(script().calls.size());
}

FbScriptedCall FbScripted_GetCall(int index) {
  std::lock_guard lock(script().mutex);
  // Returns a copy, so it stays valid when later calls grow the vector. An index outside the list
  // makes at() throw; a negative one converts to a huge size and throws as well.
  return script().calls.at(static_cast<std::size_t>(index));
}

TW_ENTRYPOINT FbScripted_EntryPoint() {
  std::lock_guard lock(script().mutex);
  return script().entryPoint;
}

// Hands out the stored pointer itself, so a test can compare addresses; the lock covers reading
// the pointer, not the identity behind it.
const TW_IDENTITY* FbScripted_AppIdentity() {
  std::lock_guard lock(script().mutex);
  return script().app;
}

}  // extern "C"
