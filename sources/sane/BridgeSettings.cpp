#include "sources/sane/BridgeSettings.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>

#include "platform/foundation/Console.h"
#include "sources/common/SettingsFile.h"

namespace fb::sanebridge {

namespace {

using fb::plist::Dictionary;
using fb::plist::Value;

std::string describe(const Value& v) {
  const auto& s = v.storage();
  if (auto p = std::get_if<std::int64_t>(&s)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&s)) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << *p;
    return out.str();
  }
  if (auto p = std::get_if<bool>(&s)) return *p ? "true" : "false";
  if (auto p = std::get_if<std::string>(&s)) return "\"" + p->substr(0, 64) + "\"";
  return "a value of another type";
}

void refuse(const std::string& key, const Value& v, const std::string& why) {
  fb::consolef("Zelvora SANE Bridge: setting \"%s\" = %s refused (%s)", key.c_str(),
               describe(v).c_str(), why.c_str());
}

// A text counts as a number when it starts with one; "abc" is refused rather than read as 0.
std::optional<std::int64_t> lenientInteger(const Value& v) {
  if (auto p = std::get_if<std::string>(&v.storage())) {
    const char* begin = p->c_str();
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (auto p = std::get_if<double>(&v.storage()))
    if (!std::isfinite(*p) || std::fabs(*p) > 9.0e18) return std::nullopt;
  return v.integer();
}

std::optional<double> lenientReal(const Value& v) {
  if (auto p = std::get_if<std::string>(&v.storage())) {
    std::istringstream in(*p);
    in.imbue(std::locale::classic());
    double d = 0;
    in >> d;
    if (in.fail()) return std::nullopt;
    return d;
  }
  if (std::holds_alternative<bool>(v.storage())) return std::nullopt;
  return v.real();
}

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
                                        std::int64_t min, std::int64_t max) {
  const Value* v = fb::plist::find(d, key);
  if (!v) return std::nullopt;
  auto n = lenientInteger(*v);
  if (!n) {
    refuse(key, *v, "not a number");
    return std::nullopt;
  }
  if (*n < min || *n > max) {
    refuse(key, *v, "allowed " + std::to_string(min) + " to " + std::to_string(max));
    return std::nullopt;
  }
  return n;
}

std::optional<std::string> readText(const Dictionary& d, const std::string& key) {
  const Value* v = fb::plist::find(d, key);
  if (!v) return std::nullopt;
  if (const std::string* s = v->string()) return *s;
  refuse(key, *v, "not a text");
  return std::nullopt;
}

}  // namespace

BridgeSettings settingsFromDefaults(const Dictionary& d) {
  BridgeSettings s;
  if (auto t = readText(d, "Device")) s.device = *t;
  if (auto t = readText(d, "Source")) s.source = *t;
  if (auto t = readText(d, "Mode")) s.mode = *t;
  s.depth = readInteger(d, "Depth", 1, 64);
  if (const Value* v = fb::plist::find(d, "Resolution")) {
    auto r = lenientReal(*v);
    if (!r)
      refuse("Resolution", *v, "not a number");
    else if (!std::isfinite(*r) || *r < 1.0 || *r > 25000.0)
      refuse("Resolution", *v, "allowed 1 to 25000 dots per inch");
    else
      s.resolution = *r;
  }
  if (auto t = readText(d, "PaperSize")) {
    s.paperSize = paperSizeNamed(*t);
    if (!s.paperSize) refuse("PaperSize", Value(*t), "\"A4\", \"Letter\", \"Legal\" or \"Max\"");
  }
  // The program may store any language index; outside the catalogue means English.
  if (const Value* v = fb::plist::find(d, "Language")) {
    if (auto n = lenientInteger(*v))
      s.language = *n;
    else
      refuse("Language", *v, "not a number");
  }
  if (const Value* v = fb::plist::find(d, "DeviceOptions")) {
    if (const Dictionary* options = v->dictionary())
      s.deviceOptions = *options;
    else
      refuse("DeviceOptions", *v, "not a dictionary");
  }
  if (auto n = readInteger(d, "PageLimit", 0, 65534)) s.pageLimit = *n;
  if (auto n = readInteger(d, "ReadTimeout", 1, 3600)) s.readTimeoutSeconds = *n;
  if (const Value* v = fb::plist::find(d, "SetupLanguage")) {
    if (auto n = lenientInteger(*v))
      s.setupLanguage = *n;
    else
      refuse("SetupLanguage", *v, "not a number");
  }
  if (const Value* v = fb::plist::find(d, "SetupAnnouncesTransfer")) {
    if (auto b = lenientBool(*v))
      s.setupAnnouncesTransfer = *b;
    else
      refuse("SetupAnnouncesTransfer", *v, "not a boolean");
  }
  if (const Value* v = fb::plist::find(d, "SetupCloseMessage")) {
    const std::string* text = v->string();
    if (text && *text == "ok")
      s.setupCloseMessage = SetupClose::Ok;
    else if (text && *text == "req")
      s.setupCloseMessage = SetupClose::Request;
    else
      refuse("SetupCloseMessage", *v, "\"ok\" or \"req\"");
  }
  return s;
}

BridgeSettings loadBridgeSettings(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return BridgeSettings{};
  auto root = fb::plist::readDictionaryFile(path);
  if (!root) {
    fb::consolef(
        "Zelvora SANE Bridge: settings file %s is unreadable; the device's own settings "
        "are used",
        path.c_str());
    return BridgeSettings{};
  }
  const Dictionary* defaults = fb::plist::dictionaryFor(*root, "Default");
  if (!defaults) {
    fb::consolef(
        "Zelvora SANE Bridge: settings file %s has no \"Default\"; the device's own "
        "settings are used",
        path.c_str());
    return BridgeSettings{};
  }
  return settingsFromDefaults(*defaults);
}

bool updateDefaults(const std::string& path, const Dictionary& changes) {
  return fb::sourcekit::updateDefaults(path, changes, "Zelvora SANE Bridge");
}

}  // namespace fb::sanebridge
