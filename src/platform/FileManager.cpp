/*
 * Sends the files as URIs in one asynchronous session-bus call and keeps their paths for the reply
 * handler. Both an unreachable service and a failed call end in openFolders(), which opens folders
 * without selecting anything.
 */
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace pictova::FileManager {

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

void openFolders(const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        // Files that share a folder open it once: /a/x.png and /a/y.png give just /a, in
        // first-seen order.
        if (!folders.contains(folder)) folders.append(folder);
    }
    for (const QString& folder : folders) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool fileManagerReachable(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const auto* iface = bus.interface();
    if (iface->isServiceRegistered(service).value()) return true;
    // A file manager that is not running still counts when the bus can start it on demand, as the
    // call itself then does.
    const QStringList activatable = iface->activatableServiceNames().value();
    return activatable.contains(service);
}

}  // namespace

void showItems(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!fileManagerReachable(bus)) {
        openFolders(paths);
        return;
    }
    QStringList uris;
    for (const QString& path : paths) uris.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << uris << QString();
    // No reply within 5000 ms counts as an error too. The watcher has no parent, so the handler
    // must free it, deferred because it is still emitting; paths is copied to outlive this
    // function.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, paths] {
        if (QDBusPendingReply<>(*watcher).isError()) openFolders(paths);
        watcher->deleteLater();
    });
}

}  // namespace pictova::FileManager
