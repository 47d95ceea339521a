#pragma once
// What the feeder's setup dialog shows and edits, apart from the widgets: the form filled from
// the settings, and the keys the form writes back into the settings file's "Default"
// dictionary. The paper size is not a setting of its own: it is read back from the page size in
// pixels, and A4 and Letter are written as their pixel sizes at the chosen resolution.

#include <cstdint>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "sources/virtual/FeederSettings.h"

namespace fb::virtualfeeder {

enum class Paper { A4 = 0, Letter = 1, Custom = 2 };

struct SetupForm {
  double resolution = 300;
  PixelType pixelType = PixelType::Rgb;
  Paper paper = Paper::A4;
  // The page in pixels; used as it stands only for a custom paper size.
  std::int64_t width = 2480;
  std::int64_t height = 3508;
  std::int64_t pageCount = 3;
  bool useImageFolder = false;
  std::string imageFolder;
  std::int64_t language = 0;
  friend bool operator==(const SetupForm&, const SetupForm&) = default;
};

// Letter (8.5 × 11 inches) in pixels at the given resolution, each side rounded.
std::int64_t letterWidth(double dpi);
std::int64_t letterLength(double dpi);

// The paper whose pixel size at `dpi` (horizontal for the width, vertical for the length) is
// exactly the page; Custom for any other page.
Paper paperFor(std::int64_t width, std::int64_t length, double xDpi, double yDpi);

// The form for settings as the source read them. The resolution shown is the horizontal one.
SetupForm formFromSettings(const FeederSettings& settings);

// The page size in pixels the form stands for.
std::int64_t formWidth(const SetupForm& form);
std::int64_t formHeight(const SetupForm& form);

// The keys the form sets: XResolution and YResolution (both the form's resolution), PixelType,
// ImageWidth and ImageLength, PageCount, ImageFolder (empty for generated pages) and Language.
fb::plist::Dictionary changesFromForm(const SetupForm& form);

}  // namespace fb::virtualfeeder
