/*
 * Works out where the parts of a page-list row go, from the arguments alone and with no state
 * kept. The thumbnail and title boxes come first, because the caption box is placed from both: its
 * left edge and top follow the title, and the thumbnail's bottom edge decides between two heights.
 * The character count is in the unit that the caption's centring reckons with.
 */
#include "ui/CellGeometry.h"

#include <algorithm>
#include <cmath>

namespace cellgeometry {

Rect imageRect(const Rect& frame, double pixelsWide, double pixelsHigh) {
  const auto pw = static_cast<float>(pixelsWide);
  const auto ph = static_cast<float>(pixelsHigh);
  if (ph > pw) {
    // A page of 600 × 800 gives 123 · 0.75 = 92.25 wide; in a row 200 wide at x = 0 the box starts
    // at 5 + (200 − 92.25) / 2 = 58.875.
    const float width = kThumbnailLongSide * (pw / ph);
    const float x = static_cast<float>(std::trunc(frame.width()));
    return Rect(frame.minX() + kCentringMargin + (x - width) / 2, frame.minY() + kPortraitTopMargin,
                width, kThumbnailLongSide);
  }
  // A page of 800 × 600 gives 92.25 high. The height is scaled from 123 while the width is fixed
  // at 128, so the box is slightly wider than the page's own proportions. The width pw is the
  // divisor and must not be 0.
  const float height = kThumbnailLongSide * (ph / pw);
  const float y = static_cast<float>(std::trunc(frame.height()));
  return Rect(frame.minX() + kLandscapeLeftMargin,
              frame.minY() + kCentringMargin + (y - height) / 2, kLandscapeWidth, height);
}

Rect titleRect(const Rect& frame, Size titleSize) {
  const double x = frame.minX() + kTitleOffsetX;
  const double room = std::max(0.0, frame.maxX() - x);
  return Rect(x, frame.minY() + kTitleOffsetY, std::min(titleSize.width, room), titleSize.height);
}

Rect subtitleRect(const Rect& frame, const Rect& title, const Rect& image,
                  std::optional<std::int64_t> captionLength) {
  // No caption differs from an empty one: a length of 0 still gets a box, shifted right by 3 · 20
  // = 60.
  if (!captionLength) return Rect();
  // With the title at x = 138, 12 characters give 46 + 24 = 70 and 26 give 46 − 18 = 28: longer
  // captions start further left.
  const double x =
      title.minX() / 3 +
      kCaptionPointsPerChar * static_cast<double>(kCaptionCentringChars - *captionLength);
  double y = title.minY() + title.height() + kCaptionOffset;
  // With an empty title box at y = 5 the line is 138. A portrait thumbnail at the top margin ends
  // at 25 + 123 = 148, so the caption moves down to 156.
  if (image.minY() + image.height() >= y) y = title.minY() + title.height() + kCaptionOffsetLow;
  Rect box(x, y, frame.width(), frame.height());
  // The box starts with the full row width, so it overhangs by as much as it was shifted: at x =
  // 70 in a row 200 wide, 130 remain.
  const double excess = box.maxX() - frame.maxX();
  if (excess > 0) box.size.width -= excess;
  return box;
}

fb::graphics::Color captionColor(bool highlighted) {
  return highlighted ? fb::graphics::Color::lightGray() : fb::graphics::Color::gray();
}

std::int64_t characterCount(const char* text, std::size_t length) {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < length;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells the sequence length; a stray continuation byte or an invalid lead falls
    // through to 1.
    std::size_t size = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 1;
    if (i + size > length) size = 1;
    // Setting size to 1 also ends this loop. The bytes C3 41 therefore count as two, the broken
    // lead and then the letter, while C3 A9 counts as one.
    for (std::size_t k = 1; k < size; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) size = 1;
    // Four-byte sequences encode characters beyond the basic plane, which take two UTF-16 units.
    count += size == 4 ? 2 : 1;
    i += size;
  }
  return count;
}

}  // namespace cellgeometry
