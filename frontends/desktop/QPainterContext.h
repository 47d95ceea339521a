#pragma once
// The graphics context of the window's drawing on a QPainter. The view's coordinates reach the
// widget through a base mapping: none for a flipped view (y grows downwards, as in Qt), a flip
// about the view's height for any other. The transformation matrix (CTM) is kept here, in the
// platform's convention, and handed to the painter at every drawing call.
//
// Images whose transformation keeps the axes are drawn from a smoothly scaled copy when a cache
// is given and the page is not drawn at one pixel per pixel; text is never mirrored or turned:
// it is laid out in the device rectangle its box maps to, in the painter's font.

#include <QPainter>
#include <vector>

#include "platform/graphics/GraphicsContext.h"

namespace fbdesk {

class ScaledImageCache;

// The Qt form of a platform transform (same six numbers, same meaning).
QTransform toQTransform(const fb::graphics::AffineTransform& t);
// The base mapping of a view of the given height.
QTransform viewBaseTransform(bool flipped, double height);
// The image-to-user transform that puts the bitmap's first row at the rectangle's top (its
// maximum y unless the space is flipped).
QTransform imageToUserTransform(double pixelsWide, double pixelsHigh,
                                const fb::graphics::Rect& rect, bool flipped);

class QPainterContext final : public fb::graphics::GraphicsContext {
 public:
  QPainterContext(QPainter& painter, const QTransform& base, ScaledImageCache* cache = nullptr);

  void fillRect(const fb::graphics::Rect& rect, const fb::graphics::Color& color) override;
  void saveGState() override;
  void restoreGState() override;
  void concatCTM(const fb::graphics::AffineTransform& transform) override;
  fb::graphics::AffineTransform currentCTM() const override { return state_.ctm; }
  fb::graphics::InterpolationQuality interpolationQuality() const override {
    return state_.quality;
  }
  void setInterpolationQuality(fb::graphics::InterpolationQuality quality) override {
    state_.quality = quality;
  }
  void drawImage(const fb::image::Bitmap& bitmap, const fb::graphics::Rect& rect,
                 bool flipped) override;
  void drawText(const std::string& text, const fb::graphics::Rect& rect,
                const fb::graphics::TextStyle& style) override;

 private:
  QTransform deviceTransform() const;

  struct State {
    fb::graphics::AffineTransform ctm;
    fb::graphics::InterpolationQuality quality = fb::graphics::InterpolationQuality::Default;
  };
  QPainter& painter_;
  QTransform base_;
  ScaledImageCache* cache_;
  State state_;
  std::vector<State> stack_;
};

}  // namespace fbdesk
