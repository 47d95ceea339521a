/*
 * Reads and sets a device's options by name, converting between plain doubles or texts and the
 * words and buffers SANE expects. A set runs through the same chain: find() gives the index,
 * settable() fetches the descriptor and checks its capabilities, the value is fitted to type and
 * constraint, and control() sends it. Indexes and descriptors are looked up again in each call,
 * because a set may change what the device offers. applySettings drives this in a fixed order, in
 * which the resolution has to precede the paper size, since areas in pixels are converted with it.
 */
#include "sources/sane/DeviceOptions.h"

#include <sane/saneopts.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

#include "platform/foundation/Console.h"

namespace fb::sanebridge {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold in non-ASCII text.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

// A SANE fixed-point word counts 1/65536ths, so the word 163840 reads as 2.5; an integer word is
// taken as it is.
double fromWord(const SANE_Option_Descriptor& d, SANE_Word w) {
  return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

// The inverse of fromWord, rounded to the nearest word: 2.5 becomes 163840 for a fixed-point
// option and 3 for an integer one.
SANE_Word toWord(const SANE_Option_Descriptor& d, double v) {
  if (d.type == SANE_TYPE_FIXED) {
    // Keeps the scaled value within a 32-bit word: 32767 * 65536 is 2147418112, just below the
    // limit.
    v = std::clamp(v, -32767.0, 32767.0);
    return static_cast<SANE_Word>(std::llround(v * (1 << SANE_FIXED_SCALE_SHIFT)));
  }
  return static_cast<SANE_Word>(std::clamp<double>(std::llround(v), -2147483647.0, 2147483647.0));
}

// A text that is a number and nothing else ("2.2", " 300 "); never read in the user's locale.
std::optional<double> wholeNumber(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double d = 0;
  in >> d;
  if (in.fail()) return std::nullopt;
  in >> std::ws;
  // Only the end of the text is asked for, not fail(): the number may already have reached the
  // end, and skipping blanks there can set the fail bit. "300 dpi" stops at the "d" and is
  // refused.
  if (!in.eof()) return std::nullopt;
  return d;
}

bool isNumber(const SANE_Option_Descriptor& d) {
  return d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED;
}

// The descriptor's size is in bytes, so 12 means an array of three words. Zero means that no whole
// word fits; callers test for it before they touch words[0].
std::size_t wordCount(const SANE_Option_Descriptor& d) {
  return d.size > 0 ? static_cast<std::size_t>(d.size) / sizeof(SANE_Word) : 0;
}

}  // namespace

SourceKind sourceKind(std::string_view value) {
  const std::string s = lower(value);
  // Duplex is tested first, because a text such as "ADF Duplex" also matches the feeder test
  // below. A wording that matches neither counts as a flatbed.
  if (contains(s, "duplex")) return SourceKind::Duplex;
  if (contains(s, "adf") || contains(s, "feeder") || contains(s, "automatic document"))
    return SourceKind::Feeder;
  return SourceKind::Flatbed;
}

// Without a usable range or word list the value comes back unchanged, so a device with no stated
// limits gets what was asked for.
double nearestAllowed(const SANE_Option_Descriptor& d, double value) {
  if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
    const SANE_Range& r = *d.constraint.range;
    const double lo = fromWord(d, r.min), hi = fromWord(d, r.max), q = fromWord(d, r.quant);
    double v = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
    // Steps are counted from the range's start, not from zero: with 50 to 1200 in steps of 25, 310
    // gives 50 + round(10.4) * 25 = 300. Rounding up can pass the end, hence the second limit:
    // with 0 to 100 in steps of 40, 100 rounds to 120 and is brought back to 100.
    if (q > 0) v = std::min(std::max(lo, hi), lo + std::round((v - lo) / q) * q);
    return v;
  }
  if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list &&
      d.constraint.word_list[0] > 0) {
    // Element 0 of a SANE word list is the count, and the values start at element 1.
    const SANE_Word* list = d.constraint.word_list;
    double best = fromWord(d, list[1]);
    for (SANE_Int i = 2; i <= list[0]; ++i) {
      const double v = fromWord(d, list[i]);
      // The strict comparison keeps the earlier entry on a tie: 250 in the list 100, 200, 300
      // gives 200.
      if (std::fabs(v - value) < std::fabs(best - value)) best = v;
    }
    return best;
  }
  return value;
}

