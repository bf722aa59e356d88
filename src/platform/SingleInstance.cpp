#include "platform/SingleInstance.h"

#include "platform/TempFolder.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/un.h>

namespace pictova {

namespace {
const QByteArray kReopen(InstanceClient::kReopen);
const QByteArray kDone(InstanceClient::kDone);
}  // namespace

// Whoever connects has a moment to send its line, and only a few may be
// connected at once (the oldest goes first): connections held open without a
// word can't take the descriptors the application's own work needs.
void SingleInstance::accept() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        while (connections_.size() >= kMaxConnections) drop(connections_.takeFirst());
        connections_.append(s);
        connect(s, &QLocalSocket::disconnected, this, [this, s] { drop(s); });
        QTimer::singleShot(kLineWaitMs, s, [this, s] { drop(s); });
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (s->bytesAvailable() > 64) {  // not one of ours
                drop(s);
                return;
            }
            if (!s->canReadLine()) return;
            const QByteArray line = s->readLine(64);
            if (line != kReopen) {
                drop(s);
                return;
            }
            s->write(kDone);
            s->flush();
            connections_.removeOne(s);
            s->disconnectFromServer();  // once the answer is out
            if (reopen_) reopen_();
        });
    }
}

void SingleInstance::drop(QLocalSocket* s) {
    connections_.removeOne(s);
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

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

namespace {

bool fitsSocket(const QString& path) {
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

}  // namespace

QString SingleInstance::defaultPath() {
    const std::optional<QString> root = TempFolder::root();
    if (!root) return {};
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString path = *root + QLatin1Char('/') + socketName(display);
    if (fitsSocket(path)) return path;
    // A socket's path is short: when the private folder lies too deep for
    // one, the socket goes in the short private folder, where the starting
    // program looks then too.
    const std::optional<QString> shortRoot = TempFolder::rootIn(QString::fromLatin1(InstanceClient::kShortParent), false);
    if (!shortRoot) return {};
    const QString shorter = *shortRoot + QLatin1Char('/') + socketName(display);
    return fitsSocket(shorter) ? shorter : QString();
}

SingleInstance::SingleInstance(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

namespace {

// The path as the socket calls take it; empty when it can't be one.
QByteArray nativePath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    return native.contains('\0') ? QByteArray() : native;
}

}  // namespace

SingleInstance::Answer SingleInstance::ask(const QString& path, int timeoutMs) {
    return InstanceClient::ask(nativePath(path).constData(), timeoutMs);
}

SingleInstance::Answer SingleInstance::askRunning(int timeoutMs) { return ask(path_, timeoutMs); }

bool SingleInstance::listen(std::function<void()> reopen) {
    if (path_.isEmpty()) return false;
    reopen_ = std::move(reopen);
    delete server_;
    server_ = new QLocalServer(this);
    server_->setMaxPendingConnections(8);
    // The folder is the user's alone, so the socket needs no mode of its own
    // (which would make the server replace a socket that is in use).
    if (!server_->listen(path_)) {
        // A socket file is there: in use by a live instance (even one that
        // is stopped and takes no connections), or left behind.
        if (InstanceClient::someoneListens(nativePath(path_).constData())) return false;
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

}  // namespace pictova
