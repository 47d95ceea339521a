#include "sources/sane/qt/QtBridgeUi.h"

#include <QApplication>
#include <QMessageBox>

#include "sources/sane/qt/SetupDialog.h"

namespace fb::sanebridge {

QtBridgeUi::QtBridgeUi() = default;

QtBridgeUi::~QtBridgeUi() {
  dismissSetup();
}

bool QtBridgeUi::windowsAvailable() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool QtBridgeUi::showSetup(SetupHost& host) {
  if (!windowsAvailable()) return headless_.showSetup(host);
  dismissSetup();
  dialog_ = new SetupDialog(host, QApplication::activeWindow());
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  return true;
}

void QtBridgeUi::dismissSetup() {
  if (!dialog_) return;
  SetupDialog* dialog = dialog_;
  dialog_ = nullptr;
  // Widgets cannot outlive the application; once it is gone the dialog is left to the process.
  if (QCoreApplication::instance()) delete dialog;
}

void QtBridgeUi::tell(const std::string& title, const std::string& message) {
  if (!windowsAvailable()) return;
  // Modeless and self-deleting, with no code of the plugin behind it (this module stays
  // loaded), so it may stay open after the source is closed and the plugin is gone. A call the
  // program makes on a thread of its own (one that waits for the device) gets its box on the
  // application's thread, as widgets must be made there.
  QString boxTitle = QString::fromStdString(title);
  QString boxText = QString::fromStdString(message);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [boxTitle, boxText] {
        auto* box = new QMessageBox(QMessageBox::Warning, boxTitle, boxText, QMessageBox::Ok,
                                    QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
      },
      Qt::AutoConnection);
}

}  // namespace fb::sanebridge
