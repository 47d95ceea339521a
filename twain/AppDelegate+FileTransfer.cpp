// The file transfer: a source that announces a transfer before any Scan of this run (from its
// own dialog) writes one page into the file it names itself; the exchange is completed, the
// other pages are discarded and the source is closed. No return code is examined, so the
// sequence always runs to its end and the toolbar always comes back.
#include <memory>

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "twain/TWAINHandler.h"

void AppDelegate::completeFileXfer() {
  fblog::entry("completeFileXfer");
  TWAINHandler& twain = *gTWAINHandler;
  auto pending = std::make_shared<TW_PENDINGXFERS>();
  twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, pending.get());
  TW_SETUPFILEXFER setup{};
  twain.CallDS(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &setup);
  // The page is scanned into its file now, and the feeder may take the next sheet before it
  // is given back: these wait for the device.
  callSource(
      [pending] {
        gTWAINHandler->CallDS(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        gTWAINHandler->CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, pending.get());
        gTWAINHandler->CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, pending.get());
      },
      [this] { endFileXfer(); });
}

void AppDelegate::endFileXfer() {
  TWAINHandler& twain = *gTWAINHandler;
  TW_USERINTERFACE ui{};
  twain.DisableDS(&ui);
  twain.CloseDS();
  output.mScanSetup = 0;
  enableToolbatItems(true);
  fblog::exit("completeFileXfer");
  runAfterBatch();
}
