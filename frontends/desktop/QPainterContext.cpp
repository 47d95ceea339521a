/*
 * Draws rectangles, bitmaps and text on a QPainter for the platform's graphics context interface.
 * The matrix and the interpolation quality form one state record, which the save and restore calls
 * copy to and from a stack; the painter's own state is not saved. Each drawing call sets or resets
 * the painter's transform itself and leaves it that way, so code that shares the painter must set
 * its own.
 */
#include "frontends/desktop/QPainterContext.h"

#include <cmath>

#include "frontends/desktop/BitmapImage.h"
#include "platform/image/Bitmap.h"

namespace fbdesk {

using fb::graphics::AffineTransform;
using fb::graphics::Rect;

QTransform toQTransform(const AffineTransform& t) {
  return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

// For an unflipped view of height 100, y = 0 maps to 100 and y = 100 maps to 0.
QTransform viewBaseTransform(bool flipped, double height) {
  return flipped ? QTransform() : QTransform(1, 0, 0, -1, 0, height);
}

// A bitmap 100 rows high in an unflipped rectangle from y = 10 to y = 60 gets sy = 0.5: row 0
// lands at 60 and row 100 at 10. An empty bitmap gives the identity, which avoids a division by
// zero.
QTransform imageToUserTransform(double w, double h, const Rect& r, bool flipped) {
  if (w <= 0 || h <= 0) return QTransform();
  const double sx = r.width() / w;
  const double sy = r.height() / h;
  // Image rows grow downwards; row 0 goes to the rectangle's top.
  return flipped ? QTransform(sx, 0, 0, sy, r.minX(), r.minY())
                 : QTransform(sx, 0, 0, -sy, r.minX(), r.maxY());
}

namespace {

QColor toQColor(const fb::graphics::Color& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                          static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// Whether the transform draws the image at one image pixel per device pixel, unturned.
bool isOneToOne(const QTransform& t) {
  return std::abs(t.m11() - 1) < 1e-9 && std::abs(t.m22() - 1) < 1e-9 && t.m12() == 0 &&
         t.m21() == 0;
}

}  // namespace

QPainterContext::QPainterContext(QPainter& painter, const QTransform& base, ScaledImageCache* cache)
    : painter_(painter), base_(base), cache_(cache) {}

QTransform QPainterContext::deviceTransform() const {
  // Qt applies the left factor first: the CTM, then the view's base mapping.
  return toQTransform(state_.ctm) * base_;
}

void QPainterContext::fillRect(const Rect& rect, const fb::graphics::Color& color) {
  painter_.setTransform(deviceTransform());
  painter_.fillRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()), toQColor(color));
}

void QPainterContext::saveGState() {
  stack_.push_back(state_);
}

void QPainterContext::restoreGState() {
  // A restore without a matching save leaves the state as it is.
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
}

void QPainterContext::concatCTM(const AffineTransform& t) {
  state_.ctm = fb::graphics::concat(t, state_.ctm);
}

void QPainterContext::drawImage(const fb::image::Bitmap& bitmap, const Rect& rect, bool flipped) {
  const double w = static_cast<double>(bitmap.pixelsWide());
  const double h = static_cast<double>(bitmap.pixelsHigh());
  if (w <= 0 || h <= 0 || rect.isEmpty()) return;
  const QTransform imageToDevice = imageToUserTransform(w, h, rect, flipped) * deviceTransform();
  const bool smooth = state_.quality != fb::graphics::InterpolationQuality::None;

  // Images drawn one to one or without interpolation gain nothing from a smooth copy. A null copy
  // falls through to direct drawing below.
  if (cache_ && smooth && keepsAxes(imageToDevice) && !isOneToOne(imageToDevice)) {
    QRect target;
    QImage scaled = cache_->transformed(bitmap, imageToDevice, &target);
    if (!scaled.isNull()) {
      // The copy is already in device pixels; a transform left on the painter would scale it a
      // second time.
      painter_.resetTransform();
      painter_.drawImage(target.topLeft(), scaled);
      return;
    }
  }
  QImage image = imageViewOf(bitmap);
  if (image.isNull()) {
    // A layout Qt cannot show: the box stays visible.
    painter_.setTransform(deviceTransform());
    painter_.fillRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()), Qt::gray);
    return;
  }
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  painter_.setTransform(imageToDevice);
  painter_.drawImage(QPointF(0, 0), image);
}

void QPainterContext::drawText(const std::string& text, const Rect& rect,
                               const fb::graphics::TextStyle& style) {
  // mapRect returns an upright bounding rectangle even where the transform flips y, so the text
  // stays readable. The scale changes the box but not the font size.
  const QRectF device =
      deviceTransform().mapRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()));
  painter_.resetTransform();
  painter_.setPen(toQColor(style.foreground));
  painter_.drawText(device, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    QString::fromStdString(text));
}

}  // namespace fbdesk
