// The UI of a build without Qt: always headless.

#include "sources/sane/BridgeUi.h"

namespace fb::sanebridge {

std::unique_ptr<BridgeUi> makeBridgeUi() {
  return std::make_unique<HeadlessUi>();
}

}  // namespace fb::sanebridge
