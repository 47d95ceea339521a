/*
 * Reads a handful of Exif tags from a file in memory through Exiv2. The set-up runs first on every
 * read, so callers need not arrange it, and a tag that is absent or unusable leaves its field
 * empty.
 */
#include "platform/image/ExifSupport.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace fb::image::detail {
namespace {

std::optional<double> positive(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end() || it->count() == 0) return std::nullopt;
  double v = it->toFloat(0);
  // Written as !(v > 0) so that NaN is refused along with zero and negative values.
  if (!(v > 0) || v > 1e7) return std::nullopt;
  return v;
}

std::string text(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end()) return {};
  std::string s = it->toString();
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

}  // namespace

void setUpExiv2() {
  static std::once_flag once;
  // Threads arriving together wait here until the first has finished, so none uses the library
  // half set up.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

ExifSummary readExifSummary(const std::uint8_t* data, std::size_t size) {
  setUpExiv2();
  ExifSummary out;
  try {
    auto image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
    if (!image.get()) return out;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    if (exif.empty()) return out;
    out.make = text(exif, "Exif.Image.Make");
    out.model = text(exif, "Exif.Image.Model");
    auto o = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (o != exif.end() && o->count() > 0) out.orientation = static_cast<int>(o->toLong(0));
    double perInch = 1;
    auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    // A missing unit counts as 2, inches, the TIFF default.
    long u = unit != exif.end() && unit->count() > 0 ? unit->toLong(0) : 2;
    // Unit 3 is centimetres: 100 dots per centimetre become 254 per inch.
    if (u == 3) perInch = 2.54;
    if (u == 2 || u == 3) {  // 1 means no absolute unit
      if (auto x = positive(exif, "Exif.Image.XResolution")) out.dpiX = *x * perInch;
      if (auto y = positive(exif, "Exif.Image.YResolution")) out.dpiY = *y * perInch;
    }
  } catch (const Exiv2::AnyError&) {
    // Returns a fresh summary, dropping fields already filled before the exception.
    return ExifSummary{};
  } catch (const std::exception&) {
    return ExifSummary{};
  }
  return out;
}

}  // namespace fb::image::detail
