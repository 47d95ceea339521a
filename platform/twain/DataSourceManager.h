#pragma once
// Our TWAIN Data Source Manager: DSM_Entry and its configuration.
//
// Contract:
// - Configure before use: fb::dsm::configure(sourcesFolder, mainLoop). Without it the manager
//   uses kDefaultSourcesFolder and fb::mainRunLoop().
// - MSG_OPENDSM (DG_CONTROL / DAT_PARENT, pDest null) reads the sources folder: every folder
//   "NAME.ds" (extension in any case) with Versions/A/Resources/Info.plist naming its plugin
//   (CFBundleExecutable, a plain file name in Versions/A). Each plugin is loaded with dlopen
//   (RTLD_NOW | RTLD_LOCAL), must export DS_Entry (DSENTRYPROC) and answer DG_CONTROL /
//   DAT_IDENTITY / MSG_GET by filling a TW_IDENTITY. A bundle that fails any of this is skipped
//   with one console line; the others still work. Plugins stay loaded until MSG_CLOSEDSM.
// - Enumeration order is the bundles' folder names in byte order; source Ids are 2, 3, ... in
//   that order. The default source (MSG_GETDEFAULT, and MSG_OPENDS of a record whose Id is 0
//   and whose ProductName is empty) is the first source. MSG_OPENDS of a record with Id 0 and
//   a ProductName opens the first source of that name. GETFIRST with no sources, and an Id or
//   name that no source has, fail with TWCC_NODS; GETNEXT past the last gives TWRC_ENDOFLIST.
// - MSG_OPENDS calls the source's DAT_IDENTITY / MSG_OPENDS, then hands it a TW_ENTRYPOINT
//   (DAT_ENTRYPOINT / MSG_SET) and copies the full identity into the caller's record.
//   MSG_CLOSEDS closes it (only when it is not enabled). Every triplet whose pDest has the Id
//   of an open source goes to that source's DS_Entry, with our copy of the application's
//   identity as origin (valid until MSG_CLOSEDSM, so a source may keep the pointer).
// - DAT_CALLBACK / MSG_REGISTER_CALLBACK (pDest null or an open source) sets the one callback.
//   A source notifies with DSM_Entry(its identity, app identity, DG_CONTROL, DAT_NULL,
//   MSG_XFERREADY | MSG_CLOSEDSREQ | MSG_CLOSEDSOK | MSG_DEVICEEVENT, null) from any thread;
//   the manager posts the delivery CallBackProc(source identity, app identity, DG_CONTROL,
//   DAT_NULL, MSG, null) to the main loop and returns TWRC_SUCCESS (TWRC_FAILURE when no
//   callback is registered or the source is not open). The callback therefore never runs
//   inside the call that caused the notification. A notification whose source has been
//   closed by the time it is delivered is dropped.
// - States: 2 manager closed, 3 open, and for each open source 4 open, 5 enabled, 6 transfer
//   ready (after MSG_XFERREADY), 7 transferring. The manager refuses with TWRC_FAILURE and
//   TWCC_SEQERROR: any call but DAT_STATUS before MSG_OPENDSM; a second MSG_OPENDSM;
//   MSG_CLOSEDSM while a source is open; a triplet for a source that is not open; opening an
//   open source; closing an enabled one; enabling an enabled one; disabling one not enabled.
//   Which transfer triplets are valid in states 5 to 7 is each source's own judgement.
//   A pDest Id that no source has: TWCC_BADDEST. Null origin, or null data where the manager
//   needs data: TWCC_BADVALUE. A triplet the manager does not know: TWCC_BADPROTOCOL.
// - DG_CONTROL / DAT_STATUS / MSG_GET to the manager (or to a source that is not open) gives
//   the condition of the manager's last operation, then clears it; a call routed to a source
//   leaves the manager's condition TWCC_SUCCESS (ask the source for its own).

#include <string>

#include "platform/runloop/RunLoop.h"
#include "platform/twain/SourcesFolder.h"
#include "platform/twain/TwainTypes.h"

extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                               TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

namespace fb::dsm {

// Replaces the manager with a fresh, closed one reading `sourcesFolder` and posting
// notifications to `mainLoop` (nullptr: fb::mainRunLoop()). A manager that was open is shut
// down first, as reset() does.
void configure(const std::string& sourcesFolder, RunLoop* mainLoop);

// Tests: disables and closes every open source, unloads the plugins and returns to the
// unconfigured, closed manager. Notifications still queued are dropped when they come due.
void reset();

// The TWAIN state (2 to 7) of the manager, or of the open source with that Id (0: the manager).
int twainState(TW_UINT32 sourceId = 0);

}  // namespace fb::dsm
