#pragma once
// The preview: one page of one page file, drawn fitted into the view or at one bitmap pixel
// per point, with the file's orientation tag and unequal resolutions corrected. Not flipped
// (y grows upwards) and opaque. The page display (PageDisplay.cpp) sizes it, sets its mode and
// tells it which page to load.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/image/Bitmap.h"
#include "platform/image/ImageSource.h"
#include "platform/ui/View.h"

class ImageView : public fb::ui::View {
 public:
  // The background: calibrated grey 0.75.
  static constexpr fb::graphics::Color kBackground = fb::graphics::Color::calibratedWhite(0.75);

  ImageView() = default;
  // initWithFrame:
  explicit ImageView(const fb::graphics::Rect& frame) { setFrame(frame); }

  // Loads page `imageIndex` of the file and shows it. A file that cannot be opened leaves the
  // previous page; a page number the file does not hold leaves no image. PDF pages are rendered
  // at the PDF's own size and carry no properties (72 dpi, orientation 1).
  void setImagePath(const std::string& path, std::int32_t imageIndex);
  // Takes the bitmap with its properties and asks for a redraw.
  void setImage(std::shared_ptr<const fb::image::Bitmap> image,
                std::optional<fb::image::ImageProperties> metadata);

  float dpiWidth() const;
  float dpiHeight() const;
  int orientation() const;
  fb::graphics::AffineTransform imageTransform() const;
  fb::graphics::AffineTransform imageTransformToFitView() const;

  void drawRect(fb::graphics::GraphicsContext& context, const fb::graphics::Rect& dirty) override;
  bool isOpaque() const override { return true; }
  // The end of a live resize redraws at once.
  void viewDidEndLiveResize() override { display(); }

  // Stores the mode (1 fit, 2 actual size); does not redraw.
  void setFitorAcutalImage(std::int32_t mode) {
    mFitorActualImage = static_cast<std::int8_t>(mode);
  }
  // Set when the user selects another row; the next draw gives up the load's extra hold.
  void setRelaseCGImageRef(std::int32_t flag) { mRelaseCGImageRef = flag != 0; }

  // For the front ends' state and tests.
  const fb::image::Bitmap* image() const { return mImage.get(); }
  const std::optional<fb::image::ImageProperties>& metadata() const { return mMeta; }
  std::int32_t fitorActualImage() const { return mFitorActualImage; }
  bool relaseCGImageRef() const { return mRelaseCGImageRef; }
  bool holdsLoadReference() const { return static_cast<bool>(loadHold_); }
  // The page last loaded by path (empty path when the image came otherwise or none).
  const std::string& loadedPath() const { return loadedPath_; }
  std::int32_t loadedIndex() const { return loadedIndex_; }

 private:
  std::shared_ptr<const fb::image::Bitmap> mImage;
  std::optional<fb::image::ImageProperties> mMeta;
  std::int8_t mFitorActualImage = 0;
  bool mRelaseCGImageRef = false;
  // The extra hold a load by path takes on its bitmap, given up by the draw after a row change.
  std::shared_ptr<const fb::image::Bitmap> loadHold_;
  std::string loadedPath_;
  std::int32_t loadedIndex_ = 0;
};
