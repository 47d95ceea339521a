/*
 * Builds the setup form and fills it in stages as the host's answers come in. The constructor asks
 * for the devices and starts a timer; poll() passes the list to fillDevice(), which asks for the
 * selected device's choices through fillForDevice(), and a later poll() passes those to
 * fillChoices(). waiting_ says which answer is due, and the timer runs only while one is. Each
 * combo box has a vector of Choice items in the same order, so that a box's index finds the value
 * to store; changes() reads them that way, and finishWith() ends the dialog.
 */
#include "sources/sane/qt/SetupDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace fb::sanebridge {

namespace {
QString q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

SetupDialog::SetupDialog(SetupHost& host, QWidget* parent)
    : QDialog(parent),
      host_(host),
      settings_(host.settings()),
      texts_(host.resourcesFolder(), host.settings().language) {
  setModal(false);
  auto* form = new QFormLayout;
  auto addRow = [&](QLabel*& label, QComboBox*& box, const char* name) {
    label = new QLabel(this);
    box = new QComboBox(this);
    box->setObjectName(name);
    form->addRow(label, box);
  };
  addRow(deviceLabel_, device_, "device");
  addRow(sourceLabel_, source_, "source");
  addRow(modeLabel_, mode_, "mode");
  addRow(resolutionLabel_, resolution_, "resolution");
  addRow(paperLabel_, paper_, "paper");
  addRow(languageLabel_, language_, "language");
  message_ = new QLabel(this);
  message_->setObjectName("message");
  message_->setWordWrap(true);
  message_->hide();

  ok_ = new QPushButton(this);
  ok_->setObjectName("ok");
  ok_->setDefault(true);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("cancel");
  scan_ = new QPushButton(this);
  scan_->setObjectName("scan");
  // The platform's order of the buttons, the same as the virtual feeder's dialog.
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(scan_, QDialogButtonBox::ActionRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);

  const ChoiceList languages = languageChoices(settings_.language);
  languages_ = languages.items;
  fill(language_, languages);
  // The language box and Cancel stay usable while the devices are looked for.
  for (QWidget* w :
       std::initializer_list<QWidget*>{device_, source_, mode_, resolution_, paper_, ok_, scan_})
    w->setEnabled(false);
  showMessage("SBLookingForScanners");
  // Needs the labels, boxes and buttons made above. It also fills the paper list for the first
  // time.
  applyTexts();
  // Polled often enough to feel immediate, and once at once for a host that answers at once.
  poll_ = new QTimer(this);
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, [this] { poll(); });
  host_.startDevices();
  poll_->start();
  poll();

  connect(ok_, &QPushButton::clicked, this, [this] { finishWith(SetupOutcome::Ok, true); });
  connect(scan_, &QPushButton::clicked, this, [this] { finishWith(SetupOutcome::Transfer, true); });
  connect(cancel_, &QPushButton::clicked, this,
          [this] { finishWith(SetupOutcome::CloseRequest, false); });
  // activated comes only from the user's choice, not from setCurrentIndex(), so filling a box in
  // code does not start another reading of the device.
  connect(device_, &QComboBox::activated, this, [this](int) { fillForDevice(); });
  connect(language_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(languages_.size())) return;
    // Changes only the dialog's own words; the language is stored with the other choices when OK
    // or Scan is pressed.
    texts_ = BridgeTexts(host_.resourcesFolder(), std::stoll(languages_[index].value));
    applyTexts();
  });
}

void SetupDialog::fill(QComboBox* box, const ChoiceList& list) {
  box->clear();
  for (const Choice& c : list.items) box->addItem(q(c.label));
  // Adding items to an empty box may select the first one, so the list's own selection is set
  // last.
  box->setCurrentIndex(list.selected);
}

void SetupDialog::poll() {
  if (waiting_ == Waiting::Devices) {
    if (auto devices = host_.pollDevices()) {
      // Cleared before the fill, because fillDevice() can set waiting_ to Choices and even call
      // poll() again; clearing it afterwards would lose that request.
      waiting_ = Waiting::Nothing;
      fillDevice(*devices);
    }
  } else if (waiting_ == Waiting::Choices) {
    if (auto answer = host_.pollChoices()) {
      waiting_ = Waiting::Nothing;
      fillChoices(*answer);
    }
  }
  // Checked after the fills: a device list that led to a request for choices keeps the timer
  // running.
  if (waiting_ == Waiting::Nothing) poll_->stop();
}

void SetupDialog::fillDevice(const std::vector<DeviceEntry>& devices) {
  const ChoiceList list = deviceChoices(devices, settings_.device, host_.currentDevice());
  devices_ = list.items;
  fill(device_, list);
  device_->setEnabled(!devices_.empty());
  fillForDevice();
}

void SetupDialog::showMessage(const char* key, const std::string& detail) {
  // Kept so that applyTexts() can show the same message in another language. Only the pointer is
  // stored, so the key must outlive the dialog, as a string literal does.
  messageKey_ = key;
  messageDetail_ = detail;
  if (!key) {
    message_->hide();
    return;
  }
  message_->setText(q(texts_.text(key, detail)));
  message_->show();
}

void SetupDialog::setUsable(bool usable) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{source_, mode_, resolution_, paper_, ok_, scan_})
    w->setEnabled(usable);
  // Overrides the loop above for a device that offers no sources.
  source_->setEnabled(usable && !sources_.empty());
}

