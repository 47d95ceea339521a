/*
 * Answers the application's requests for alerts, an About panel, a folder chooser, cursors, icons
 * and batch progress with Qt widgets, reaching the rest of the program through hooks, each of
 * which may be unset. Alerts and the chooser first bring Qt's own language up to date, then let
 * the observer see the dialog, then hold the loop's tasks until exec() returns. The About panel is
 * not modal and lives on in about_. The batch calls update two counters, from which
 * showBatchProgress() builds the text.
 */
#include "frontends/desktop/QtPresenter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>

#include "frontends/desktop/FileBrowser.h"
#include "frontends/desktop/QtLanguage.h"
#include "platform/ui/Window.h"

namespace fbdesk {

// Defined here so that the header can do without QTranslator. The unique_ptr to it needs the
// complete type where the presenter is destroyed, which is why the destructor is in this file too.
struct QtPresenter::Translators {
  QTranslator qtbase;
  bool installed = false;
};

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// A text of the language tables with its one argument ("%d" or "%@") filled in.
QString withArgument(QString format, const QString& value) {
  // Only the first marker found is filled, and "%d" is looked for before "%@": "Page %d" with 3
  // gives "Page 3". A format with neither comes back unchanged, so the value is then not shown.
  for (const char* marker : {"%d", "%@"}) {
    int at = format.indexOf(marker);
    if (at >= 0) return format.replace(at, 2, value);
  }
  return format;
}

}  // namespace

QtPresenter::QtPresenter(fb::QtRunLoop& loop, std::string resourcesFolder, Hooks hooks)
    : loop_(loop),
      resources_(std::move(resourcesFolder)),
      hooks_(std::move(hooks)),
      translators_(std::make_unique<Translators>()) {}

QtPresenter::~QtPresenter() {
  if (translators_->installed) QCoreApplication::removeTranslator(&translators_->qtbase);
  // A panel still open may have no parent to delete it. If it was closed or its parent has gone,
  // the QPointer is null and delete does nothing.
  delete about_.data();
}

QString QtPresenter::text(const char* key) const {
  return qs(hooks_.text ? hooks_.text(key) : std::string(key));
}

QWidget* QtPresenter::parentWidget() const {
  QWidget* main = hooks_.mainWidget ? hooks_.mainWidget() : nullptr;
  if (main && main->isVisible()) return main;
  return QApplication::activeWindow();
}