// Option 0 holds the number of options, itself included, so the search starts at 1 and 0 is free
// to mean "not found". A device whose count cannot be read also gives 0, as if it had no options.
SANE_Int DeviceOptions::find(std::string_view name) {
  SANE_Int count = 0;
  const SANE_Option_Descriptor* first = sane_.optionDescriptor(handle_, 0);
  if (!first || first->type != SANE_TYPE_INT) return 0;
  if (sane_.controlOption(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
    return 0;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_.optionDescriptor(handle_, i);
    // The name is tested before the comparison because a descriptor can come without one, and
    // comparing with a null pointer is undefined.
    if (d && d->name && name == d->name) return i;
  }
  return 0;
}

const SANE_Option_Descriptor* DeviceOptions::descriptor(std::string_view name) {
  SANE_Int i = find(name);
  return i > 0 ? sane_.optionDescriptor(handle_, i) : nullptr;
}

std::optional<std::string> DeviceOptions::text(std::string_view name) {
  SANE_Int i = find(name);
  const SANE_Option_Descriptor* d = i > 0 ? sane_.optionDescriptor(handle_, i) : nullptr;
  // An inactive option has no meaningful value at the moment, so it reads as absent, just like one
  // of another type.
  if (!d || d->type != SANE_TYPE_STRING || d->size <= 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
    return std::nullopt;
  std::vector<char> value(static_cast<std::size_t>(d->size) + 1, '\0');
  if (sane_.controlOption(handle_, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
      SANE_STATUS_GOOD)
    return std::nullopt;
  value.back() = '\0';  // a backend that fills the whole buffer still gives a text
  return std::string(value.data());
}

std::optional<double> DeviceOptions::number(std::string_view name) {
  SANE_Int i = find(name);
  const SANE_Option_Descriptor* d = i > 0 ? sane_.optionDescriptor(handle_, i) : nullptr;
  if (!d || !isNumber(*d) || wordCount(*d) == 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
    return std::nullopt;
  // The type is needed again after the call to the device, so it is kept in a copy instead of
  // being read through the backend's pointer.
  const SANE_Option_Descriptor copy = *d;
  // SANE writes the whole array of an option, so the buffer covers every word although only the
  // first is returned.
  std::vector<SANE_Word> words(wordCount(copy));
  if (sane_.controlOption(handle_, i, SANE_ACTION_GET_VALUE, words.data(), nullptr) !=
      SANE_STATUS_GOOD)
    return std::nullopt;
  return fromWord(copy, words[0]);
}

std::vector<std::string> DeviceOptions::textChoices(std::string_view name) {
  std::vector<std::string> out;
  const SANE_Option_Descriptor* d = descriptor(name);
  if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
      !d->constraint.string_list)
    return out;
  // A SANE string list ends with a null pointer and carries no count.
  for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) out.emplace_back(*s);
  return out;
}

std::vector<double> DeviceOptions::numberChoices(std::string_view name) {
  std::vector<double> out;
  const SANE_Option_Descriptor* d = descriptor(name);
  if (!d || !isNumber(*d)) return out;
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
      out.push_back(fromWord(*d, d->constraint.word_list[i]));
  } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    const double lo = fromWord(*d, d->constraint.range->min);
    const double hi = fromWord(*d, d->constraint.range->max);
    out.push_back(lo);
    // Steps are taken strictly between the ends, which are added on their own, and each is moved
    // to a value the range allows. For 75 to 600 in steps of 1 this gives 75, 100, 150, 200, 240,
    // 300, 400 and 600.
    for (double v : {75.0, 100.0, 150.0, 200.0, 240.0, 300.0, 400.0, 600.0, 1200.0, 2400.0})
      if (v > lo && v < hi) out.push_back(nearestAllowed(*d, v));
    if (hi > lo) out.push_back(hi);
  }
  std::sort(out.begin(), out.end());
  // Coarse steps can move several candidates to one value: with 100 to 600 in steps of 100, 150,
  // 200 and 240 all become 200. unique() drops only neighbours, so the sort has to come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The common gate of the setters. On true, d is a valid descriptor; find()'s 0 is refused here as
// a missing option, so the count option can never be set. `why` may be null.
bool DeviceOptions::settable(SANE_Int index, const SANE_Option_Descriptor*& d,
                             std::string_view name, std::string* why) {
  d = index > 0 ? sane_.optionDescriptor(handle_, index) : nullptr;
  if (!d) {
    if (why) *why = "the device has no option \"" + std::string(name) + "\"";
    return false;
  }
  if (!SANE_OPTION_IS_ACTIVE(d->cap)) {
    if (why) *why = "the option \"" + std::string(name) + "\" is not active";
    return false;
  }
  if (!SANE_OPTION_IS_SETTABLE(d->cap)) {
    if (why) *why = "the option \"" + std::string(name) + "\" cannot be set";
    return false;
  }
  return true;
}

// `value` has to point to memory laid out for the option's type and full size, or be null for a
// button. The flags returned in `info` need no handling for changed options, since later calls
// look their descriptors up again.
bool DeviceOptions::control(SANE_Int index, void* value, std::string* why) {
  SANE_Int info = 0;
  SANE_Status status = sane_.controlOption(handle_, index, SANE_ACTION_SET_VALUE, value, &info);
  if (status != SANE_STATUS_GOOD) {
    if (why) *why = "the device refused it: " + statusText(status);
    return false;
  }
  return true;
}

bool DeviceOptions::setText(std::string_view name, const std::string& value, std::string* why) {
  SANE_Int i = find(name);
  const SANE_Option_Descriptor* d = nullptr;
  if (!settable(i, d, name, why)) return false;
  if (d->type != SANE_TYPE_STRING || d->size <= 0) {
    if (why) *why = "the option \"" + std::string(name) + "\" takes no text";
    return false;
  }
  std::string chosen = value;
  if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
    // The device's own spelling wins; a difference of letter case alone is forgiven.
    const char* match = nullptr;
    // The exact spelling is searched through the whole list before case is ignored, so a list
    // holding both "gray" and "Gray" yields the one that was asked for.
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !match; ++s)
      if (value == *s) match = *s;
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !match; ++s)
      if (strcasecmp(value.c_str(), *s) == 0) match = *s;
    if (!match) {
      if (why)
        *why = "the device does not offer \"" + value + "\" for \"" + std::string(name) + "\"";
      return false;
    }
    chosen = match;
  }
  // The buffer has exactly the option's size, which includes the terminator. At most size - 1
  // bytes are copied into zeroed memory, so the text stays terminated: with size 4, "Color" goes
  // out as "Col".
  std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
  std::memcpy(buffer.data(), chosen.data(), std::min(chosen.size(), buffer.size() - 1));
  return control(i, buffer.data(), why);
}

