/*
 * Shows a path in two attempts: a message to the file manager on the session bus, then xdg-open if
 * no manager is offered or the message cannot be queued. Both get the path in the same form,
 * absolute and percent-encoded, so "/scans/a b" travels as "/scans/a%20b".
 */
#include "frontends/desktop/FileBrowser.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace fbdesk {

namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObject = "/org/freedesktop/FileManager1";

QString absolute(const std::string& path) {
  return QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
}

bool fileManagerOnBus(QDBusConnection& bus) {
  QDBusConnectionInterface* names = bus.interface();
  if (!names) return false;
  if (names->isServiceRegistered(kService).value()) return true;
  // A manager that is not running still counts if the bus can start it on demand.
  return names->activatableServiceNames().value().contains(kService);
}

}  // namespace

RevealRequest revealRequestFor(const std::string& path, bool isFolder) {
  return {isFolder ? "ShowFolders" : "ShowItems",
          {QUrl::fromLocalFile(absolute(path)).toString(QUrl::FullyEncoded)}};
}

QStringList xdgOpenArguments(const std::string& path, bool isFolder) {
  QString target = absolute(path);
  // xdg-open would open a file in its viewer, so its folder is passed instead.
  if (!isFolder) target = QFileInfo(target).absolutePath();
  return {QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)};
}

bool revealInFileManager(const std::string& path) {
  // A path that does not exist counts as a file here.
  const bool isFolder = QFileInfo(QString::fromStdString(path)).isDir();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && fileManagerOnBus(bus)) {
    RevealRequest request = revealRequestFor(path, isFolder);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kService, request.method);
    call << request.uris << QString();  // no start-up notification id
    // Sent without waiting: a file manager that starts slowly must not stall the window.
    if (bus.send(call)) return true;
  }
  // True means only that xdg-open was started, not that a window appeared.
  return QProcess::startDetached("xdg-open", xdgOpenArguments(path, isFolder));
}

}  // namespace fbdesk
