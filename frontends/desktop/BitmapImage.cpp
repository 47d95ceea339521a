/*
 * Turns page bitmaps into Qt images in two stages: a view that borrows the bitmap's pixels, and
 * from it a turned and scaled copy for one size on the device. The copies are kept in a list
 * ordered by last use, so drawing the same page again at the same size costs only a search. Cached
 * images own their pixels and may outlive the bitmap, while a bare view may not.
 */
#include "frontends/desktop/BitmapImage.h"

#include <cmath>

#include "platform/image/Bitmap.h"

namespace fbdesk {

QImage imageViewOf(const fb::image::Bitmap& b) {
  const auto* data = b.bitmapData();
  if (!data || b.pixelsWide() <= 0 || b.pixelsHigh() <= 0) return {};
  const int w = static_cast<int>(b.pixelsWide());
  const int h = static_cast<int>(b.pixelsHigh());
  const auto bpr = static_cast<qsizetype>(b.bytesPerRow());
  // Line art is handled before the check for 8 bits per sample, which would refuse it.
  if (b.bitsPerPixel() == 1 && b.samplesPerPixel() == 1) {
    QImage image(data, w, h, bpr, QImage::Format_Mono);
    // Line art: a clear bit is black.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
  }
  if (b.bitsPerSample() != 8) return {};
  switch (b.bitsPerPixel()) {
    case 8:
      return QImage(data, w, h, bpr, QImage::Format_Grayscale8);
    case 24:
      return QImage(data, w, h, bpr, QImage::Format_RGB888);
    case 32:
      // With three samples in 32 bits the fourth byte is padding and must not be taken for
      // transparency.
      return QImage(data, w, h, bpr,
                    b.samplesPerPixel() == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    default:
      return {};
  }
}

// Either both off-diagonal terms are zero (scaling, mirroring) or both diagonal ones are (quarter
// turns). The comparison is exact, so even a tiny rotation is refused.
bool keepsAxes(const QTransform& t) {
  if (t.isAffine() == false) return false;
  return (t.m12() == 0 && t.m21() == 0) || (t.m11() == 0 && t.m22() == 0);
}

namespace {
int sign(double v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
}  // namespace

QImage ScaledImageCache::transformed(const fb::image::Bitmap& bitmap,
                                     const QTransform& imageToDevice, QRect* deviceRect) {
  const QRectF bounds = imageToDevice.mapRect(QRectF(0, 0, static_cast<double>(bitmap.pixelsWide()),
                                                     static_cast<double>(bitmap.pixelsHigh())));
  // Position and size are rounded separately, so the size does not change with the position. A
  // page of 2480 by 3508 at scale 0.05 gives 124 by 175.4, hence 124 by 175; the lower limit of 1
  // keeps a very thin image drawable.
  const QRect target(QPoint(static_cast<int>(std::lround(bounds.left())),
                            static_cast<int>(std::lround(bounds.top()))),
                     QSize(std::max(1, static_cast<int>(std::lround(bounds.width()))),
                           std::max(1, static_cast<int>(std::lround(bounds.height())))));
  if (deviceRect) *deviceRect = target;

  // The offset is left out, so a page that only moves still matches its entry. Pixels are compared
  // by address, not by content: an image altered in place matches its old entry until clear() is
  // called.
  const Key key{bitmap.bitmapData(),
                bitmap.pixelsWide(),
                bitmap.pixelsHigh(),
                bitmap.bytesPerRow(),
                bitmap.bitsPerPixel(),
                sign(imageToDevice.m11()),
                sign(imageToDevice.m12()),
                sign(imageToDevice.m21()),
                sign(imageToDevice.m22()),
                target.width(),
                target.height()};
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      // Moves the entry to the front without copying it, which keeps the least recently used one
      // at the back for removal.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().image;
    }
  }

  QImage source = imageViewOf(bitmap);
  if (source.isNull()) return {};
  // The quarter turn and the mirror are exact; only the scaling filters.
  const QTransform turn(key.m11, key.m12, key.m21, key.m22, 0, 0);
  QImage turned = turn.isIdentity() ? source : source.transformed(turn);
  QImage scaled = turned.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A scaled copy owns its pixels; an unscaled one would still share the bitmap's.
  if (scaled.constBits() == source.constBits()) scaled = scaled.copy();
  entries_.push_front(Entry{key, scaled});
  // Even if the entry just added is the one dropped (capacity 0), the caller still gets the image.
  if (entries_.size() > capacity_) entries_.pop_back();
  return scaled;
}

}  // namespace fbdesk
