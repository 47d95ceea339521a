/*
 * Converts loosely typed property-list values in two layers. The lenient functions convert a
 * single value and give nothing when it cannot be read; the read functions find a key, convert its
 * value and pass a refusal on with its reason. Booleans fall back on the integer rules, so both
 * accept the same numeric texts. No state is kept between calls.
 */
#include "sources/common/LenientSettings.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace fb::sourcekit {

using fb::plist::Dictionary;
using fb::plist::Value;

std::string describeValue(const Value& v) {
  const auto& s = v.storage();
  if (auto p = std::get_if<std::int64_t>(&s)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&s)) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << *p;
    return out.str();
  }
  if (auto p = std::get_if<bool>(&s)) return *p ? "true" : "false";
  if (auto p = std::get_if<std::string>(&s)) {
    // Built by appending: GCC 12 misreports the concatenation of a substring (-Wrestrict).
    std::string quoted = "\"";
    quoted.append(*p, 0, 64);
    quoted += '"';
    return quoted;
  }
  return "a value of another type";
}

std::optional<std::int64_t> lenientInteger(const Value& v) {
  if (auto p = std::get_if<std::string>(&v.storage())) {
    const char* begin = p->c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an ERANGE left by an earlier call would refuse a good
    // number. With no digits to read, end stays at begin.
    errno = 0;
    long long n = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (auto p = std::get_if<double>(&v.storage())) {
    // The limit lies below the 64-bit maximum of about 9.22e18, so an accepted real fits once its
    // fraction is cut; infinities and NaN are refused too.
    if (!std::isfinite(*p) || std::fabs(*p) > 9.0e18) return std::nullopt;
  }
  return v.integer();
}

std::optional<double> lenientReal(const Value& v) {
  if (auto p = std::get_if<std::string>(&v.storage())) {
    std::istringstream in(*p);
    in.imbue(std::locale::classic());
    double d = 0;
    in >> d;
    // Only a missing or unreadable leading number fails; what follows it is ignored, so "2.5 mm"
    // gives 2.5.
    if (in.fail()) return std::nullopt;
    return d;
  }
  return v.real();
}

// Words are tried before numbers. Any other text goes through lenientInteger, so "2" is true,
// while "0.5" is read as 0 and is false.
std::optional<bool> lenientBool(const Value& v) {
  if (auto p = std::get_if<bool>(&v.storage())) return *p;
  if (auto p = std::get_if<std::string>(&v.storage())) {
    for (const char* yes : {"true", "yes"})
      if (strcasecmp(p->c_str(), yes) == 0) return true;
    for (const char* no : {"false", "no"})
      if (strcasecmp(p->c_str(), no) == 0) return false;
  }
  auto n = lenientInteger(v);
  if (!n) return std::nullopt;
  return *n != 0;
}

std::optional<std::int64_t> readInteger(const Dictionary& d, const std::string& key,
                                        std::int64_t min, std::int64_t max, const Refusal& refuse) {
  const Value* v = fb::plist::find(d, key);
  if (!v) return std::nullopt;
  auto n = lenientInteger(*v);
  if (!n) {
    refuse(key, *v, "not a number");
    return std::nullopt;
  }
  // Both bounds are allowed values, and one outside them is refused, not moved to the nearest
  // bound.
  if (*n < min || *n > max) {
    refuse(key, *v, "allowed " + std::to_string(min) + " to " + std::to_string(max));
    return std::nullopt;
  }
  return n;
}

std::optional<std::int64_t> readAnyInteger(const Dictionary& d, const std::string& key,
                                           const Refusal& refuse) {
  // With the full 64-bit range the bounds check cannot fail, so only a value that is no number is
  // refused.
  return readInteger(d, key, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), refuse);
}

std::optional<bool> readBool(const Dictionary& d, const std::string& key, const Refusal& refuse) {
  const Value* v = fb::plist::find(d, key);
  if (!v) return std::nullopt;
  auto b = lenientBool(*v);
  if (!b) refuse(key, *v, "not a boolean");
  return b;
}

std::optional<std::string> readText(const Dictionary& d, const std::string& key,
                                    const Refusal& refuse) {
  const Value* v = fb::plist::find(d, key);
  if (!v) return std::nullopt;
  if (const std::string* s = v->string()) return *s;
  refuse(key, *v, "not a text");
  return std::nullopt;
}

}  // namespace fb::sourcekit
