/*
 * Runs the shared headless setup on the host, then returns true whatever its outcome.
 */
#include "sources/common/HeadlessSetup.h"
#include "sources/sane/BridgeUi.h"

namespace fb::sanebridge {

bool HeadlessUi::showSetup(SetupHost& host) {
  fb::sourcekit::runHeadlessSetup<SetupOutcome>(host, "Zelvora SANE Bridge");
  return true;
}

}  // namespace fb::sanebridge
