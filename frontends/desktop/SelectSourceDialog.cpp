/*
 * Builds a dialog from the model's controls and keeps its title and visibility equal to the model
 * window's. Control takes one path: Cancel, Escape and the close button only press the model's
 * Cancel, and the dialog hides when the model window's change notice reaches sync(). The model
 * window and its Cancel button are held by reference and must outlive the dialog.
 */
#include "frontends/desktop/SelectSourceDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "frontends/desktop/ControlBindings.h"
#include "frontends/desktop/TableWidget.h"

namespace fbdesk {

namespace {

// The area takes ownership of the table, which is why the tables are made without a parent. There
// is no horizontal scroll bar because the table fits its last column to the width.
QScrollArea* scrolled(TableWidget* table, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidget(table);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setScrollArea(area);
  return area;
}

}  // namespace

SelectSourceDialog::SelectSourceDialog(const SelectSourceParts& parts, QWidget* parent)
    : QDialog(parent), window_(parts.window), cancel_(parts.cancel) {
  setObjectName(QString::fromStdString(window_.name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->addWidget(new LabelWidget(parts.heading, this));

  auto* tables = new QHBoxLayout;
  sources_ = new TableWidget(parts.sources);
  auto* protocol = new TableWidget(parts.protocol);
  auto* sourcesArea = scrolled(sources_, this);
  auto* protocolArea = scrolled(protocol, this);
  sourcesArea->setMinimumWidth(static_cast<int>(parts.sources.frame().width()));
  protocolArea->setMinimumWidth(static_cast<int>(parts.protocol.frame().width()));
  tables->addWidget(sourcesArea, 7);
  tables->addWidget(protocolArea, 3);
  layout->addLayout(tables, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new ButtonWidget(parts.cancel, this);
  auto* ok = new ButtonWidget(parts.ok, this);
  cancel->setMinimumWidth(static_cast<int>(parts.cancel.frame().width()));
  ok->setMinimumWidth(static_cast<int>(parts.ok.frame().width()));
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);

  resize(static_cast<int>(window_.contentSize().width),
         static_cast<int>(window_.contentSize().height));
  listener_ = ModelListener(window_, [this](fb::ui::Object&, fb::ui::Property) { sync(); });
  sync();
  sources_->setFocus();
}

void SelectSourceDialog::sync() {
  setWindowTitle(QString::fromStdString(window_.title()));
  // Acts only where the two states differ, so repeated notices do not raise the dialog again.
  if (window_.isVisible() && !isVisible()) {
    show();
    raise();
    activateWindow();
  } else if (!window_.isVisible() && isVisible()) {
    hide();
  }
}

void SelectSourceDialog::reject() {
  // As the Cancel button: the model ends the session and hides the window.
  cancel_.press();
}

void SelectSourceDialog::closeEvent(QCloseEvent* event) {
  // Ignored so that Qt does not hide the dialog itself; once the model window is hidden, a close
  // presses nothing.
  event->ignore();
  if (window_.isVisible()) cancel_.press();
}

}  // namespace fbdesk
