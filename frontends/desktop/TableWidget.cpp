/*
 * Draws a model table row by row and turns clicks and arrow keys into selections made on the
 * model. Input does not repaint the widget directly: the model is told, its notice comes back
 * through the listener, and that scrolls, recomputes the height and repaints. Painting, hit
 * testing and scrolling share the row geometry of rowHeight(), and scaled pictures are cached
 * until a reload or a resize.
 */
#include "frontends/desktop/TableWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "frontends/desktop/QPainterContext.h"

namespace fbdesk {

namespace {
// Columns narrower than this are the layout's marker and icon columns: too narrow for text.
constexpr double kNarrowestTextColumn = 24;
}  // namespace

TableWidget::TableWidget(fb::ui::TableView& table, QWidget* parent)
    : QWidget(parent), table_(table) {
  setObjectName(QString::fromStdString(table_.name()));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  listener_ = ModelListener(table_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::reloadData) cache_.clear();
    if (property == fb::ui::Property::selectedRow) revealSelection();
    if (property == fb::ui::Property::enabled) setEnabled(table_.isEnabled());
    refresh();
  });
  setEnabled(table_.isEnabled());
  refresh();
}

int TableWidget::rowHeight() const {
  // At least 1, since rowAt() and paintEvent() divide by it. A model height of 17.5 becomes 18.
  return std::max(1, static_cast<int>(std::lround(table_.rowHeight())));
}

QSize TableWidget::sizeHint() const {
  double width = 0;
  for (const auto& column : table_.tableColumns()) width += column->width();
  return QSize(static_cast<int>(width), rowHeight() * table_.numberOfRows());
}

void TableWidget::refresh() {
  // The scroll area resizes the widget to its viewport, and the minimum height is what makes it
  // scroll once the rows need more.
  setMinimumHeight(rowHeight() * table_.numberOfRows());
  updateGeometry();
  update();
}

int TableWidget::rowAt(int y) const {
  if (y < 0) return -1;
  int row = y / rowHeight();
  return row < table_.numberOfRows() ? row : -1;
}

QRect TableWidget::rowRect(int row) const {
  return QRect(0, row * rowHeight(), width(), rowHeight());
}

void TableWidget::fitLastColumn() {
  const auto& columns = table_.tableColumns();
  if (columns.empty()) return;
  // In a table 300 wide with columns of 40 and 60 before the last, the last gets 200; if the
  // others already fill the width it keeps 1.
  double others = 0;
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) others += columns[i]->width();
  // The toolkit's column resizing: the last column fills the table's width.
  columns.back()->setWidth(std::max(1.0, width() - others));
}

void TableWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitLastColumn();
  cache_.clear();
}

void TableWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int rows = table_.numberOfRows();
  if (rows <= 0) return;
  // Only rows touching the exposed area are drawn: with rows of 20, an area from y 45 to 99 covers
  // rows 2 to 4.
  const int first = std::max(0, event->rect().top() / rowHeight());
  const int last = std::min(rows - 1, event->rect().bottom() / rowHeight());
  const int selected = table_.selectedRow();
  const QColor highlight =
      palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
  // The table is flipped: its coordinates are the widget's.
  QPainterContext context(painter, QTransform(), &cache_);
  for (int row = first; row <= last; ++row) {
    if (row == selected) {
      // Cells draw through the context on this same painter, while rowRect() is in widget
      // coordinates: a transform left set would shift the highlight.
      painter.resetTransform();
      painter.fillRect(rowRect(row), highlight);
    }
    const int columns = static_cast<int>(table_.tableColumns().size());
    for (int column = 0; column < columns; ++column) {
      const fb::graphics::Rect frame = table_.frameOfCellAtColumn(column, row);
      if (frame.width() < kNarrowestTextColumn) continue;
      fb::ui::Cell& cell = table_.preparedCell(column, row);
      cell.setHighlighted(row == selected);
      cell.drawInteriorWithFrame(frame, table_, context);
      cell.setHighlighted(false);
    }
  }
}

void TableWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || !table_.isEnabled()) return;
  int row = rowAt(static_cast<int>(event->position().y()));
  if (row >= 0) table_.userSelectRow(row);
}

void TableWidget::keyPressEvent(QKeyEvent* event) {
  if (!table_.isEnabled()) return QWidget::keyPressEvent(event);
  const int rows = table_.numberOfRows();
  int row = table_.selectedRow();
  if (event->key() == Qt::Key_Down && rows > 0) {
    // With no selection (-1) Down goes to row 0; on the last of 5 rows min(4, 5) keeps row 4.
    table_.userSelectRow(std::min(rows - 1, row + 1));
  } else if (event->key() == Qt::Key_Up && rows > 0) {
    table_.userSelectRow(std::max(0, row - 1));
  } else {
    QWidget::keyPressEvent(event);
  }
}

void TableWidget::revealSelection() {
  int row = table_.selectedRow();
  if (row < 0 || !area_) return;
  QRect r = rowRect(row);
  // The margin of half a row around the centre brings the whole row into view, not just its
  // middle.
  area_->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2);
}

}  // namespace fbdesk
