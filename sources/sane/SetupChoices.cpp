/*
 * Turns what a device offers and what the settings hold into lists of label, value and selected
 * position. Device, source, mode and resolution lists keep the order they arrive in and stay at -1
 * when they are empty. The selection follows the wanted value first, then a fallback such as the
 * device's current state or the first entry. Labels are for display, while values are what
 * selections are matched by, except for resolutions and languages, which go by number.
 */
#include "sources/sane/SetupChoices.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "l10n/LanguageCatalogue.h"
#include "sources/sane/DeviceOptions.h"

namespace fb::sanebridge {

namespace {

bool same(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// Null means the spelling is not known here; modeChoices() then shows the mode under the device's
// own name and gives it no depth.
const char* modeKey(const std::string& mode) {
  if (same(mode, "Lineart") || same(mode, "Binary") || same(mode, "Black & White"))
    return "SBLineart";
  if (same(mode, "Gray") || same(mode, "Grayscale") || same(mode, "Grey")) return "SBGray";
  if (same(mode, "Color") || same(mode, "Colour")) return "SBColor";
  return nullptr;
}

// Two passes let an exact match anywhere win over an earlier entry that differs only in letter
// case. The result is -1 when neither pass finds one.
int indexOf(const std::vector<Choice>& items, const std::string& value) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].value == value) return static_cast<int>(i);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (strcasecmp(items[i].value.c_str(), value.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

ChoiceList deviceChoices(const std::vector<DeviceEntry>& devices, const std::string& wanted,
                         const std::string& current) {
  ChoiceList list;
  for (const DeviceEntry& d : devices) {
    std::string label = d.vendor + " " + d.model;
    label += " (" + d.name + ")";
    list.items.push_back({label, d.name, std::nullopt});
  }
  // The open device counts only when no device is wanted; a wanted device that is not listed falls
  // to the first entry.
  list.selected = indexOf(list.items, wanted.empty() ? current : wanted);
  if (list.selected < 0 && !list.items.empty()) list.selected = 0;
  return list;
}

ChoiceList sourceChoices(const DeviceChoices& device, const std::string& wanted,
                         const BridgeTexts& texts) {
  ChoiceList list;
  std::map<SourceKind, int> perKind;
  // Kinds are counted before any label is made, so the first of two feeder sources already knows
  // that it needs its own name.
  for (const std::string& s : device.sources) ++perKind[sourceKind(s)];
  for (const std::string& s : device.sources) {
    const SourceKind kind = sourceKind(s);
    std::string label = texts.text(kind == SourceKind::Flatbed  ? "SBFlatbed"
                                   : kind == SourceKind::Feeder ? "SBFeeder"
                                                                : "SBDuplex");
    if (perKind[kind] > 1) label += " (" + s + ")";
    list.items.push_back({label, s, std::nullopt});
  }
  list.selected = indexOf(list.items, wanted.empty() ? device.source : wanted);
  if (list.selected < 0) list.selected = indexOf(list.items, device.source);
  if (list.selected < 0 && !list.items.empty()) list.selected = 0;
  return list;
}

ChoiceList modeChoices(const DeviceChoices& device, const std::string& wantedMode,
                       std::optional<std::int64_t> wantedDepth, const BridgeTexts& texts) {
  ChoiceList list;
  const bool hasDepth = !device.depths.empty();
  const auto offers = [&](std::int64_t d) {
    return std::find(device.depths.begin(), device.depths.end(), d) != device.depths.end();
  };
  bool lineArtMode = false;
  std::string greyMode;
  // Both facts are needed before the entries are made. Of several grey spellings the first is
  // kept.
  for (const std::string& m : device.modes) {
    const char* key = modeKey(m);
    if (key && std::string(key) == "SBLineart") lineArtMode = true;
    if (key && std::string(key) == "SBGray" && greyMode.empty()) greyMode = m;
  }
  for (const std::string& m : device.modes) {
    const char* key = modeKey(m);
    Choice c{key ? texts.text(key) : m, m, std::nullopt};
    // Grey and colour are 8-bit pages where the device lets one choose.
    if (hasDepth && key && std::string(key) != "SBLineart" && offers(8)) c.depth = 8;
    list.items.push_back(c);
  }
  // With modes Gray and Color and depths 1 and 8, the list becomes Gray at 8, Color at 8, then
  // line art, which is Gray at 1.
  const bool syntheticLineArt = !lineArtMode && !greyMode.empty() && offers(1);
  if (syntheticLineArt) list.items.push_back({texts.text("SBLineart"), greyMode, 1});

  const std::string mode = wantedMode.empty() ? device.mode : wantedMode;
  // Mode and depth are taken from the same side, so a stored depth is never paired with the
  // device's current mode.
  const std::optional<std::int64_t> depth = wantedMode.empty() ? device.depth : wantedDepth;
  // The line-art entry shares its value with the grey one, so only the depth tells them apart. In
  // the example above, Gray at 1 selects index 2, while Gray at 8 goes to indexOf() and gets index
  // 0.
  if (syntheticLineArt && depth == 1 && strcasecmp(mode.c_str(), greyMode.c_str()) == 0)
    list.selected = static_cast<int>(list.items.size()) - 1;
  else
    list.selected = indexOf(list.items, mode);
  if (list.selected < 0) list.selected = indexOf(list.items, device.mode);
  if (list.selected < 0 && !list.items.empty()) list.selected = 0;
  return list;
}

ChoiceList resolutionChoices(const DeviceChoices& device, std::optional<double> wanted) {
  ChoiceList list;
  const double target = wanted.value_or(device.resolution);
  // Larger than any real distance, so the first resolution is taken until a nearer one comes.
  double best = 1e300;
  for (double r : device.resolutions) {
    const std::string label = std::to_string(std::llround(r));
    list.items.push_back({label, label, std::nullopt});
    // The strict comparison keeps the earlier of two equally near values: for a target of 250 with
    // 200 and 300 offered, 200 stays selected.
    if (std::fabs(r - target) < best) {
      best = std::fabs(r - target);
      list.selected = static_cast<int>(list.items.size()) - 1;
    }
  }
  return list;
}

ChoiceList paperChoices(std::optional<PaperSize> wanted, const BridgeTexts& texts) {
  ChoiceList list;
  for (PaperSize s : {PaperSize::A4, PaperSize::Letter, PaperSize::Legal, PaperSize::Max}) {
    list.items.push_back({texts.text(paperSizeTextKey(s)), paperSizeName(s), std::nullopt});
    if (s == wanted.value_or(PaperSize::A4))
      list.selected = static_cast<int>(list.items.size()) - 1;
  }
  return list;
}

ChoiceList languageChoices(std::int64_t wanted) {
  ChoiceList list;
  for (const l10n::LanguageRow& row : l10n::languageCatalogue())
    list.items.push_back({std::string(row.displayName), std::to_string(row.index), std::nullopt});
  // The wanted number is used as a position in the list, so the catalogue's rows must stand in
  // index order. Anything out of range selects the first.
  list.selected = wanted >= 0 && wanted < l10n::kLanguageCount ? static_cast<int>(wanted) : 0;
  return list;
}

}  // namespace fb::sanebridge
