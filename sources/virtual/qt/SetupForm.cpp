/*
 * Converts between the feeder's settings and the form the dialog edits. Paper size is not stored:
 * formFromSettings() infers it from the page's pixels through paperFor(), and changesFromForm()
 * turns it back into pixels through formWidth() and formHeight().
 */
#include "sources/virtual/qt/SetupForm.h"

#include <cmath>

namespace fb::virtualfeeder {

// Halves round away from zero: at 75 dpi, 637.5 becomes 638.
std::int64_t letterWidth(double dpi) {
  return static_cast<std::int64_t>(std::llround(8.5 * dpi));
}

std::int64_t letterLength(double dpi) {
  return static_cast<std::int64_t>(std::llround(11.0 * dpi));
}

// Both sides must match to the pixel. At 300 dpi, 2550 by 3300 is Letter, while 2551 by 3300 is
// Custom.
Paper paperFor(std::int64_t width, std::int64_t length, double xDpi, double yDpi) {
  if (width == a4Width(xDpi) && length == a4Length(yDpi)) return Paper::A4;
  if (width == letterWidth(xDpi) && length == letterLength(yDpi)) return Paper::Letter;
  return Paper::Custom;
}

SetupForm formFromSettings(const FeederSettings& s) {
  SetupForm f;
  f.resolution = s.xResolution;
  f.pixelType = s.pixelType;
  f.paper = paperFor(s.imageWidth, s.imageLength, s.xResolution, s.yResolution);
  f.width = s.imageWidth;
  f.height = s.imageLength;
  f.pageCount = s.pageCount;
  // An empty path stands for generated pages, so choosing a folder but leaving its path empty
  // reads back as generated.
  f.useImageFolder = !s.imageFolder.empty();
  f.imageFolder = s.imageFolder;
  f.language = s.language;
  return f;
}

std::int64_t formWidth(const SetupForm& f) {
  switch (f.paper) {
    case Paper::A4:
      return a4Width(f.resolution);
    case Paper::Letter:
      return letterWidth(f.resolution);
    case Paper::Custom:
      break;
  }
  return f.width;
}

std::int64_t formHeight(const SetupForm& f) {
  switch (f.paper) {
    case Paper::A4:
      return a4Length(f.resolution);
    case Paper::Letter:
      return letterLength(f.resolution);
    case Paper::Custom:
      break;
  }
  return f.height;
}

fb::plist::Dictionary changesFromForm(const SetupForm& f) {
  using fb::plist::Value;
  // Both resolutions get the one form value, so settings that had 300 by 150 are written as 300 by
  // 300.
  return {
      {"XResolution", Value(f.resolution)},
      {"YResolution", Value(f.resolution)},
      {"PixelType", Value(static_cast<std::int64_t>(f.pixelType))},
      {"ImageWidth", Value(formWidth(f))},
      {"ImageLength", Value(formHeight(f))},
      {"PageCount", Value(f.pageCount)},
      {"ImageFolder", Value(f.useImageFolder ? f.imageFolder : std::string())},
      {"Language", Value(f.language)},
  };
}

}  // namespace fb::virtualfeeder
