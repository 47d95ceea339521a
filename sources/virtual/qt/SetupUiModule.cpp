// The dialog module's one exported function (ModuleSetupUi.h).
#include "sources/virtual/ModuleSetupUi.h"
#include "sources/virtual/qt/QtSetupUi.h"

extern "C" __attribute__((visibility("default"))) fb::virtualfeeder::SetupUi*
fb_virtual_feeder_make_setup_ui() {
  return fb::virtualfeeder::makeQtSetupUi().release();
}
