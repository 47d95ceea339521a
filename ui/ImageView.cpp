/*
 * Loads one page of a file and paints it through a chain of transforms. setImagePath() decodes the
 * page and hands it to setImage(), which stores it and requests a redraw. drawRect() then builds
 * the matrix in steps: imageTransform() corrects orientation and resolution,
 * imageTransformToFitView() applies the display mode, and drawTransform() makes the final matrix
 * for the view. The bitmap can have two owners, mImage and loadHold_, and the second one lets go
 * during a draw.
 */
#include "ui/ImageView.h"

#include "log/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "ui/PagePath.h"
#include "ui/ViewTransforms.h"

using fb::graphics::AffineTransform;
using fb::graphics::Rect;

void ImageView::setImagePath(const std::string& path, std::int32_t imageIndex) {
  std::unique_ptr<fb::image::ImageSource> source = fb::image::ImageSource::open(path);
  if (!source) return;
  const bool pdf = pathExtension(path) == "pdf";
  std::shared_ptr<const fb::image::Bitmap> bitmap;
  std::optional<fb::image::ImageProperties> properties;
  // The sign is tested before the cast, since -1 as size_t would become a huge index. An index out
  // of range leaves bitmap null, and that null is still passed on, which clears the view.
  if (imageIndex >= 0 && static_cast<std::size_t>(imageIndex) < source->count()) {
    bitmap = source->bitmapAt(static_cast<std::size_t>(imageIndex));
    // A rendered PDF page has no properties of its own.
    if (bitmap && !pdf) properties = source->propertiesAt(static_cast<std::size_t>(imageIndex));
  }
  setImage(bitmap, properties);
  // These three assignments must follow setImage(), which clears loadedPath_ and loadedIndex_ for
  // images that did not come from a path.
  loadHold_ = bitmap;
  loadedPath_ = path;
  loadedIndex_ = imageIndex;
}

void ImageView::setImage(std::shared_ptr<const fb::image::Bitmap> image,
                         std::optional<fb::image::ImageProperties> metadata) {
  mImage = std::move(image);
  // Without an image the metadata is dropped too, so the resolution and orientation getters fall
  // back to their defaults.
  mMeta = mImage ? std::move(metadata) : std::nullopt;
  loadedPath_.clear();
  loadedIndex_ = 0;
  setNeedsDisplay(true);
}

float ImageView::dpiWidth() const {
  return viewtransforms::resolutionOrDefault(mMeta ? mMeta->dpiWidth : std::nullopt);
}

float ImageView::dpiHeight() const {
  return viewtransforms::resolutionOrDefault(mMeta ? mMeta->dpiHeight : std::nullopt);
}

int ImageView::orientation() const {
  return viewtransforms::orientationOrDefault(mMeta ? mMeta->orientation : std::nullopt);
}

AffineTransform ImageView::imageTransform() const {
  if (!mImage) return AffineTransform::identity();
  return viewtransforms::orientationTransform(static_cast<double>(mImage->pixelsWide()),
                                              static_cast<double>(mImage->pixelsHigh()), dpiWidth(),
                                              dpiHeight(), orientation());
}

AffineTransform ImageView::imageTransformToFitView() const {
  if (!mImage) return AffineTransform::identity();
  return viewtransforms::fitTransform(imageTransform(), static_cast<double>(mImage->pixelsWide()),
                                      static_cast<double>(mImage->pixelsHigh()), bounds(),
                                      mFitorActualImage);
}

void ImageView::drawRect(fb::graphics::GraphicsContext& context, const Rect&) {
  const Rect viewBounds = bounds();
  context.fillRect(viewBounds, kBackground);
  if (!mImage) return;

  context.saveGState();
  const auto w = static_cast<double>(mImage->pixelsWide());
  const auto h = static_cast<double>(mImage->pixelsHigh());
  const AffineTransform fit = imageTransformToFitView();
  // The transformed height is used for the log below and has no effect on the drawing.
  const double rh = fb::graphics::applyToRect(fit, Rect(0, 0, w, h)).height();
  const AffineTransform t = viewtransforms::drawTransform(fit, w, h, viewBounds);

  fblog::intValue("viewBounds.origin.x", static_cast<std::int64_t>(viewBounds.minX()));
  fblog::intValue("viewBounds.origin.y", static_cast<std::int64_t>(viewBounds.minY()));
  fblog::intValue("viewBounds.size.height", static_cast<std::int64_t>(viewBounds.height()));
  fblog::intValue("ctmdSize.height", static_cast<std::int64_t>(rh));
  const bool fitMode = mFitorActualImage == viewtransforms::kModeFit;
  fblog::intValue(fitMode ? "FIT_IAMGE tx" : "ACTUAL_IMAGE tx", static_cast<std::int64_t>(t.tx));
  fblog::intValue(fitMode ? "FIT_IAMGE ty" : "ACTUAL_IMAGE ty", static_cast<std::int64_t>(t.ty));

  context.concatCTM(t);
  context.drawImage(*mImage, Rect(0, 0, w, h), /*flipped=*/false);
  // The flag works once: the draw clears it along with the hold. The bitmap just drawn stays alive
  // through mImage.
  if (mRelaseCGImageRef) {
    loadHold_.reset();
    mRelaseCGImageRef = false;
  }
  context.restoreGState();
}
