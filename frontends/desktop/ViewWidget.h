#pragma once
// A view of the ui model that draws itself (the preview, ImageView): its drawRect runs on a
// graphics context over QPainter at every paint, in the view's own coordinates (y grows upwards
// unless the view is flipped). The widget takes the size of the view's frame; the model's
// redraw requests (needsDisplay, display) repaint it, a paint clears needsDisplay as the
// platform's drawing does, and a scroll request scrolls the enclosing scroll area.
//
// The widget may be larger than the view's frame (a short page in a tall window); the room
// beyond the frame is painted in the view's own background when the view is opaque.

#include <QColor>
#include <QWidget>

#include "frontends/desktop/BitmapImage.h"
#include "frontends/desktop/ModelListener.h"
#include "platform/ui/View.h"

class QScrollArea;

namespace fbdesk {

class ViewWidget final : public QWidget {
 public:
  explicit ViewWidget(fb::ui::View& view, QWidget* parent = nullptr);

  void setScrollArea(QScrollArea* area) { area_ = area; }
  // The colour painted beyond the view's frame.
  void setSurround(const QColor& color) { surround_ = color; }
  QSize sizeHint() const override;
  // Follows the model's frame (a scroll area's document) or not (laid out by its parent).
  void setFollowsFrame(bool follows) { followsFrame_ = follows; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void followFrame();
  void scrollToRequest();

  fb::ui::View& view_;
  QScrollArea* area_ = nullptr;
  QColor surround_;
  bool followsFrame_ = true;
  ScaledImageCache cache_{2};
  ModelListener listener_;
};

// The widget rectangle that a rectangle in the view's frame coordinates covers (y grows
// upwards in the frame unless the view is flipped).
QRect widgetRectForFrameRect(const fb::graphics::Rect& viewFrame, bool flipped,
                             const fb::graphics::Rect& rect);

}  // namespace fbdesk