bool DeviceOptions::setNumber(std::string_view name, double value, std::string* why, bool exact) {
  SANE_Int i = find(name);
  const SANE_Option_Descriptor* d = nullptr;
  if (!settable(i, d, name, why)) return false;
  if (!isNumber(*d) || wordCount(*d) == 0) {
    if (why) *why = "the option \"" + std::string(name) + "\" takes no number";
    return false;
  }
  // The small tolerance absorbs rounding in the conversions. With a word list of 1, 8 and 16, an
  // exact 10 is refused because its nearest value, 8, differs by 2; without `exact` the 8 would be
  // set.
  if (exact && std::fabs(nearestAllowed(*d, value) - value) > 1e-9) {
    if (why)
      *why = "the device does not offer " + std::to_string(std::llround(value)) + " for \"" +
             std::string(name) + "\"";
    return false;
  }
  // Every element of an array option gets the value.
  const SANE_Option_Descriptor copy = *d;
  std::vector<SANE_Word> words(wordCount(copy), toWord(copy, nearestAllowed(copy, value)));
  return control(i, words.data(), why);
}

// The option's type decides how the value is read, not the value's own type. A value that does not
// fit leaves the switch by a break and ends in the common refusal at the bottom.
bool DeviceOptions::setValue(std::string_view name, const fb::plist::Value& value,
                             std::string* why) {
  SANE_Int i = find(name);
  const SANE_Option_Descriptor* d = nullptr;
  if (!settable(i, d, name, why)) return false;
  const auto& v = value.storage();
  switch (d->type) {
    case SANE_TYPE_BOOL: {
      std::optional<bool> b;
      if (auto p = std::get_if<bool>(&v)) b = *p;
      // Any integer but 0 means true. Texts count only as true, yes, false or no, in any letter
      // case; another text leaves b empty and is refused.
      if (auto p = std::get_if<std::int64_t>(&v)) b = *p != 0;
      if (auto p = std::get_if<std::string>(&v)) {
        if (strcasecmp(p->c_str(), "true") == 0 || strcasecmp(p->c_str(), "yes") == 0) b = true;
        if (strcasecmp(p->c_str(), "false") == 0 || strcasecmp(p->c_str(), "no") == 0) b = false;
      }
      if (!b) break;
      SANE_Word word = *b ? SANE_TRUE : SANE_FALSE;
      return control(i, &word, why);
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
      std::optional<double> n;
      if (auto p = std::get_if<std::int64_t>(&v)) n = static_cast<double>(*p);
      if (auto p = std::get_if<double>(&v)) n = *p;
      if (auto p = std::get_if<std::string>(&v)) n = wholeNumber(*p);
      // Infinity and NaN are stopped here, since they cannot be rounded to a word.
      if (!n || !std::isfinite(*n)) break;
      // Not exact, so a number between two allowed values is moved to the nearest one.
      return setNumber(name, *n, why);
    }
    case SANE_TYPE_STRING:
      if (auto p = std::get_if<std::string>(&v)) return setText(name, *p, why);
      break;
    case SANE_TYPE_BUTTON:
      // A button carries no value, so pressing it passes null. Only true presses; false is refused
      // like an unsuitable value.
      if (auto p = std::get_if<bool>(&v); p && *p) return control(i, nullptr, why);
      break;
    default:
      break;
  }
  if (why) *why = "the value does not suit the option \"" + std::string(name) + "\"";
  return false;
}

