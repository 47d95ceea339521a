#pragma once
// The feeder's dialog as the plugin shows it: the Qt dialog from the bundle's dialog module
// (sources/common/DialogModule.h) when the process runs a Qt widget application, else the
// headless one. The module is loaded only when a dialog or a message is first shown, so that a
// process without windows never maps Qt.

#include <memory>
#include <string>

#include "sources/virtual/SetupUi.h"

namespace fb::virtualfeeder {

// The module's file name (without ".so") and its one exported function, which returns a new Qt
// dialog, or null when the process runs no Qt widget application.
inline constexpr const char* kSetupModuleName = "ZelvoraVirtualFeederSetup";
inline constexpr const char* kSetupModuleFactory = "fb_virtual_feeder_make_setup_ui";
extern "C" {
using SetupModuleFactory = SetupUi* (*)();
}

// `contentsFolder` is the bundle's Versions/A.
std::unique_ptr<SetupUi> makeModuleSetupUi(const std::string& contentsFolder);

}  // namespace fb::virtualfeeder
