#pragma once
// Starting SANE (sane_init), and finding and opening a device: the one the settings name, or the
// first one SANE lists. SANE that cannot start, and a device that cannot be opened, get one
// console line each.

#include <optional>
#include <string>

#include "sources/sane/DeviceProblem.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

std::optional<DeviceProblem> startSane(SaneBackend& sane);

// On success *handle and *name hold the open device.
std::optional<DeviceProblem> openDevice(SaneBackend& sane, const std::string& wanted,
                                        SANE_Handle* handle, std::string* name);

}  // namespace fb::sanebridge
