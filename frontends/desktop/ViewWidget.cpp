/*
 * Keeps a widget in step with a model view and lets that view draw itself through QPainter. Model
 * property changes reach one listener, which resizes, repaints, scrolls or hides the widget. Each
 * paint turns the dirty area into the view's coordinates, calls its drawRect and then clears
 * needsDisplay. Scaled images are cached between paints and dropped when the model asks for a
 * redraw.
 */
#include "frontends/desktop/ViewWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

#include "frontends/desktop/QPainterContext.h"

namespace fbdesk {

// Unflipped frames count y from the bottom: in a frame 100 high, a rectangle at y 10 with height
// 20 has its top at 100 - 10 - 20 = 70.
QRect widgetRectForFrameRect(const fb::graphics::Rect& frame, bool flipped,
                             const fb::graphics::Rect& rect) {
  const double x = rect.minX() - frame.minX();
  const double y = flipped ? rect.minY() - frame.minY()
                           : frame.height() - (rect.minY() - frame.minY()) - rect.height();
  return QRect(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
               static_cast<int>(std::ceil(rect.width())),
               static_cast<int>(std::ceil(rect.height())));
}

ViewWidget::ViewWidget(fb::ui::View& view, QWidget* parent)
    : QWidget(parent), view_(view), surround_(palette().color(QPalette::Window)) {
  setObjectName(QString::fromStdString(view_.name()));
  setAttribute(Qt::WA_OpaquePaintEvent, view_.isOpaque());
  listener_ = ModelListener(view_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::frame) {
      followFrame();
    } else if (property == fb::ui::Property::needsDisplay) {
      // paintEvent sets the flag back to false; that change must neither empty the cache nor
      // schedule another paint.
      if (view_.needsDisplay()) {
        cache_.clear();
        update();
      }
    } else if (property == fb::ui::Property::display) {
      cache_.clear();
      // Unlike update(), which queues a paint, repaint() draws before it returns.
      repaint();
    } else if (property == fb::ui::Property::scrollRectToVisible) {
      scrollToRequest();
    } else if (property == fb::ui::Property::hidden) {
      setHidden(view_.isHidden());
    }
  });
  followFrame();
}

QSize ViewWidget::sizeHint() const {
  return QSize(static_cast<int>(std::lround(view_.frame().width())),
               static_cast<int>(std::lround(view_.frame().height())));
}

void ViewWidget::followFrame() {
  if (!followsFrame_) return;
  // An empty frame still gives a 1 by 1 widget.
  QSize size = sizeHint().expandedTo(QSize(1, 1));
  if (size != this->size()) resize(size);
  update();
}

void ViewWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const fb::graphics::Rect bounds = view_.bounds();
  const QRect inside(0, 0, static_cast<int>(std::ceil(bounds.width())),
                     static_cast<int>(std::ceil(bounds.height())));
  // Beyond the view's own rectangle (and behind a view that does not paint every pixel).
  QRegion beyond = QRegion(event->rect()).subtracted(view_.isOpaque() ? inside : QRect());
  for (const QRect& r : beyond) painter.fillRect(r, surround_);

  QPainterContext context(painter, viewBaseTransform(view_.isFlipped(), bounds.height()), &cache_);
  painter.setClipRect(inside.intersected(event->rect()));
  const QRect dirty = event->rect();
  // QRect::bottom() is the last row inside, hence the - 1: with height 100, dirty rows 10 to 29
  // start at 100 - 29 - 1 = 70.
  const double dirtyY = view_.isFlipped() ? dirty.y() : bounds.height() - dirty.bottom() - 1;
  view_.drawRect(context, fb::graphics::Rect(dirty.x(), dirtyY, dirty.width(), dirty.height()));
  // The platform clears the request once the view has drawn.
  view_.setNeedsDisplay(false);
}

void ViewWidget::scrollToRequest() {
  const auto& request = view_.lastScrollRectToVisible();
  if (!area_ || !request) return;
  QRect r = widgetRectForFrameRect(view_.frame(), view_.isFlipped(), *request);
  // ensureVisible takes a point and margins, so the centre with half the size on each side asks
  // for the whole rectangle.
  area_->ensureVisible(r.center().x(), std::max(0, r.center().y()), r.width() / 2, r.height() / 2);
}

}  // namespace fbdesk
