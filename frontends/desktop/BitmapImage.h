#pragma once
// Page bitmaps as Qt images for drawing: a view of the bitmap's own pixels where Qt has the
// layout (1-bit line art with 0 black, 8-bit grey, 24-bit RGB), and a cache of smoothly scaled
// copies, so that a page drawn much smaller than its pixels (a thumbnail, a fitted preview)
// is averaged instead of sampled.

#include <QImage>
#include <QTransform>
#include <cstdint>
#include <list>

namespace fb::image {
class Bitmap;
}  // namespace fb::image

namespace fbdesk {

// The bitmap's pixels as a QImage that shares them: valid only while the bitmap lives and is
// unchanged. A null image for a layout Qt cannot show.
QImage imageViewOf(const fb::image::Bitmap& bitmap);

// Whether the transform keeps the axes (scales, mirrors and quarter turns only).
bool keepsAxes(const QTransform& t);

class ScaledImageCache {
 public:
  explicit ScaledImageCache(std::size_t capacity) : capacity_(capacity) {}

  // The bitmap drawn by `imageToDevice` (which must keep the axes), as an image of the device
  // rectangle's size, turned and mirrored as the transform says, to be drawn at that
  // rectangle's top-left corner untransformed.
  QImage transformed(const fb::image::Bitmap& bitmap, const QTransform& imageToDevice,
                     QRect* deviceRect);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    const void* pixels;
    std::int64_t width, height, bytesPerRow;
    int bitsPerPixel;
    int m11, m12, m21, m22;  // the turn and mirror, as signs
    int targetWidth, targetHeight;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    QImage image;
  };
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace fbdesk
