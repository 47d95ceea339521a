#pragma once
// The page list's cell: draws a row's thumbnail and caption instead of text. The table's
// delegate copies the row's record into it before the row is drawn (AppDelegate
// willDisplayCell); the thumbnail's box follows the page file's own aspect ratio, read from the
// file at every draw.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/TableView.h"
#include "ui/CellInfo.h"

class CustomCell : public fb::ui::Cell {
 public:
  CustomCell() = default;

  // copyWithZone: the inherited state, then the four fields through their setters.
  std::shared_ptr<CustomCell> copy() const;

  const CellInfo::ImageRef& image() const { return image_; }
  void setImage(CellInfo::ImageRef v) { image_ = std::move(v); }
  // Absent until a record was copied in.
  const std::optional<std::string>& subtitle() const { return subtitle_; }
  void setSubtitle(std::optional<std::string> v) { subtitle_ = std::move(v); }
  const std::string& imagePath() const { return imagePath_; }
  void setImagePath(std::string v) { imagePath_ = std::move(v); }
  std::int32_t imageIndex() const { return imageIndex_; }
  void setImageIndex(std::int32_t v) { imageIndex_ = v; }

  // The three boxes of a row frame (see CellGeometry.h).
  fb::graphics::Rect imageRectForBounds(const fb::graphics::Rect& frame) const;
  fb::graphics::Rect titleRectForBounds(const fb::graphics::Rect& frame) const;
  fb::graphics::Rect subtitleRectForBounds(const fb::graphics::Rect& frame,
                                           const fb::graphics::Rect& titleBounds,
                                           const fb::graphics::Rect& imageBounds) const;

  struct StyledText {
    std::string text;
    fb::graphics::TextStyle style;
  };
  // The caption in light grey while the row is highlighted, else grey; none without caption.
  std::optional<StyledText> attributedSubtitleValue() const;

  // The thumbnail (or a grey box without an image), then the caption; the title is empty and
  // the inherited text drawing is not used.
  void drawInteriorWithFrame(const fb::graphics::Rect& cellFrame, fb::ui::View& controlView,
                             fb::graphics::GraphicsContext& context) override;

 private:
  CellInfo::ImageRef image_;
  std::optional<std::string> subtitle_;
  std::string imagePath_;
  std::int32_t imageIndex_ = 0;
};