// Goes from millimetres to the device's unit: at 300 dpi a pixel is 25.4 / 300 mm, so 210 mm
// becomes about 2480.3 pixels, which an integer option takes as 2480.
bool DeviceOptions::setAxis(std::string_view name, double mm, double mmPerUnit, std::string* why) {
  return setNumber(name, mm / mmPerUnit, why);
}

// Each axis is worked out in millimetres and turned back into device units only when it is set.
// The end option supplies the unit for both options of its axis. When the second axis fails, the
// first keeps its new values.
bool DeviceOptions::setArea(std::optional<Millimetres> size, std::string* why) {
  struct Axis {
    const char* start;
    const char* end;
    std::optional<double> length;
  } axes[] = {{SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_BR_X,
               size ? std::optional<double>(size->width) : std::nullopt},
              {SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_Y,
               size ? std::optional<double>(size->height) : std::nullopt}};
  for (const Axis& axis : axes) {
    const SANE_Option_Descriptor* end = descriptor(axis.end);
    if (!end || !isNumber(*end) || end->constraint_type != SANE_CONSTRAINT_RANGE ||
        !end->constraint.range) {
      if (why) *why = std::string("the device has no scan area option \"") + axis.end + "\"";
      return false;
    }
    // Areas in pixels are converted at the current resolution.
    double mmPerUnit = 1.0;
    if (end->unit == SANE_UNIT_PIXEL) {
      double dpi = xResolution();
      // A device that does not state its resolution is taken to be at 300 dpi, which also avoids a
      // division by zero.
      if (dpi <= 0) dpi = 300;
      mmPerUnit = 25.4 / dpi;
    } else if (end->unit != SANE_UNIT_MM) {
      if (why) *why = "the device's scan area is in a unit the bridge does not know";
      return false;
    }
    AxisRange range{fromWord(*end, end->constraint.range->min) * mmPerUnit,
                    fromWord(*end, end->constraint.range->max) * mmPerUnit};
    // The start option's own minimum, when it has a range, says where the area can begin; the end
    // option's minimum serves only as the fallback.
    if (const SANE_Option_Descriptor* start = descriptor(axis.start);
        start && isNumber(*start) && start->constraint_type == SANE_CONSTRAINT_RANGE &&
        start->constraint.range)
      range.min = fromWord(*start, start->constraint.range->min) * mmPerUnit;
    // The span is computed before either option is set, because setting the start may change the
    // end's descriptor.
    AxisSpan span = spanFor(range, axis.length);
    std::string ignored;
    setAxis(axis.start, span.start, mmPerUnit, &ignored);  // a device may fix its origin
    if (!setAxis(axis.end, span.end, mmPerUnit, why)) return false;
  }
  return true;
}

