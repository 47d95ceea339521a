// The file transfer: a source that announces a transfer before any Scan of this run (from its
// own dialog) writes one page into the file it names itself; the exchange is completed, the
// other pages are discarded and the source is closed. No return code is examined, so the
// sequence always runs to its end and the toolbar always comes back.
#include "app/AppDelegate.h"
#include "log/Log.h"
#include "twain/TWAINHandler.h"

void AppDelegate::completeFileXfer() {
  fblog::entry("completeFileXfer");
  TWAINHandler& twain = *gTWAINHandler;
  TW_PENDINGXFERS pending{};
  twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
  TW_SETUPFILEXFER setup{};
  twain.CallDS(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &setup);
  twain.CallDS(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  TW_USERINTERFACE ui{};
  twain.DisableDS(&ui);
  twain.CloseDS();
  output.mScanSetup = 0;
  enableToolbatItems(true);
  fblog::exit("completeFileXfer");
}
