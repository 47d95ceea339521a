/*
 * Builds the settings form in code, keeps its fields consistent while the user edits, and reports
 * the outcome through one handler. The constructor takes a SetupForm, creates the controls and
 * then fills in the translated texts; form() reads the controls back into a SetupForm. Paper and
 * resolution changes flow through updatePixelSize() into the width and height boxes. OK, Scan,
 * Cancel and closing the window all end in choose(), which calls the handler and then closes the
 * dialog.
 */
#include "sources/virtual/qt/SetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>

#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/LanguageFolder.h"

namespace fb::virtualfeeder {

struct SetupDialog::Texts {
  std::optional<fb::LanguageFolder> folder;
};

namespace {

// The resolutions offered in the list; any other from 1 to 25000 can be typed.
constexpr int kResolutions[] = {75, 100, 150, 200, 240, 300, 400, 600, 1200};

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// Up to ten significant digits without trailing zeros: 300.0 gives "300" and 212.5 gives "212.5".
// The decimal point is a dot in every locale, which form() relies on when it parses the text.
QString resolutionText(double dpi) {
  return QString::number(dpi, 'g', 10);
}

}  // namespace

SetupDialog::SetupDialog(std::string resourcesFolder, const SetupForm& form, QWidget* parent)
    : QDialog(parent),
      resources_(std::move(resourcesFolder)),
      initial_(form),
      language_(form.language),
      texts_(std::make_shared<Texts>()) {
  setObjectName("virtualFeederSetup");
  // build() must come first: retranslate() sets the text of labels, buttons and list items that
  // build() creates.
  build();
  retranslate(language_);
}

void SetupDialog::build() {
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  addPageRows(form);
  addImageSourceRows(form);
  addLanguageRow(form);
  QDialogButtonBox* buttons = makeButtons();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  // The dialog keeps to its size hint, so it grows or shrinks when another language's texts are
  // longer or shorter.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Connected only once every control exists, since updatePixelSize() reads the whole form. The
  // initial values set above therefore trigger no slot, and the size is worked out once by hand.
  connectControls();
  updatePixelSize();
}

// Resolution, pixel type, paper, the page's pixel size and the page count.
void SetupDialog::addPageRows(QFormLayout* form) {
  resolution_ = new QComboBox;
  resolution_->setObjectName("resolution");
  resolution_->setEditable(true);
  for (int dpi : kResolutions) resolution_->addItem(QString::number(dpi));
  auto* validator = new QDoubleValidator(1.0, kMaxResolution, 3, resolution_);
  // The C locale makes "212.5" valid whatever the user's locale, matching the parse in form().
  validator->setLocale(QLocale::c());
  validator->setNotation(QDoubleValidator::StandardNotation);
  resolution_->setValidator(validator);
  resolution_->setCurrentText(resolutionText(initial_.resolution));
  resolutionLabel_ = new QLabel;
  form->addRow(resolutionLabel_, resolution_);

  pixelType_ = new QComboBox;
  pixelType_->setObjectName("pixelType");
  // Three blank items hold the places that retranslate() fills. Their order must be that of
  // PixelType, because form() casts the index straight back to the enum.
  pixelType_->addItems({"", "", ""});
  pixelType_->setCurrentIndex(static_cast<int>(initial_.pixelType));
  pixelTypeLabel_ = new QLabel;
  form->addRow(pixelTypeLabel_, pixelType_);

  paper_ = new QComboBox;
  paper_->setObjectName("paper");
  paper_->addItems({"", "", ""});
  paper_->setCurrentIndex(static_cast<int>(initial_.paper));
  paperLabel_ = new QLabel;
  form->addRow(paperLabel_, paper_);

  auto pixelBox = [](const char* name, std::int64_t value) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(1, static_cast<int>(kMaxPageSide));
    // Clamped as 64 bits before the cast, so a huge saved value becomes kMaxPageSide instead of a
    // wrapped int.
    box->setValue(static_cast<int>(std::clamp<std::int64_t>(value, 1, kMaxPageSide)));
    return box;
  };
  width_ = pixelBox("width", initial_.width);
  height_ = pixelBox("height", initial_.height);
  widthLabel_ = new QLabel;
  heightLabel_ = new QLabel;
  form->addRow(widthLabel_, width_);
  form->addRow(heightLabel_, height_);

