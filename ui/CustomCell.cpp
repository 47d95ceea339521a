/*
 * Works out where a page's thumbnail and caption go inside a row frame and paints them there.
 * drawInteriorWithFrame() asks for the boxes in a fixed order, image, title, caption, because the
 * caption's box is computed from the other two. The image box takes its proportions from the page
 * file, or from the record's image when the file gives no usable size, while the picture painted
 * is the record's own image.
 */
#include "ui/CustomCell.h"

#include "platform/image/Bitmap.h"
#include "ui/CellGeometry.h"
#include "ui/PageMeasure.h"

using fb::graphics::Rect;

std::shared_ptr<CustomCell> CustomCell::copy() const {
  auto cell = std::make_shared<CustomCell>();
  cell->copyCellStateFrom(*this);
  cell->setImage(image_);
  cell->setSubtitle(subtitle_);
  cell->setImagePath(imagePath_);
  cell->setImageIndex(imageIndex_);
  return cell;
}

Rect CustomCell::imageRectForBounds(const Rect& frame) const {
  std::optional<PixelSize> size = pagePixelSize(imagePath_, imageIndex_);
  // A page file that can no longer be measured (removed, unreadable): the record's own image
  // keeps the page's aspect ratio; without one the box is that of a square page.
  if (!size || size->width <= 0 || size->height <= 0) {
    // Both pointers are tested, since an image object may be present without a bitmap.
    if (image_ && image_->bitmap)
      size = PixelSize{image_->bitmap->pixelsWide(), image_->bitmap->pixelsHigh()};
    else
      size = PixelSize{1, 1};
  }
  return cellgeometry::imageRect(frame, static_cast<double>(size->width),
                                 static_cast<double>(size->height));
}

Rect CustomCell::titleRectForBounds(const Rect& frame) const {
  // The title is the empty text: it takes no room.
  return cellgeometry::titleRect(frame, {0, 0});
}

Rect CustomCell::subtitleRectForBounds(const Rect& frame, const Rect& titleBounds,
                                       const Rect& imageBounds) const {
  // A missing caption passes no length at all, which is kept distinct from an empty caption of
  // length 0.
  std::optional<std::int64_t> length;
  if (subtitle_) length = cellgeometry::characterCount(subtitle_->data(), subtitle_->size());
  return cellgeometry::subtitleRect(frame, titleBounds, imageBounds, length);
}

std::optional<CustomCell::StyledText> CustomCell::attributedSubtitleValue() const {
  if (!subtitle_) return std::nullopt;
  StyledText styled{*subtitle_, {}};
  styled.style.foreground = cellgeometry::captionColor(isHighlighted());
  return styled;
}

void CustomCell::drawInteriorWithFrame(const Rect& cellFrame, fb::ui::View&,
                                       fb::graphics::GraphicsContext& context) {
  const Rect imageBox = imageRectForBounds(cellFrame);
  if (image_ && image_->bitmap)
    context.drawImage(*image_->bitmap, imageBox, /*flipped=*/true);
  else
    context.fillRect(imageBox, fb::graphics::Color::gray());

  const Rect titleBox = titleRectForBounds(cellFrame);
  const Rect captionBox = subtitleRectForBounds(cellFrame, titleBox, imageBox);
  std::optional<StyledText> caption = attributedSubtitleValue();
  // An empty caption still has a box, but nothing is drawn in it.
  if (caption && !caption->text.empty())
    context.drawText(caption->text, captionBox, caption->style);
}
