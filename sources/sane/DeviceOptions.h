#pragma once
// The options of an open device, found by their SANE names, read and set within the limits the
// device states. Every value is checked against the option's type, size and constraint before
// it goes to the device: a text is cut to the option's size, a number is moved to the nearest
// value the device allows, a value of the wrong type is refused. Descriptors are fetched afresh
// for every call, since setting one option may change the others.

#include <sane/sane.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "sources/sane/BridgeSettings.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

// What a "source" value means, read from its wording. Pure.
enum class SourceKind { Flatbed, Feeder, Duplex };
SourceKind sourceKind(std::string_view sourceValue);

// The nearest value a numeric constraint allows. Pure.
double nearestAllowed(const SANE_Option_Descriptor& option, double value);

class DeviceOptions {
 public:
  DeviceOptions(SaneBackend& sane, SANE_Handle handle) : sane_(sane), handle_(handle) {}

  // Index of the option, or 0 (the count option) when the device has none of that name.
  SANE_Int find(std::string_view name);
  const SANE_Option_Descriptor* descriptor(std::string_view name);

  std::optional<std::string> text(std::string_view name);
  // The first value of an integer or fixed-point option.
  std::optional<double> number(std::string_view name);
  // The values a text option offers (its string list), in the device's order.
  std::vector<std::string> textChoices(std::string_view name);
  // The values a number option offers: its word list, or for a range the common steps within
  // it (and its ends).
  std::vector<double> numberChoices(std::string_view name);

  // Each sets the option and says why not in *why when it cannot.
  bool setText(std::string_view name, const std::string& value, std::string* why);
  // A number is moved to the nearest value allowed, or refused when `exact` and not allowed.
  bool setNumber(std::string_view name, double value, std::string* why, bool exact = false);
  // Any property-list value, for an option of any type (DeviceOptions settings).
  bool setValue(std::string_view name, const fb::plist::Value& value, std::string* why);
  // The scan area from the range's start, `size` long on each axis (cut to what the device
  // allows), or the whole area for nullopt.
  bool setArea(std::optional<Millimetres> size, std::string* why);

  // The source the device is set to, as a kind; a device without sources is a flatbed.
  SourceKind currentSourceKind();
  // Dots per inch across and down, as the device is set (0 when it does not say).
  double xResolution();
  double yResolution();

 private:
  bool settable(SANE_Int index, const SANE_Option_Descriptor*& d, std::string_view name,
                std::string* why);
  bool control(SANE_Int index, void* value, std::string* why);
  bool setAxis(std::string_view name, double value, double mmPerUnit, std::string* why);

  SaneBackend& sane_;
  SANE_Handle handle_;
};

// Applies the settings in the order Source, Mode, Depth, Resolution, DeviceOptions, PaperSize;
// a setting the device refuses gets one console line and is left out.
void applySettings(DeviceOptions& options, const BridgeSettings& settings);

}  // namespace fb::sanebridge
