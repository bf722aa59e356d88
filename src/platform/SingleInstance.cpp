#include "platform/SingleInstance.h"

#include "platform/TempFolder.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pictova {

namespace {
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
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

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

SingleInstance::Answer askOn(int fd, const QByteArray& path, Clock::time_point deadline) {
    using Answer = SingleInstance::Answer;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path) return Answer::none;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
        if (errno == EINTR) continue;
        // A listener whose queue of connections is full: it takes none, so
        // it is asked again until the wait is over.
        if (errno == EAGAIN) {
            if (msLeft(deadline) == 0) return Answer::notAnswering;
            const timespec pause{0, 20 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
            continue;
        }
        return Answer::none;  // no socket, or nobody behind it
    }
    const char* line = kReopen.constData();
    qsizetype left = kReopen.size();
    while (left > 0) {
        if (!waitFor(fd, POLLOUT, deadline)) return Answer::notAnswering;
        const ssize_t n = ::send(fd, line, size_t(left), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Answer::notAnswering;
        line += n;
        left -= n;
    }
    // Its answer means the request has been handled.
    QByteArray got;
    while (got.size() < kDone.size()) {
        if (!waitFor(fd, POLLIN, deadline)) return Answer::notAnswering;
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Answer::notAnswering;  // closed without a word
        got.append(buffer, n);
    }
    return got.startsWith(kDone) ? Answer::answered : Answer::notAnswering;
}

// True when a socket at `path` takes connections or has a full queue of
// them; false for no socket or one that nobody listens on.
bool someoneListens(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    const bool listens = rc == 0 || errno == EAGAIN;
    ::close(fd);
    return listens;
}

}  // namespace

SingleInstance::Answer SingleInstance::ask(const QString& path, int timeoutMs) {
    if (path.isEmpty()) return Answer::none;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Answer::none;
    const Answer answer = askOn(fd, QFile::encodeName(path), deadline);
    ::close(fd);
    return answer;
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
        if (someoneListens(path_)) return false;
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

}  // namespace pictova
