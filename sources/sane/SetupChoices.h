#pragma once
// What the setup dialog lists, worked out from a device's choices and the bridge's settings
// without any window, so that it can be tested directly. Texts are the bridge's own (its
// language tables); values are the device's own spellings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sources/sane/BridgeTexts.h"
#include "sources/sane/BridgeUi.h"

namespace fb::sanebridge {

struct Choice {
  std::string label;
  std::string value;                  // the device's own value ("" for none)
  std::optional<std::int64_t> depth;  // a mode entry's depth, where the device has one
};

struct ChoiceList {
  std::vector<Choice> items;
  int selected = -1;
};

// Devices as "vendor model (name)", the settings' device (else the open one) selected.
ChoiceList deviceChoices(const std::vector<DeviceEntry>& devices, const std::string& wanted,
                         const std::string& current);

// Sources by kind (flatbed, feeder, duplex feeder); two of one kind carry their own name too.
ChoiceList sourceChoices(const DeviceChoices& device, const std::string& wanted,
                         const BridgeTexts& texts);

// Modes: line art, grey and colour by their texts, others by the device's name. A device whose
// grey mode has a 1-bit depth but no line-art mode gets a line-art entry that is grey at 1 bit;
// the grey and colour entries of a device with depths then take 8 bits.
ChoiceList modeChoices(const DeviceChoices& device, const std::string& wantedMode,
                       std::optional<std::int64_t> wantedDepth, const BridgeTexts& texts);

// Resolutions in dots per inch, the nearest to the wanted one selected.
ChoiceList resolutionChoices(const DeviceChoices& device, std::optional<double> wanted);

// A4, Letter, Legal, the largest area.
ChoiceList paperChoices(std::optional<PaperSize> wanted, const BridgeTexts& texts);

// The 27 interface languages by their own names.
ChoiceList languageChoices(std::int64_t wanted);

}  // namespace fb::sanebridge
