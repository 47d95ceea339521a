#pragma once
// The feeder's settings: the "Default" dictionary of its zvscan.plist, read at every enable.
// Integers are read leniently (a numeric string counts); a value that is the wrong type or
// absurd (negative, a page side beyond kMaxPageSide, a resolution a TWAIN record cannot hold)
// is refused with one console line and the default is used instead, so a bad file never stops
// or crashes the source.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "sources/common/SetupScript.h"
#include "sources/virtual/PixelLayout.h"

namespace fb::virtualfeeder {

// Pages larger than this on either side are refused.
inline constexpr std::int64_t kMaxPageSide = 300000;
// TW_PENDINGXFERS counts are 16 bits and 0xFFFF means "unknown".
inline constexpr std::int64_t kMaxPageCount = 65534;
// Resolutions travel in a 16.16 fixed-point field, and an A4 page at the highest one must stay
// below kMaxPageSide.
inline constexpr double kMaxResolution = 25000.0;
inline constexpr std::int64_t kMaxRowPadding = 65536;
// A strip that takes longer than a minute is a device that hangs, not a slow one.
inline constexpr std::int64_t kMaxStripDelayMs = 60000;

using fb::sourcekit::SetupClose;

struct FeederSettings {
  std::int64_t language = 0;
  std::int64_t pageCount = 3;
  PixelType pixelType = PixelType::Rgb;
  double xResolution = 300;
  double yResolution = 300;
  std::int64_t imageWidth = 2480;  // A4 at xResolution unless stated
  std::int64_t imageLength = 3508;
  std::int64_t rowsPerStrip = 256;  // 0: the whole page in one strip
  std::int64_t rowPadding = 0;
  std::string imageFolder;      // empty: generated pages
  std::int64_t cancelPage = 0;  // 1-based; 0: none
  std::int64_t failPage = 0;
  std::int64_t stallPage = 0;  // 1-based; 0: none
  std::int64_t failAfterRows = 0;
  bool zeroRowStrips = false;
  std::int64_t extraRows = 0;
  std::int64_t stripDelayMs = 0;  // a slow device: the time each strip takes to arrive
  bool refuseOpen = false;
  bool refuseEnable = false;
  bool refuseEnableUIOnly = false;
  std::optional<std::int64_t> setupLanguage;
  bool setupAnnouncesTransfer = false;
  SetupClose setupCloseMessage = SetupClose::Ok;
};

// A4 (8.2677 × 11.6929 inches) in pixels at the given resolution, each side rounded.
std::int64_t a4Width(double dpi);
std::int64_t a4Length(double dpi);

// Reads the settings from a "Default" dictionary. Pure apart from the console lines.
FeederSettings settingsFromDefaults(const fb::plist::Dictionary& defaults);

// Reads the settings file: defaults when the file is missing; a console line and defaults when it
// is unreadable or has no "Default" dictionary.
FeederSettings loadFeederSettings(const std::string& settingsPath);

}  // namespace fb::virtualfeeder
