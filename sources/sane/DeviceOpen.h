#pragma once
// Finding and opening a device: the one the settings name, or the first one SANE lists. A
// device that cannot be opened gets one console line naming it.

#include <optional>
#include <string>

#include "sources/sane/DeviceProblem.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

// On success *handle and *name hold the open device.
std::optional<DeviceProblem> openDevice(SaneBackend& sane, const std::string& wanted,
                                        SANE_Handle* handle, std::string* name);

}  // namespace fb::sanebridge
