#pragma once
// The paper sizes the bridge offers, and the scan area they give on a device. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace fb::sanebridge {

enum class PaperSize { A4, Letter, Legal, Max };

// "A4", "Letter", "Legal", "Max" (exactly, as stored); nullopt for anything else.
std::optional<PaperSize> paperSizeNamed(std::string_view name);
const char* paperSizeName(PaperSize size);
// The key of its text in the language tables ("SBA4", ...).
const char* paperSizeTextKey(PaperSize size);

// Width and height in millimetres; nullopt for Max, which is whatever the device allows.
struct Millimetres {
  double width;
  double height;
};
std::optional<Millimetres> paperMillimetres(PaperSize size);

// One axis of the scan area: the device's range for the top-left and bottom-right coordinate.
struct AxisRange {
  double min;
  double max;
};
// The area's start and end on an axis: from the range's start, `length` long, cut to the
// range; Max (nullopt length) takes the whole range.
struct AxisSpan {
  double start;
  double end;
};
AxisSpan spanFor(const AxisRange& range, std::optional<double> length);

}  // namespace fb::sanebridge
