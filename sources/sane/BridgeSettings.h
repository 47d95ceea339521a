#pragma once
// The bridge's settings: the "Default" dictionary of its zvscan.plist, read at every open and
// enable. Every key is optional; a missing one leaves the device's own value.
//
//   "Device"        text     SANE device name ("test:0", "airscan:e0:Office"); none: the first
//                            device SANE lists
//   "Source"        text     the device's own "source" value ("Flatbed", "ADF", ...)
//   "Mode"          text     the device's own "mode" value ("Color", "Gray", "Lineart", ...)
//   "Depth"         integer  the device's "depth" value (1 gives line art on devices whose grey
//                            mode has a 1-bit depth instead of a line-art mode)
//   "Resolution"    number   dots per inch; the nearest one the device offers is used
//   "PaperSize"     text     "A4", "Letter", "Legal" or "Max" (the largest area)
//   "Language"      integer  the interface language (catalogue index; outside 0-26 English)
//   "DeviceOptions" dict     further options of the device by their SANE names, applied after
//                            the ones above and before the paper size
//   "PageLimit"     integer  the most sheets one Scan takes from a feeder (0: until empty)
//   "ReadTimeout"   integer  seconds without data before a device that reads non-blocking
//                            counts as gone (1 to 3600, default 120)
//   "SetupLanguage", "SetupCloseMessage" ("ok" or "req"), "SetupAnnouncesTransfer": what the
//                            setup dialog does in a run without a display
//
// Numbers are read leniently (a numeric text counts); a value of the wrong type or out of
// range is refused with one console line and the key counts as missing.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "sources/common/SetupScript.h"
#include "sources/sane/PaperSize.h"

namespace fb::sanebridge {

inline constexpr std::int64_t kDefaultReadTimeoutSeconds = 120;

using fb::sourcekit::SetupClose;

struct BridgeSettings {
  std::string device;
  std::string source;
  std::string mode;
  std::optional<std::int64_t> depth;
  std::optional<double> resolution;
  std::optional<PaperSize> paperSize;
  std::int64_t language = 0;
  fb::plist::Dictionary deviceOptions;
  std::int64_t pageLimit = 0;
  std::int64_t readTimeoutSeconds = kDefaultReadTimeoutSeconds;
  std::optional<std::int64_t> setupLanguage;
  SetupClose setupCloseMessage = SetupClose::Ok;
  bool setupAnnouncesTransfer = false;
};

// Pure apart from its console lines.
BridgeSettings settingsFromDefaults(const fb::plist::Dictionary& defaults);

// The settings file's "Default": the defaults when the file is missing; a console line and the
// defaults when it is unreadable or has no "Default" dictionary.
BridgeSettings loadBridgeSettings(const std::string& settingsPath);

// Sets keys of the file's "Default", keeping every other key there and in the root. A missing
// file is created; one that cannot be read, or whose "Default" is no dictionary, is left
// alone. False (with a console line) when nothing was written. The shared settings-file
// change, with the bridge's own name on its console lines.
bool updateDefaults(const std::string& settingsPath, const fb::plist::Dictionary& changes);

}  // namespace fb::sanebridge
