// The UI of a build with Qt: windows when the process runs a Qt application, else headless.

#include "sources/sane/qt/QtBridgeUi.h"

namespace fb::sanebridge {

std::unique_ptr<BridgeUi> makeBridgeUi() {
  return std::make_unique<QtBridgeUi>();
}

}  // namespace fb::sanebridge
