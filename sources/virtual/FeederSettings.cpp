/*
 * Turns a loosely typed dictionary into a FeederSettings value that is within its limits. Loading
 * starts from the struct's defaults, and a key replaces its field when a reader returns a value. A
 * reader returns nothing both for a missing key and for a refused one, and a refusal goes through
 * the one refuse function. The order of reading matters for the page size, which depends on the
 * resolutions read before it.
 */
#include "sources/virtual/FeederSettings.h"

#include <cmath>

#include "platform/foundation/Console.h"
#include "sources/common/LenientSettings.h"
#include "sources/common/SettingsFile.h"
#include "sources/common/SetupScript.h"

namespace fb::virtualfeeder {

namespace {

using fb::plist::Dictionary;
using fb::plist::Value;

using fb::sourcekit::lenientReal;

void refuse(const std::string& key, const Value& v, const std::string& why) {
  fb::consolef("Zelvora Virtual Feeder: setting \"%s\" = %s refused (%s); using the default",
               key.c_str(), fb::sourcekit::describeValue(v).c_str(), why.c_str());
}

// The shared lenient readers, refusing in the feeder's words.
std::optional<std::int64_t> readInteger(const Dictionary& d, const std::string& key,
                                        std::int64_t min, std::int64_t max) {
  return fb::sourcekit::readInteger(d, key, min, max, refuse);
}

std::optional<bool> readBool(const Dictionary& d, const std::string& key) {
  return fb::sourcekit::readBool(d, key, refuse);
}

std::optional<double> readResolution(const Dictionary& d, const std::string& key) {
  const Value* v = fb::plist::find(d, key);
  if (!v) return std::nullopt;
  auto r = lenientReal(*v);
  if (!r) {
    refuse(key, *v, "not a number");
    return std::nullopt;
  }
  // NaN compares false with both limits, so without the isfinite test it would pass as a
  // resolution and reach llround in a4Width.
  if (!std::isfinite(*r) || *r < 1.0 || *r > kMaxResolution) {
    refuse(key, *v, "allowed 1 to 25000 dots per inch");
    return std::nullopt;
  }
  return r;
}

}  // namespace

// At 300 dpi the sides are 2480.31 and 3507.87, giving 2480 by 3508, the same numbers as the
// struct's defaults.
std::int64_t a4Width(double dpi) {
  return std::llround(8.2677 * dpi);
}
std::int64_t a4Length(double dpi) {
  return std::llround(11.6929 * dpi);
}

FeederSettings settingsFromDefaults(const Dictionary& d) {
  FeederSettings s;
  // The field is left alone when nothing is read, so whatever it holds before the call acts as the
  // default.
  auto setInt = [&](const char* key, std::int64_t& field, std::int64_t min, std::int64_t max) {
    if (auto n = readInteger(d, key, min, max)) field = *n;
  };
  auto setBool = [&](const char* key, bool& field) {
    if (auto b = readBool(d, key)) field = *b;
  };

  // The program may store any language index; out of range means English when texts are picked.
  if (auto n = fb::sourcekit::readAnyInteger(d, "Language", refuse)) s.language = *n;
  setInt("PageCount", s.pageCount, 0, kMaxPageCount);
  // setInt writes to a 64-bit integer, so the enum takes a detour through one; the range 0 to 2
  // bounds what is cast back.
  std::int64_t pixelType = static_cast<int>(s.pixelType);
  setInt("PixelType", pixelType, 0, 2);
  s.pixelType = static_cast<PixelType>(pixelType);
  if (auto r = readResolution(d, "XResolution")) s.xResolution = *r;
  if (auto r = readResolution(d, "YResolution")) s.yResolution = *r;
  // Must follow the resolutions and precede the two explicit sizes. With XResolution 200 the width
  // becomes 1654, and a refused ImageWidth then leaves 1654 in place, not 2480.
  s.imageWidth = a4Width(s.xResolution);
  s.imageLength = a4Length(s.yResolution);
  setInt("ImageWidth", s.imageWidth, 1, kMaxPageSide);
  setInt("ImageLength", s.imageLength, 1, kMaxPageSide);
  setInt("RowsPerStrip", s.rowsPerStrip, 0, kMaxPageSide);
  setInt("RowPadding", s.rowPadding, 0, kMaxRowPadding);
  if (const Value* v = fb::plist::find(d, "ImageFolder")) {
    if (auto p = v->string())
      s.imageFolder = *p;
    else
      refuse("ImageFolder", *v, "not a text");
  }
  setInt("CancelPage", s.cancelPage, 0, kMaxPageCount);
  setInt("FailPage", s.failPage, 0, kMaxPageCount);
  // imageLength and extraRows can each reach kMaxPageSide, so this limit of 600000 spans their
  // sum.
  setInt("FailAfterRows", s.failAfterRows, 0, kMaxPageSide * 2);
  setInt("StallPage", s.stallPage, 0, kMaxPageCount);
  setBool("ZeroRowStrips", s.zeroRowStrips);
  setInt("ExtraRows", s.extraRows, 0, kMaxPageSide);
  setInt("StripDelayMs", s.stripDelayMs, 0, kMaxStripDelayMs);
  setBool("RefuseOpen", s.refuseOpen);
  setBool("RefuseEnable", s.refuseEnable);
  setBool("RefuseEnableUIOnly", s.refuseEnableUIOnly);
  fb::sourcekit::readSetupScript(d, refuse, s.setupLanguage, s.setupAnnouncesTransfer,
                                 s.setupCloseMessage);
  return s;
}

FeederSettings loadFeederSettings(const std::string& settingsPath) {
  auto defaults =
      fb::sourcekit::readDefaults(settingsPath, "Zelvora Virtual Feeder", "using the defaults");
  return defaults ? settingsFromDefaults(*defaults) : FeederSettings{};
}

}  // namespace fb::virtualfeeder
