/*
 * Runs the feeder's setup as an application-modal Qt dialog and turns the button pressed there
 * into calls on the SetupHost. show() fills the dialog from the host's settings, gives it a
 * handler and returns; the handler later passes on the form's changes, if any, and then the
 * outcome. The handler keeps a bare pointer to the host, so the host must stay alive until the
 * dialog has finished or dismiss() has run.
 */
#include "sources/virtual/qt/QtSetupUi.h"

#include <QApplication>
#include <QMessageBox>

#include "sources/virtual/qt/SetupDialog.h"

namespace fb::virtualfeeder {

QtSetupUi::~QtSetupUi() {
  dismiss();
}

bool QtSetupUi::show(SetupHost& host) {
  // A QCoreApplication alone cannot carry widgets, so the cast also turns away console processes;
  // false means no dialog was opened.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  dismiss();
  auto* dialog = new SetupDialog(host.resourcesFolder(), formFromSettings(host.settings()),
                                 QApplication::activeWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  SetupHost* h = &host;
  dialog->setChoiceHandler([h, dialog](SetupDialog::Choice choice) {
    switch (choice) {
      case SetupDialog::Choice::Ok:
        h->updateSettings(changesFromForm(dialog->form()));
        h->finish(SetupOutcome::Ok);
        break;
      case SetupDialog::Choice::Scan:
        h->updateSettings(changesFromForm(dialog->form()));
        h->finish(SetupOutcome::Transfer);
        break;
      case SetupDialog::Choice::Cancel:
        h->finish(SetupOutcome::CloseRequest);
        break;
    }
  });
  dialog_ = dialog;
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return true;
}

void QtSetupUi::dismiss() {
  // Without the application the widgets are gone with it; nothing may be touched then.
  if (!dialog_ || !QCoreApplication::instance()) return;
  SetupDialog* dialog = dialog_.data();
  // Cleared first, so a nested dismiss() would find null and return. Dropping the handler next
  // keeps a late click or close from reaching the host.
  dialog_.clear();
  dialog->setChoiceHandler(nullptr);
  // Later, not at once: the source may dismiss the dialog from inside one of its own handlers.
  dialog->hide();
  dialog->deleteLater();
}

void QtSetupUi::tell(const std::string& title, const std::string& message) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title),
                              QString::fromStdString(message), QMessageBox::Ok,
                              QApplication::activeWindow());
  box->setObjectName("feederMessage");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

std::unique_ptr<SetupUi> makeQtSetupUi() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_unique<QtSetupUi>();
}

}  // namespace fb::virtualfeeder