SourceKind DeviceOptions::currentSourceKind() {
  auto source = text(SANE_NAME_SCAN_SOURCE);
  return source ? sourceKind(*source) : SourceKind::Flatbed;
}

double DeviceOptions::xResolution() {
  // The separate x resolution takes precedence; number() gives nothing for a missing or inactive
  // option, and the common resolution is then used.
  if (auto x = number(SANE_NAME_SCAN_X_RESOLUTION)) return *x;
  return number(SANE_NAME_SCAN_RESOLUTION).value_or(0);
}

double DeviceOptions::yResolution() {
  if (auto y = number(SANE_NAME_SCAN_Y_RESOLUTION)) return *y;
  // A device with one resolution for both directions gets the same answer here as from
  // xResolution().
  return xResolution();
}

// Each setting is tried on its own, so a refused one does not stop those after it. The source and
// mode go first because they can change which values the later options allow.
void applySettings(DeviceOptions& options, const BridgeSettings& s) {
  auto note = [](const char* what, const std::string& why) {
    fb::consolef("Zelvora SANE Bridge: %s left as the device has it: %s", what, why.c_str());
  };
  std::string why;
  if (!s.source.empty() && !options.setText(SANE_NAME_SCAN_SOURCE, s.source, &why))
    note("the source", why);
  if (!s.mode.empty() && !options.setText(SANE_NAME_SCAN_MODE, s.mode, &why)) note("the mode", why);
  // A depth is taken as it is or not at all: the nearest one would be another kind of page.
  if (s.depth && !options.setNumber(SANE_NAME_BIT_DEPTH, static_cast<double>(*s.depth), &why, true))
    note("the depth", why);
  if (s.resolution) {
    // Devices with separate resolutions across and down get the same value on both.
    bool done = options.setNumber(SANE_NAME_SCAN_RESOLUTION, *s.resolution, &why);
    std::string whyXY;
    if (options.setNumber(SANE_NAME_SCAN_X_RESOLUTION, *s.resolution, &whyXY)) {
      options.setNumber(SANE_NAME_SCAN_Y_RESOLUTION, *s.resolution, &whyXY);
      done = true;
    }
    if (!done) note("the resolution", why);
  }
  // Coming after the named settings, an entry here can override them: a "resolution" entry
  // replaces the value set from "Resolution".
  for (const auto& [name, value] : s.deviceOptions)
    if (!options.setValue(name, value, &why)) note(("option \"" + name + "\"").c_str(), why);
  if (s.paperSize && !options.setArea(paperMillimetres(*s.paperSize), &why))
    note("the paper size", why);
}

}  // namespace fb::sanebridge