void SetupDialog::fillForDevice() {
  // The old device's items go at once, so changes() cannot pair its source, mode or resolution
  // with the newly chosen device.
  sources_.clear();
  modes_.clear();
  resolutions_.clear();
  choices_.reset();
  source_->clear();
  mode_->clear();
  resolution_->clear();
  setUsable(false);
  const int index = device_->currentIndex();
  if (devices_.empty()) {
    showMessage("SBNoDevice");
  } else if (index >= 0 && index < static_cast<int>(devices_.size())) {
    // Another device is not chosen while this one is read.
    device_->setEnabled(false);
    showMessage("SBReadingScanner");
    waiting_ = Waiting::Choices;
    host_.startChoices(devices_[index].value);
    poll_->start();
    poll();
  } else {
    showMessage(nullptr);
  }
}

void SetupDialog::fillChoices(const SetupHost::ChoicesAnswer& answer) {
  // Done for a failed answer too, so that the user can choose another device, or the same one
  // again to retry.
  device_->setEnabled(true);
  if (!answer.choices) {
    showMessage("SBDeviceError", answer.why);
    return;
  }
  showMessage(nullptr);
  choices_ = answer.choices;
  // The stored settings pick the selection for each newly read device, not what was chosen for the
  // previous one.
  const ChoiceList sources = sourceChoices(*choices_, settings_.source, texts_);
  const ChoiceList modes = modeChoices(*choices_, settings_.mode, settings_.depth, texts_);
  const ChoiceList resolutions = resolutionChoices(*choices_, settings_.resolution);
  sources_ = sources.items;
  modes_ = modes.items;
  resolutions_ = resolutions.items;
  fill(source_, sources);
  fill(mode_, modes);
  fill(resolution_, resolutions);
  setUsable(true);
}

void SetupDialog::applyTexts() {
  setWindowTitle(q(texts_.text("SBTitle")));
  deviceLabel_->setText(q(texts_.text("SBDevice")));
  sourceLabel_->setText(q(texts_.text("SBSource")));
  modeLabel_->setText(q(texts_.text("SBMode")));
  resolutionLabel_->setText(q(texts_.text("SBResolution")));
  paperLabel_->setText(q(texts_.text("SBPaperSize")));
  languageLabel_->setText(q(texts_.text("SBLanguage")));
  ok_->setText(q(texts_.text("SBOK")));
  cancel_->setText(q(texts_.text("SBCancel")));
  scan_->setText(q(texts_.text("SBScan")));
  if (messageKey_) message_->setText(q(texts_.text(messageKey_, messageDetail_)));

  // Lists whose entries are the bridge's own words are made again in the new language, keeping
  // what is chosen.
  const int paper = paper_->currentIndex();
  const ChoiceList papers = paperChoices(settings_.paperSize, texts_);
  papers_ = papers.items;
  fill(paper_, papers);
  // Refilling selected the stored paper size again, so the index read before it is put back: with
  // entry 2 chosen and entry 0 stored, the box returns to 2. On the first call the box was empty,
  // the index was -1 and the stored size stands.
  if (paper >= 0) paper_->setCurrentIndex(paper);
  const int source = source_->currentIndex(), mode = mode_->currentIndex();
  // The choices already read: the device is not asked again.
  if (choices_) {
    ChoiceList sources = sourceChoices(*choices_, settings_.source, texts_);
    ChoiceList modes = modeChoices(*choices_, settings_.mode, settings_.depth, texts_);
    // An index of -1 means nothing was chosen, and the selection made from the settings is kept.
    if (source >= 0) sources.selected = source;
    if (mode >= 0) modes.selected = mode;
    sources_ = sources.items;
    modes_ = modes.items;
    fill(source_, sources);
    fill(mode_, modes);
  }
}

fb::plist::Dictionary SetupDialog::changes() const {
  fb::plist::Dictionary out;
  // Gives null for an empty box or one with no selection, and the key is then left out instead of
  // being stored empty. While a device's choices are being read, for example, Source, Mode and
  // Resolution are missing.
  auto chosen = [](const QComboBox* box, const std::vector<Choice>& items) -> const Choice* {
    const int i = box->currentIndex();
    return i >= 0 && i < static_cast<int>(items.size()) ? &items[i] : nullptr;
  };
  if (const Choice* c = chosen(device_, devices_)) out["Device"] = c->value;
  if (const Choice* c = chosen(source_, sources_)) out["Source"] = c->value;
  if (const Choice* c = chosen(mode_, modes_)) {
    out["Mode"] = c->value;
    // Only some modes carry a depth; for the others no Depth is written.
    if (c->depth) out["Depth"] = *c->depth;
  }
  if (const Choice* c = chosen(resolution_, resolutions_))
    out["Resolution"] = static_cast<std::int64_t>(std::stoll(c->value));
  if (const Choice* c = chosen(paper_, papers_)) out["PaperSize"] = c->value;
  if (const Choice* c = chosen(language_, languages_))
    out["Language"] = static_cast<std::int64_t>(std::stoll(c->value));
  return out;
}

void SetupDialog::finishWith(SetupOutcome outcome, bool store) {
  if (finished_) return;
  // Set before anything else, so that a second way out, such as closing the window after OK,
  // neither stores nor reports again.
  finished_ = true;
  // What is still asked of the device is dropped by the bridge when it dismisses the dialog.
  poll_->stop();
  // Stored before finish(), so that the host has the new settings when it learns the outcome.
  if (store) host_.updateSettings(changes());
  hide();
  host_.finish(outcome);
}

void SetupDialog::closeEvent(QCloseEvent* event) {
  finishWith(SetupOutcome::CloseRequest, false);
  event->accept();
}

// Escape arrives here. The base class is not called, since finishWith() already hides the dialog
// and tells the host.
void SetupDialog::reject() {
  finishWith(SetupOutcome::CloseRequest, false);
}

}  // namespace fb::sanebridge