  pageCount_ = new QSpinBox;
  pageCount_->setObjectName("pageCount");
  pageCount_->setRange(0, static_cast<int>(kMaxPageCount));
  pageCount_->setValue(
      static_cast<int>(std::clamp<std::int64_t>(initial_.pageCount, 0, kMaxPageCount)));
  pageCountLabel_ = new QLabel;
  form->addRow(pageCountLabel_, pageCount_);
}

// Generated pages, or the pictures of a folder.
void SetupDialog::addImageSourceRows(QFormLayout* form) {
  generated_ = new QRadioButton;
  generated_->setObjectName("generated");
  useFolder_ = new QRadioButton;
  useFolder_->setObjectName("useFolder");
  folder_ = new QLineEdit(qs(initial_.imageFolder));
  folder_->setObjectName("folder");
  folder_->setMinimumWidth(220);
  browse_ = new QPushButton;
  browse_->setObjectName("browse");
  (initial_.useImageFolder ? useFolder_ : generated_)->setChecked(true);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(useFolder_);
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse_);
  form->addRow(generated_);
  form->addRow(folderRow);
}

void SetupDialog::addLanguageRow(QFormLayout* form) {
  languageBox_ = new QComboBox;
  languageBox_->setObjectName("language");
  for (const l10n::LanguageRow& row : l10n::languageCatalogue())
    languageBox_->addItem(
        QString::fromUtf8(row.displayName.data(), static_cast<int>(row.displayName.size())));
  // A language outside the catalogue shows the first entry, but language_ keeps its number, so
  // form() returns it unchanged unless the user picks a row.
  if (language_ >= 0 && language_ < l10n::kLanguageCount)
    languageBox_->setCurrentIndex(static_cast<int>(language_));
  else
    languageBox_->setCurrentIndex(0);
  languageLabel_ = new QLabel;
  form->addRow(languageLabel_, languageBox_);
}

