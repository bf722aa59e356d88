#include "platform/SingleInstance.h"

#include "platform/TempFolder.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace pictova {

namespace {
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
}  // namespace

QString SingleInstance::socketName(const QString& display) {
    QString name = QStringLiteral("instance-") + display;
    for (qsizetype i = 9; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'-' || c == u'_';
        if (!plain) name[i] = u'_';
    }
    return name;
}

QString SingleInstance::defaultPath() {
    const std::optional<QString> root = TempFolder::root();
    if (!root) return {};
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return *root + QLatin1Char('/') + socketName(display);
}

SingleInstance::SingleInstance(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

bool SingleInstance::askRunning(int timeoutMs) {
    if (path_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kReopen);
    socket.waitForBytesWritten(timeoutMs);
    // Wait for the answer, so the request is handled before this process ends.
    while (socket.bytesAvailable() < kDone.size() && socket.waitForReadyRead(timeoutMs)) {
    }
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> reopen) {
    if (path_.isEmpty()) return false;
    reopen_ = std::move(reopen);
    delete server_;
    server_ = new QLocalServer(this);
    server_->setMaxPendingConnections(8);
    // The folder is the user's alone, so the socket needs no mode of its own
    // (which would make the server replace a socket that is in use).
    if (!server_->listen(path_)) {
        // A socket file is there: in use by a live instance, or left behind.
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(500)) return false;
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->bytesAvailable() > 64) {  // not one of ours
                    s->abort();
                    return;
                }
                if (!s->canReadLine()) return;
                const QByteArray line = s->readLine(64);
                if (line == kReopen) {
                    s->write(kDone);
                    s->flush();
                    if (reopen_) reopen_();
                } else {
                    s->abort();
                }
            });
        }
    });
    return true;
}

}  // namespace pictova
