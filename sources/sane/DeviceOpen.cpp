/*
 * Each function returns nullopt on success and a DeviceProblem otherwise, and startSane has to
 * succeed before openDevice, since SANE allows no other call before sane_init.
 */
#include "sources/sane/DeviceOpen.h"

#include <vector>

#include "platform/foundation/Console.h"

namespace fb::sanebridge {

std::optional<DeviceProblem> startSane(SaneBackend& sane) {
  const SANE_Status status = sane.init();
  if (status == SANE_STATUS_GOOD) return std::nullopt;
  fb::consolef("Zelvora SANE Bridge: SANE cannot start: %s", statusText(status).c_str());
  return problemFor(status, DeviceStep::Open);
}

std::optional<DeviceProblem> openDevice(SaneBackend& sane, const std::string& wanted,
                                        SANE_Handle* handle, std::string* name) {
  std::string chosen = wanted;
  if (chosen.empty()) {
    std::vector<DeviceEntry> devices;
    SANE_Status status = sane.getDevices(&devices);
    if (status != SANE_STATUS_GOOD) return problemFor(status, DeviceStep::Open);
    // An empty list is treated like an unknown device name: INVAL at the Open step becomes
    // TWCC_NODS.
    if (devices.empty()) return problemFor(SANE_STATUS_INVAL, DeviceStep::Open);
    chosen = devices.front().name;
  }
  SANE_Handle opened = nullptr;
  SANE_Status status = sane.open(chosen, &opened);
  // A good status with a null handle also fails, and is passed on as INVAL because problemFor has
  // no success result. *handle and *name stay untouched on failure.
  if (status != SANE_STATUS_GOOD || !opened) {
    fb::consolef("Zelvora SANE Bridge: the device \"%s\" cannot be opened: %s", chosen.c_str(),
                 statusText(status).c_str());
    return problemFor(status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status, DeviceStep::Open);
  }
  *handle = opened;
  *name = chosen;
  return std::nullopt;
}

}  // namespace fb::sanebridge