QDialogButtonBox* SetupDialog::makeButtons() {
  scan_ = new QPushButton;
  scan_->setObjectName("scan");
  cancel_ = new QPushButton;
  cancel_->setObjectName("cancel");
  ok_ = new QPushButton;
  ok_->setObjectName("ok");
  ok_->setDefault(true);
  auto* buttons = new QDialogButtonBox;
  // Roles only arrange the buttons here: the box's accepted and rejected signals stay unconnected,
  // and each button's own click leads to choose().
  buttons->addButton(scan_, QDialogButtonBox::ActionRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  return buttons;
}

void SetupDialog::connectControls() {
  connect(ok_, &QPushButton::clicked, this, [this] { choose(Choice::Ok); });
  connect(cancel_, &QPushButton::clicked, this, [this] { choose(Choice::Cancel); });
  connect(scan_, &QPushButton::clicked, this, [this] { choose(Choice::Scan); });
  connect(browse_, &QPushButton::clicked, this, [this] { chooseFolder(); });
  connect(paper_, &QComboBox::currentIndexChanged, this, [this] { updatePixelSize(); });
  // The text signal covers typed values as well as picked ones. Typing 600 recomputes the size at
  // 6, 60 and 600.
  connect(resolution_, &QComboBox::currentTextChanged, this, [this] { updatePixelSize(); });
  connect(useFolder_, &QRadioButton::toggled, this, [this](bool on) {
    folder_->setEnabled(on);
    browse_->setEnabled(on);
  });
  connect(languageBox_, &QComboBox::activated, this, [this](int index) {
    language_ = index;
    retranslate(language_);
  });
  // toggled reports changes only, so the starting state is set here.
  folder_->setEnabled(useFolder_->isChecked());
  browse_->setEnabled(useFolder_->isChecked());
}

SetupForm SetupDialog::form() const {
  // Starting from initial_ keeps what the controls cannot supply: a resolution that is empty,
  // unreadable or out of range, say 0.5, leaves the one the dialog opened with.
  SetupForm f = initial_;
  bool ok = false;
  double dpi = QLocale::c().toDouble(resolution_->currentText().trimmed(), &ok);
  if (ok && dpi >= 1.0 && dpi <= kMaxResolution) f.resolution = dpi;
  f.pixelType = static_cast<PixelType>(std::clamp(pixelType_->currentIndex(), 0, 2));
  f.paper = static_cast<Paper>(std::clamp(paper_->currentIndex(), 0, 2));
  f.width = width_->value();
  f.height = height_->value();
  f.pageCount = pageCount_->value();
  f.useImageFolder = useFolder_->isChecked();
  f.imageFolder = folder_->text().toStdString();
  f.language = language_;
  return f;
}

void SetupDialog::updatePixelSize() {
  SetupForm f = form();
  bool custom = f.paper == Paper::Custom;
  width_->setEnabled(custom);
  height_->setEnabled(custom);
  // For fixed paper the boxes show the computed size. Custom leaves their values alone, so going
  // from A4 to Custom starts from A4's pixels.
  if (!custom) {
    width_->setValue(static_cast<int>(std::min<std::int64_t>(formWidth(f), kMaxPageSide)));
    height_->setValue(static_cast<int>(std::min<std::int64_t>(formHeight(f), kMaxPageSide)));
  }
}

void SetupDialog::chooseFolder() {
  QString chosen = QFileDialog::getExistingDirectory(
      this, text("VFImageFolder"), folder_->text(),
      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

QString SetupDialog::text(const char* key) const {
  return qs(fb::lookupText(texts_->folder, key));
}

void SetupDialog::retranslate(std::int64_t language) {
  std::string folder(l10n::folderForLanguage(language));
  if (folder != tableFolder_) {
    texts_->folder = fb::LanguageFolder::load(resources_ + "/" + folder);
    tableFolder_ = folder;
  }
  setWindowTitle(text("VFTitle"));
  resolutionLabel_->setText(text("VFResolution"));
  pixelTypeLabel_->setText(text("VFPixelType"));
  // Renaming the items in place keeps the selection, which clearing and refilling the list would
  // lose.
  pixelType_->setItemText(0, text("VFBlackWhite"));
  pixelType_->setItemText(1, text("VFGray"));
  pixelType_->setItemText(2, text("VFColor"));
  paperLabel_->setText(text("VFPaperSize"));
  paper_->setItemText(0, text("VFA4"));
  paper_->setItemText(1, text("VFLetter"));
  paper_->setItemText(2, text("VFCustom"));
  widthLabel_->setText(text("VFWidth"));
  heightLabel_->setText(text("VFHeight"));
  pageCountLabel_->setText(text("VFPageCount"));
  generated_->setText(text("VFGenerated"));
  useFolder_->setText(text("VFImageFolder"));
  browse_->setText(text("VFBrowse"));
  languageLabel_->setText(text("VFLanguage"));
  ok_->setText(text("VFOK"));
  cancel_->setText(text("VFCancel"));
  scan_->setText(text("VFScan"));
}

void SetupDialog::choose(Choice choice) {
  if (chosen_) return;
  // Set before the handler runs, so that if the handler closes the dialog, reject() goes straight
  // to QDialog and the handler is not called a second time. The handler must not delete the dialog
  // outright, as accept() or reject() still runs on it afterwards.
  chosen_ = true;
  if (handler_) handler_(choice);
  if (choice == Choice::Cancel)
    QDialog::reject();
  else
    QDialog::accept();
}

void SetupDialog::reject() {
  // The window's close button and Escape end the dialog as Cancel does.
  if (!chosen_)
    choose(Choice::Cancel);
  else
    QDialog::reject();
}

}  // namespace fb::virtualfeeder
