// The windows module's one exported function (ModuleBridgeUi.h).
#include "sources/sane/ModuleBridgeUi.h"
#include "sources/sane/qt/QtBridgeUi.h"

extern "C" __attribute__((visibility("default"))) fb::sanebridge::BridgeUi*
fb_sane_bridge_make_ui() {
  return new fb::sanebridge::QtBridgeUi();
}
