#pragma once
// The bridge's windows as the plugin shows them: those of the bundle's dialog module
// (sources/common/DialogModule.h) when the process runs a Qt widget application, else the
// headless UI. The module is loaded only when a dialog or a message is first shown, so that a
// process without windows never maps Qt.

#include <memory>
#include <string>

#include "sources/sane/BridgeUi.h"

namespace fb::sanebridge {

// The module's file name (without ".so") and its one exported function, which returns a new
// windowed UI (itself headless while the process has no Qt application).
inline constexpr const char* kBridgeUiModuleName = "ZelvoraSANEBridgeWindows";
inline constexpr const char* kBridgeUiModuleFactory = "fb_sane_bridge_make_ui";
extern "C" {
using BridgeUiModuleFactory = BridgeUi* (*)();
}

// `contentsFolder` is the bundle's Versions/A.
std::unique_ptr<BridgeUi> makeModuleBridgeUi(const std::string& contentsFolder);

}  // namespace fb::sanebridge