void QtPresenter::useInterfaceLanguageForQt() {
  std::string name = qtTranslationName(hooks_.languageFolder ? hooks_.languageFolder() : "");
  // Each alert, chooser and modal window comes through here, so an unchanged language must cost
  // little. The name is stored before loading, so a translation that fails to load is not tried
  // again until the language changes.
  if (name == qtLanguage_) return;
  qtLanguage_ = name;
  // The direction depends on the language alone and is set even when no translation can be loaded:
  // "ar" gives right to left, an empty name left to right.
  QGuiApplication::setLayoutDirection(name.empty() ? Qt::LeftToRight
                                                   : QLocale(qs(name)).textDirection());
  // One translator object serves the languages in turn, so it is taken out before it is loaded
  // anew. For an empty name it stays out and Qt shows its built-in English.
  if (translators_->installed) {
    QCoreApplication::removeTranslator(&translators_->qtbase);
    translators_->installed = false;
  }
  if (name.empty()) return;
  if (translators_->qtbase.load(qs("qtbase_" + name),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    translators_->installed = QCoreApplication::installTranslator(&translators_->qtbase);
}

int QtPresenter::runAlert(const fb::ui::Alert& alert) {
  useInterfaceLanguageForQt();
  QMessageBox box(parentWidget());
  box.setObjectName(qs("alert " + alert.key));
  box.setWindowTitle(qs(alert.title));
  box.setText(qs(alert.message));
  if (!alert.informativeText.empty()) box.setInformativeText(qs(alert.informativeText));
  box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
  QPushButton* button =
      box.addButton(alert.button.empty() ? text("OK") : qs(alert.button), QMessageBox::AcceptRole);
  box.setDefaultButton(button);
  box.setEscapeButton(button);
  // The observer runs before exec() blocks, so it has to arrange its answer for later, when the
  // nested event loop is running.
  if (observer_) observer_(box);
  fb::QtRunLoop::TaskHold hold(loop_);
  box.exec();
  return fb::ui::kAlertFirstButtonReturn;
}

void QtPresenter::runMessageBox(const std::string& message, const std::string& informativeText) {
  fb::ui::Alert alert;
  alert.key = "messageBox";
  alert.message = message;
  alert.informativeText = informativeText;
  runAlert(alert);
}

void QtPresenter::orderFrontStandardAboutPanel(const fb::ui::AboutPanelOptions& options) {
  // Deleted before the new parent is looked up, or the old panel could itself be the active window
  // and become the parent of its successor.
  delete about_.data();
  auto* panel = new QDialog(parentWidget());
  panel->setObjectName("aboutPanel");
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowTitle(qs(options.applicationName));
  auto* layout = new QVBoxLayout(panel);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setSpacing(8);
  layout->setContentsMargins(32, 24, 32, 16);

  auto* icon = new QLabel;
  icon->setObjectName("icon");
  QPixmap pixmap(qs(resources_ + "/" + options.iconName + ".png"));
  QSize size(static_cast<int>(options.iconSize.width), static_cast<int>(options.iconSize.height));
  // Fitted inside the requested size without distortion: a 128x64 picture for 64x64 becomes 64x32.
  // A zero or negative size leaves it as loaded, and a missing file gives an empty label.
  if (!pixmap.isNull() && size.isValid() && !size.isEmpty())
    pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  icon->setPixmap(pixmap);
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);

  auto line = [&](const QString& s, const char* name, bool heading) {
    auto* label = new QLabel(s);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (heading) {
      QFont font = label->font();
      font.setBold(true);
      font.setPointSizeF(font.pointSizeF() * 1.3);
      label->setFont(font);
    }
    layout->addWidget(label);
  };
  line(qs(options.applicationName), "applicationName", true);
  QString version = withArgument(text("VersionFormat"), qs(options.applicationVersion));
  // With the format "Version %@", application version 4.2 and version 107 this reads "Version 4.2
  // (107)"; an empty version adds no brackets.
  if (!options.version.empty()) version += qs(" (" + options.version + ")");
  line(version, "version", false);
  line(qs(options.copyright), "copyright", false);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(text("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, panel, &QDialog::accept);
  layout->addSpacing(8);
  layout->addWidget(buttons, 0, Qt::AlignCenter);

  about_ = panel;
  // The standard panel is not modal: the program goes on beside it.
  panel->show();
  panel->raise();
  panel->activateWindow();
}

int QtPresenter::runModalForWindow(fb::ui::Window& window) {
  QWidget* widget = hooks_.widgetFor ? hooks_.widgetFor(window) : nullptr;
  // Modality takes effect only when a widget is shown, so it is set before the model window is
  // brought up.
  if (widget) widget->setWindowModality(Qt::ApplicationModal);
  useInterfaceLanguageForQt();
  window.makeKeyAndOrderFront();
  return loop_.runModal();
}

std::optional<std::vector<std::string>> QtPresenter::runOpenPanel(
    const fb::ui::OpenPanelRequest& request) {
  useInterfaceLanguageForQt();
  QFileDialog dialog(parentWidget(), text("ChooseFolderTitle"));
  dialog.setObjectName("openPanel");
  if (request.canChooseDirectories && !request.canChooseFiles) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
  }
  dialog.setOption(QFileDialog::DontResolveSymlinks, true);
  if (!request.directory.empty()) dialog.setDirectory(qs(request.directory));
  dialog.setLabelText(QFileDialog::Accept, text("ChooseFolderButton"));
  dialog.setLabelText(QFileDialog::Reject, text("Cancel"));
  // Room for the columns of the folder list.
  dialog.resize(760, 480);
  if (observer_) observer_(dialog);
  fb::QtRunLoop::TaskHold hold(loop_);
  // Cancelling and an accepted but empty selection both give nullopt, so a returned list holds at
  // least one path, and exactly one unless several were allowed.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<std::string> chosen;
  for (const QString& path : dialog.selectedFiles()) {
    chosen.push_back(path.toStdString());
    if (!request.allowsMultipleSelection) break;
  }
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

bool QtPresenter::revealInFileBrowser(const std::string& path, const std::string&) {
  return revealInFileManager(path);
}

void QtPresenter::setCursor(const fb::ui::Cursor& cursor) {
  QWidget* main = hooks_.mainWidget ? hooks_.mainWidget() : nullptr;
  if (!main) return;
  QPixmap image(qs(cursor.imagePath));
  if (cursor.imagePath.empty() || image.isNull()) {
    main->unsetCursor();
    return;
  }
  main->setCursor(
      QCursor(image, static_cast<int>(cursor.hotSpot.x), static_cast<int>(cursor.hotSpot.y)));
}

void QtPresenter::setApplicationIconImage(const std::string& name) {
  QIcon icon;
  for (const std::string& file : {name + ".png", name + "_48.png"}) {
    QPixmap pixmap(qs(resources_ + "/" + file));
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

void QtPresenter::activateIgnoringOtherApps() {
  QWidget* main = hooks_.mainWidget ? hooks_.mainWidget() : nullptr;
  if (main && main->isVisible()) {
    main->raise();
    main->activateWindow();
  }
}

void QtPresenter::performApplicationCommand(const std::string& command) {
  QWidget* main = hooks_.mainWidget ? hooks_.mainWidget() : nullptr;
  if (!main) return;
  // Without an application to hide on this desktop, Hide minimises the window and Show All
  // brings it back; there are no other applications to hide.
  if (command == "hide") {
    main->showMinimized();
  } else if (command == "unhideAllApplications") {
    // Restored only from the minimised state: showNormal() would also shrink a maximised window.
    if (main->isMinimized()) main->showNormal();
    main->raise();
    main->activateWindow();
  }
}

void QtPresenter::batchStarted() {
  // Cleared before the first line is drawn, or it would start with the counts of the previous
  // batch.
  pagesReceived_ = 0;
  pagesBeingRecognised_ = 0;
  if (hooks_.setBatchRunning) hooks_.setBatchRunning(true, text("StopBatch"));
  showBatchProgress();
}

void QtPresenter::batchProgress(int pagesReceived) {
  pagesReceived_ = pagesReceived;
  showBatchProgress();
}

void QtPresenter::batchEnded() {
  if (hooks_.setBatchRunning) hooks_.setBatchRunning(false, text("StopBatch"));
  if (hooks_.showProgress) hooks_.showProgress({});
}

void QtPresenter::recognitionProgress(int pagesBeingRecognised) {
  pagesBeingRecognised_ = pagesBeingRecognised;
  showBatchProgress();
  // Reported from inside a wait for recognition that cannot return to the loop (the oldest
  // page holds a worker the next page needs): drawing only there, and nothing of the program's
  // own runs meanwhile. The batch's other waits return to the loop.
  fb::QtRunLoop::TaskHold hold(loop_);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtPresenter::showBatchProgress() {
  // Before the first page arrives the line announces page 1. With 3 received and 2 in recognition
  // there are two lines, the first with 3 and the second with 2.
  QString line = pagesReceived_ == 0
                     ? withArgument(text("ReceivingPage"), QString::number(1))
                     : withArgument(text("PagesReceived"), QString::number(pagesReceived_));
  if (pagesBeingRecognised_ > 0) {
    line += '\n' + withArgument(text("PagesRecognising"), QString::number(pagesBeingRecognised_));
  }
  if (hooks_.showProgress) hooks_.showProgress(line);
}

}  // namespace fbdesk
