#pragma once
// The drawing surface a view's drawRect and a table cell draw on: the calls the window's
// drawing needs and no more. The desktop front end implements it on QPainter; tests use the
// RecordingContext beside it.
//
// Contract:
// - Coordinates are those of the view being drawn, mapped to the device through the current
//   transformation matrix (CTM), which starts as the identity when a view's drawing begins.
// - concatCTM(t) makes the CTM "t followed by the previous CTM": t applies to user coordinates
//   first, as the platform's context does.
// - saveGState()/restoreGState() nest; they save and restore the CTM and the interpolation
//   quality. A restore without a matching save does nothing.
// - drawImage draws the whole bitmap into the rectangle, stretched to fill it; the bitmap's
//   first row lands at the rectangle's top (its maximum y when the view is not flipped, its
//   minimum y when the view is flipped, which the caller states).
// - Nothing here throws or keeps a reference to the image after the call returns.

#include <string>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace fb::image {
class Bitmap;
}  // namespace fb::image

namespace fb::graphics {

enum class InterpolationQuality { Default, None, Low, Medium, High };

// The attributes of styled text; a font is not chosen, so the platform's default applies.
struct TextStyle {
  Color foreground = Color::black();
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;

  virtual void fillRect(const Rect& rect, const Color& color) = 0;

  virtual void saveGState() = 0;
  virtual void restoreGState() = 0;
  virtual void concatCTM(const AffineTransform& transform) = 0;
  virtual AffineTransform currentCTM() const = 0;

  virtual InterpolationQuality interpolationQuality() const = 0;
  virtual void setInterpolationQuality(InterpolationQuality quality) = 0;

  // `flipped`: the rectangle is in a flipped (y grows downwards) coordinate space.
  virtual void drawImage(const fb::image::Bitmap& bitmap, const Rect& rect, bool flipped) = 0;
  virtual void drawText(const std::string& text, const Rect& rect, const TextStyle& style) = 0;
};

}  // namespace fb::graphics
