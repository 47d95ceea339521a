/*
 * Maps the four paper sizes to their stored names, text keys and dimensions, then places one on a
 * device axis. Parsing tries paperSizeName() for each listed size, so a new size must join that
 * list as well as the switches. A caller feeds width or height from paperMillimetres() to
 * spanFor(), one axis at a time.
 */
#include "sources/sane/PaperSize.h"

#include <algorithm>

namespace fb::sanebridge {

std::optional<PaperSize> paperSizeNamed(std::string_view name) {
  for (PaperSize s : {PaperSize::A4, PaperSize::Letter, PaperSize::Legal, PaperSize::Max})
    if (name == paperSizeName(s)) return s;
  return std::nullopt;
}

const char* paperSizeName(PaperSize size) {
  switch (size) {
    case PaperSize::A4:
      return "A4";
    case PaperSize::Letter:
      return "Letter";
    case PaperSize::Legal:
      return "Legal";
    case PaperSize::Max:
      return "Max";
  }
  return "Max";
}

const char* paperSizeTextKey(PaperSize size) {
  switch (size) {
    case PaperSize::A4:
      return "SBA4";
    case PaperSize::Letter:
      return "SBLetter";
    case PaperSize::Legal:
      return "SBLegal";
    case PaperSize::Max:
      return "SBMax";
  }
  return "SBMax";
}

std::optional<Millimetres> paperMillimetres(PaperSize size) {
  switch (size) {
    case PaperSize::A4:
      return Millimetres{210.0, 297.0};
    case PaperSize::Letter:
      return Millimetres{215.9, 279.4};
    case PaperSize::Legal:
      return Millimetres{215.9, 355.6};
    case PaperSize::Max:
      return std::nullopt;
  }
  return std::nullopt;
}

AxisSpan spanFor(const AxisRange& range, std::optional<double> length) {
  // Reversed limits are put in order first, because std::clamp needs lo <= hi. On a range of 0 to
  // 297, a length of 355.6 ends at 297.
  const double lo = std::min(range.min, range.max), hi = std::max(range.min, range.max);
  if (!length) return {lo, hi};
  return {lo, std::clamp(lo + *length, lo, hi)};
}

}  // namespace fb::sanebridge
