#pragma once
// The model's controls as Qt widgets. Each widget shows what its model object holds and
// changes when the model does; what the user does goes back through the model's entry points
// (userSelect, userType, userEndEditing, press), so the application's actions run exactly as
// in the headless program.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frontends/desktop/ModelListener.h"
#include "platform/ui/Controls.h"

namespace fbdesk {

// The format list.
class ComboBoxWidget final : public QComboBox {
 public:
  explicit ComboBoxWidget(fb::ui::ComboBox& model, QWidget* parent = nullptr);

 private:
  void syncItems();
  void sync();
  fb::ui::ComboBox& model_;
  ModelListener listener_;
};

// The save-folder field.
class TextFieldWidget final : public QLineEdit {
 public:
  explicit TextFieldWidget(fb::ui::TextField& model, QWidget* parent = nullptr);

 private:
  void sync();
  fb::ui::TextField& model_;
  ModelListener listener_;
};

// A text field that is not editable: a label (the select-source window's heading).
class LabelWidget final : public QLabel {
 public:
  explicit LabelWidget(fb::ui::TextField& model, QWidget* parent = nullptr);

 private:
  void sync();
  fb::ui::TextField& model_;
  ModelListener listener_;
};

class ButtonWidget final : public QPushButton {
 public:
  explicit ButtonWidget(fb::ui::Button& model, QWidget* parent = nullptr);

 private:
  void sync();
  fb::ui::Button& model_;
  ModelListener listener_;
};

}  // namespace fbdesk
