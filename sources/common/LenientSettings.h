#pragma once
// Lenient readers for the values of a data source's settings file, as the platform's
// intValue/doubleValue/boolValue read them, but refusing what is no number at all rather than
// taking it as 0:
// - an integer is a whole number, a finite real (cut toward zero, up to about 9e18), a boolean
//   (1/0) or a text that starts with a number after blanks ("12abc" is 12, "abc" refused);
// - a real is any number, a boolean (1/0) or a text that starts with a number, read in the
//   C locale whatever the user's;
// - a boolean is a boolean, "true"/"yes"/"false"/"no" in any case, or else any integer as above
//   (non-zero is true).
// The read* functions look a key up: a missing key gives nothing and says nothing; a value that
// is present but refused, or outside [min, max], goes to the source's own `refuse` (which says
// so in the source's words) and gives nothing, so the caller keeps its default.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace fb::sourcekit {

// How a source tells of a value it refuses: the key, the value, and why ("not a number", ...).
using Refusal = std::function<void(const std::string& key, const fb::plist::Value& value,
                                   const std::string& why)>;

// A value as a short text for console lines: numbers in the C locale, texts quoted and cut to 64
// bytes, "a value of another type" for data, dates, arrays and dictionaries.
std::string describeValue(const fb::plist::Value& value);

std::optional<std::int64_t> lenientInteger(const fb::plist::Value& value);
std::optional<double> lenientReal(const fb::plist::Value& value);
std::optional<bool> lenientBool(const fb::plist::Value& value);

std::optional<std::int64_t> readInteger(const fb::plist::Dictionary& d, const std::string& key,
                                        std::int64_t min, std::int64_t max, const Refusal& refuse);
// Any integer at all, such as a language index that the reader maps itself.
std::optional<std::int64_t> readAnyInteger(const fb::plist::Dictionary& d, const std::string& key,
                                           const Refusal& refuse);
std::optional<bool> readBool(const fb::plist::Dictionary& d, const std::string& key,
                             const Refusal& refuse);
// A text only: any other type is refused as "not a text".
std::optional<std::string> readText(const fb::plist::Dictionary& d, const std::string& key,
                                    const Refusal& refuse);

}  // namespace fb::sourcekit
