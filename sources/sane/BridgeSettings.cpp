/*
 * Turns the "Default" dictionary of a settings file into a BridgeSettings and writes changed keys
 * back. Loading fetches the dictionary through the shared settings-file helper and hands it to
 * settingsFromDefaults, which starts from a default-constructed record and replaces a field only
 * when its key yields an acceptable value. Keys are judged one by one, so a refused value does not
 * disturb the others. No device is asked here: whether it offers a source or mode shows only when
 * the settings are applied.
 */
#include "sources/sane/BridgeSettings.h"

#include <cmath>
#include <variant>

#include "platform/foundation/Console.h"
#include "sources/common/LenientSettings.h"
#include "sources/common/SettingsFile.h"
#include "sources/common/SetupScript.h"

namespace fb::sanebridge {

namespace {

using fb::plist::Dictionary;
using fb::plist::Value;

void refuse(const std::string& key, const Value& v, const std::string& why) {
  fb::consolef("Zelvora SANE Bridge: setting \"%s\" = %s refused (%s)", key.c_str(),
               fb::sourcekit::describeValue(v).c_str(), why.c_str());
}

// The shared lenient real, but the bridge takes no boolean for a number of dots per inch.
std::optional<double> lenientReal(const Value& v) {
  if (std::holds_alternative<bool>(v.storage())) return std::nullopt;
  return fb::sourcekit::lenientReal(v);
}

// The shared lenient readers, refusing in the bridge's words.
std::optional<std::int64_t> readInteger(const Dictionary& d, const std::string& key,
                                        std::int64_t min, std::int64_t max) {
  return fb::sourcekit::readInteger(d, key, min, max, refuse);
}

std::optional<std::string> readText(const Dictionary& d, const std::string& key) {
  return fb::sourcekit::readText(d, key, refuse);
}

}  // namespace

BridgeSettings settingsFromDefaults(const Dictionary& d) {
  BridgeSettings s;
  if (auto t = readText(d, "Device")) s.device = *t;
  if (auto t = readText(d, "Source")) s.source = *t;
  if (auto t = readText(d, "Mode")) s.mode = *t;
  // Assigned without a test because the field is itself optional: a missing or refused depth stays
  // empty, and applySettings then does not touch the device's depth.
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
    // An unknown name leaves paperSize empty, so the scan area is not changed at all.
    if (!s.paperSize) refuse("PaperSize", Value(*t), "\"A4\", \"Letter\", \"Legal\" or \"Max\"");
  }
  // The program may store any language index; outside the catalogue means English.
  if (auto n = fb::sourcekit::readAnyInteger(d, "Language", refuse)) s.language = *n;
  if (const Value* v = fb::plist::find(d, "DeviceOptions")) {
    if (const Dictionary* options = v->dictionary())
      s.deviceOptions = *options;
    else
      refuse("DeviceOptions", *v, "not a dictionary");
  }
  if (auto n = readInteger(d, "PageLimit", 0, 65534)) s.pageLimit = *n;
  // A refused value leaves the field's initial one: 0 seconds is below the minimum, so the timeout
  // stays at 120.
  if (auto n = readInteger(d, "ReadTimeout", 1, 3600)) s.readTimeoutSeconds = *n;
  fb::sourcekit::readSetupScript(d, refuse, s.setupLanguage, s.setupAnnouncesTransfer,
                                 s.setupCloseMessage);
  return s;
}

BridgeSettings loadBridgeSettings(const std::string& path) {
  auto defaults = fb::sourcekit::readDefaults(path, "Zelvora SANE Bridge",
                                              "the device's own settings are used");
  return defaults ? settingsFromDefaults(*defaults) : BridgeSettings{};
}

bool updateDefaults(const std::string& path, const Dictionary& changes) {
  return fb::sourcekit::updateDefaults(path, changes, "Zelvora SANE Bridge");
}

}  // namespace fb::sanebridge
