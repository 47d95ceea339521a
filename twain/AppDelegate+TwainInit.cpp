#include "twain/TwainInit.h"

#include <functional>

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/twain/PascalString.h"
#include "product/EditionTable.h"
#include "twain/TWAINHandler.h"

CallbackAction callbackActionFor(TW_UINT16 msg) {
  switch (msg) {
    case MSG_XFERREADY:
      return CallbackAction::XferReady;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
      return CallbackAction::CloseRequest;
    default:
      return CallbackAction::None;
  }
}

void AppDelegate::TwainInit() {
  fblog::entry("TwainInit");
  if (!gTWAINHandler) {
    const EditionInfo& edition = currentEdition();
    TW_STR32 manufacturer, family, product, version;
    fb::twain::toPascal(manufacturer, edition.twainManufacturer);
    fb::twain::toPascal(family, edition.twainProductFamily);
    fb::twain::toPascal(product, edition.twainProductName);
    fb::twain::toPascal(version, edition.twainVersion);
    gTWAINHandler = new TWAINHandler(manufacturer, family, product, version);
    if (edition.logsSessionCreation) {
      fblog::event("TwainInit", "gTWAINHandler COMPANYNAME_TESSALINE");
    }
  }
  gCallbackTarget = this;
  // Opens the manager; the result is not examined, as a missing manager shows up as an empty
  // source list right after.
  gTWAINHandler->RegisterCallback(TWAINCallback, this);
  fblog::exit("TwainInit");
}

// The manager calls back on the main loop (it posts every source's notice there, from whichever
// thread the source sent it), so gCallbackTarget is only ever read on the main thread.
extern "C" TW_UINT16 TWAINCallback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 MSG,
                                   TW_MEMREF) {
  AppDelegate* target = gCallbackTarget;
  CallbackAction action = callbackActionFor(MSG);
  if (!target || action == CallbackAction::None) return TWRC_SUCCESS;
  // A source the program closed meanwhile (Stop while a Scan waited for its first page) has
  // nothing more to say.
  const std::uint64_t closes = gTWAINHandler ? gTWAINHandler->mSourceCloses : 0;
  // The target is looked up again when the task runs: an application object that has gone
  // in the meantime gets nothing.
  std::function<void()> handle = [target, action, closes] {
    if (gCallbackTarget != target) return;
    if (gTWAINHandler && gTWAINHandler->mSourceCloses != closes) return;
    if (action == CallbackAction::XferReady) {
      target->xferReady(nullptr);
    } else {
      target->closeRequest(nullptr);
    }
  };
  target->runLoop().postDelayed(
      [target, handle] {
        if (gCallbackTarget != target) return;
        // The source is busy with a call of the program (on the call's thread): the notice
        // waits for its end.
        if (target->sourceCallUnderWay()) return target->afterSourceCall(handle);
        handle();
      },
      kCallbackDelay);
  return TWRC_SUCCESS;
}
