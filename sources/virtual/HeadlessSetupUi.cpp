#include "sources/common/HeadlessSetup.h"
#include "sources/virtual/SetupUi.h"

namespace fb::virtualfeeder {

bool HeadlessSetupUi::show(SetupHost& host) {
  fb::sourcekit::runHeadlessSetup<SetupOutcome>(host, "Zelvora Virtual Feeder");
  return true;
}

// The dialog of a process without a Qt application; DsEntry.cpp picks the desktop one otherwise.
std::unique_ptr<SetupUi> makeSetupUi() {
  return std::make_unique<HeadlessSetupUi>();
}

}  // namespace fb::virtualfeeder
