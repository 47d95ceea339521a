#pragma once
// A table of the ui model as a widget: rows of the model's row height, stacked from the top,
// each column's cell prepared by the model (data source value, then the delegate's
// willDisplayCell) and drawn by the cell itself through a graphics context on QPainter (the
// page list's CustomCell draws its thumbnail and caption). The selected row is highlighted; a
// click or the arrow keys select through the model (userSelectRow), so the delegate learns of
// it as it does in the headless program. The last column takes the width that is left.
//
// The widget is the document of a scroll area; its height is that of all rows.

#include <QWidget>

#include "frontends/desktop/BitmapImage.h"
#include "frontends/desktop/ModelListener.h"
#include "platform/ui/TableView.h"

class QScrollArea;

namespace fbdesk {

class TableWidget final : public QWidget {
 public:
  TableWidget(fb::ui::TableView& table, QWidget* parent = nullptr);

  // The scroll area showing the table, to keep the selection in view.
  void setScrollArea(QScrollArea* area) { area_ = area; }
  int rowAt(int y) const;
  // The rectangle of a row in the widget.
  QRect rowRect(int row) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void fitLastColumn();
  void revealSelection();
  int rowHeight() const;

  fb::ui::TableView& table_;
  QScrollArea* area_ = nullptr;
  ScaledImageCache cache_{256};
  ModelListener listener_;
};

}  // namespace fbdesk
