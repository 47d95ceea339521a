#pragma once
// The feeder's settings dialog as Qt widgets: resolution, colour mode, paper size or pixel size,
// pages in the feeder, generated pages or an image folder, and the feeder's own language, with
// OK, Cancel and Scan. Its texts come from the feeder's language tables ("VFTitle", ...) in the
// language chosen in the dialog, which it switches to at once. The dialog only reports the
// user's choice; what is written and sent is its owner's business (QtSetupUi.h).
//
// The widgets carry object names (resolution, pixelType, paper, width, height, pageCount,
// generated, useFolder, folder, browse, language, ok, cancel, scan) for tests and accessibility.

#include <QDialog>
#include <functional>
#include <string>

#include "sources/virtual/qt/SetupForm.h"

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace fb::virtualfeeder {

class SetupDialog final : public QDialog {
 public:
  enum class Choice { Ok, Cancel, Scan };

  SetupDialog(std::string resourcesFolder, const SetupForm& form, QWidget* parent = nullptr);

  // The form as the widgets show it now.
  SetupForm form() const;
  // Called once, with the button the user pressed; closing the window counts as Cancel.
  void setChoiceHandler(std::function<void(Choice)> handler) { handler_ = std::move(handler); }

  // The texts of the dialog in the feeder's language `language` (any index outside the
  // catalogue is English).
  void retranslate(std::int64_t language);
  // The text of `key` in the language the dialog shows.
  QString text(const char* key) const;

  void reject() override;

 private:
  void build();
  // build()'s steps, in the order the rows appear.
  void addPageRows(QFormLayout* form);
  void addImageSourceRows(QFormLayout* form);
  void addLanguageRow(QFormLayout* form);
  QDialogButtonBox* makeButtons();
  void connectControls();
  void choose(Choice choice);
  void updatePixelSize();
  void chooseFolder();

  std::string resources_;
  SetupForm initial_;
  std::int64_t language_ = 0;
  std::string tableFolder_;
  std::function<void(Choice)> handler_;
  bool chosen_ = false;
  struct Texts;
  std::shared_ptr<Texts> texts_;

  QLabel* resolutionLabel_ = nullptr;
  QComboBox* resolution_ = nullptr;
  QLabel* pixelTypeLabel_ = nullptr;
  QComboBox* pixelType_ = nullptr;
  QLabel* paperLabel_ = nullptr;
  QComboBox* paper_ = nullptr;
  QLabel* widthLabel_ = nullptr;
  QSpinBox* width_ = nullptr;
  QLabel* heightLabel_ = nullptr;
  QSpinBox* height_ = nullptr;
  QLabel* pageCountLabel_ = nullptr;
  QSpinBox* pageCount_ = nullptr;
  QRadioButton* generated_ = nullptr;
  QRadioButton* useFolder_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QPushButton* browse_ = nullptr;
  QLabel* languageLabel_ = nullptr;
  QComboBox* languageBox_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* scan_ = nullptr;
};

}  // namespace fb::virtualfeeder
