#pragma once
// The layout of one page-list row: the thumbnail box, the (empty) title box and the caption
// box, in the row's flipped coordinates (y grows downwards), and the caption's colour. Pure
// functions of the row frame and the page's pixel size.

#include <cstdint>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace cellgeometry {

using fb::graphics::Rect;
using fb::graphics::Size;

inline constexpr float kThumbnailLongSide = 123;  // portrait height, scale of short sides
inline constexpr float kLandscapeWidth = 128;     // width when height <= width
inline constexpr float kPortraitTopMargin = 25;
inline constexpr float kLandscapeLeftMargin = 45;
inline constexpr float kCentringMargin = 5;
inline constexpr double kTitleOffsetX = 138;
inline constexpr double kTitleOffsetY = 5;
inline constexpr double kCaptionOffset = 5 + 128;     // below the title box
inline constexpr double kCaptionOffsetLow = 5 + 146;  // when the thumbnail reaches the caption
inline constexpr int kCaptionCentringChars = 20;
inline constexpr double kCaptionPointsPerChar = 3;

// imageRectForBounds: the thumbnail box for a page of `pixelsWide` × `pixelsHigh`, compared and
// scaled in single precision. Portrait (high > wide): 123 high, centred across the row, 25 from
// the top; landscape or square: 128 wide, 45 from the left, centred down the row.
Rect imageRect(const Rect& frame, double pixelsWide, double pixelsHigh);

// titleRectForBounds: origin 138 right and 5 down; the title's size, its width limited to the
// room left in the row (never below 0).
Rect titleRect(const Rect& frame, Size titleSize);

// subtitleRectForBounds:forTitleBounds:imageBounds: for a caption of `captionLength`
// characters (none: an empty box at the origin). x = title.x / 3 + 3 · (20 − n); top 133
// below the title box, or 151 when the thumbnail's bottom edge is at or below that line; the
// row's size, its width cut at the row's right edge.
Rect subtitleRect(const Rect& frame, const Rect& title, const Rect& image,
                  std::optional<std::int64_t> captionLength);

// The caption's colour: light grey on the selected row, grey otherwise.
fb::graphics::Color captionColor(bool highlighted);

// The number of characters of a UTF-8 text as the platform's text counts them (UTF-16 units:
// a character beyond the basic plane counts twice). Malformed bytes count one each.
std::int64_t characterCount(const char* text, std::size_t length);

}  // namespace cellgeometry
