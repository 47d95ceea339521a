/*
 * Binds four kinds of model control to Qt widgets with one pattern. Each constructor connects the
 * user's signal, if there is one, to the model, registers a listener that calls sync, and calls
 * sync once for the starting state. sync copies from model to widget only, and must not set off
 * the user's path again. The widgets hold references, so the model has to outlive them.
 */
#include "frontends/desktop/ControlBindings.h"

#include <QSignalBlocker>

namespace fbdesk {

namespace {
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}
// A widget without a parent would become a window of its own when shown: only placed widgets
// follow the model's hidden state.
void applyHidden(QWidget* w, bool hidden) {
  if (!w->parentWidget()) return;
  // isHidden is the widget's own flag; isVisible would also be false while only a parent is
  // hidden.
  if (w->isHidden() != hidden) w->setHidden(hidden);
}
}  // namespace

ComboBoxWidget::ComboBoxWidget(fb::ui::ComboBox& model, QWidget* parent)
    : QComboBox(parent), model_(model) {
  setObjectName(qs(model_.name()));
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMinimumWidth(static_cast<int>(model_.frame().width()));
  // activated comes only from the user, not from setCurrentIndex. If the list shows 1, the user
  // picks 2 and the model refuses, sync puts 1 back.
  connect(this, &QComboBox::activated, this, [this](int index) {
    model_.userSelect(index);
    // The model may refuse (disabled); show what it holds.
    sync();
  });
  // Rebuilding the list disturbs the current index, so sync must follow syncItems to restore the
  // model's selection.
  listener_ = ModelListener(model_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::items) syncItems();
    sync();
  });
  syncItems();
  sync();
}

void ComboBoxWidget::syncItems() {
  QSignalBlocker block(this);
  clear();
  for (const std::string& item : model_.items()) addItem(qs(item));
}

void ComboBoxWidget::sync() {
  QSignalBlocker block(this);
  if (currentIndex() != model_.indexOfSelectedItem()) setCurrentIndex(model_.indexOfSelectedItem());
  setEnabled(model_.isEnabled());
  applyHidden(this, model_.isHidden());
}

TextFieldWidget::TextFieldWidget(fb::ui::TextField& model, QWidget* parent)
    : QLineEdit(parent), model_(model) {
  setObjectName(qs(model_.name()));
  setMinimumWidth(static_cast<int>(model_.frame().width()));
  // textEdited is not sent for setText, so text set by sync does not come back as typing.
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.userType(text.toStdString()); });
  connect(this, &QLineEdit::editingFinished, this, [this] { model_.userEndEditing(); });
  listener_ = ModelListener(model_, [this](fb::ui::Object&, fb::ui::Property) { sync(); });
  sync();
}

void TextFieldWidget::sync() {
  const QString text = qs(model_.stringValue());
  // setText moves the cursor to the end and drops the undo history, so equal text is left alone
  // while the user types.
  if (this->text() != text) {
    QSignalBlocker block(this);
    setText(text);
  }
  setEnabled(model_.isEnabled());
  setReadOnly(!model_.isEditable());
  setToolTip(qs(model_.toolTip()));
  applyHidden(this, !model_.isVisible());
}

LabelWidget::LabelWidget(fb::ui::TextField& model, QWidget* parent)
    : QLabel(parent), model_(model) {
  setObjectName(qs(model_.name()));
  listener_ = ModelListener(model_, [this](fb::ui::Object&, fb::ui::Property) { sync(); });
  sync();
}

void LabelWidget::sync() {
  setText(qs(model_.stringValue()));
  setEnabled(model_.isEnabled());
  setToolTip(qs(model_.toolTip()));
  applyHidden(this, !model_.isVisible());
}

ButtonWidget::ButtonWidget(fb::ui::Button& model, QWidget* parent)
    : QPushButton(parent), model_(model) {
  setObjectName(qs(model_.name()));
  connect(this, &QPushButton::clicked, this, [this] { model_.press(); });
  listener_ = ModelListener(model_, [this](fb::ui::Object&, fb::ui::Property) { sync(); });
  sync();
}

void ButtonWidget::sync() {
  setText(qs(model_.title()));
  setEnabled(model_.isEnabled());
  setDefault(model_.isDefault());
  // In a dialog, an auto-default button becomes the default when it gets the focus; tying it to
  // the model keeps Enter with the model's default button.
  setAutoDefault(model_.isDefault());
  applyHidden(this, model_.isHidden());
}

}  // namespace fbdesk
