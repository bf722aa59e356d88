// One application per user and display, and the presence switch.

#include "platform/SingleInstance.h"
#include "platform/widgets/Presence.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pictova;

namespace {

using Answer = SingleInstance::Answer;

// Asks from another thread, so this one keeps serving.
bool askFromElsewhere(const QString& path) {
    QFuture<bool> asked = QtConcurrent::run([path] {
        SingleInstance second(path);
        return second.askRunning(3000) == Answer::answered;
    });
    while (!asked.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return asked.result();
}

// A socket file whose owner is gone, as an instance that was killed leaves it.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));
}

// A client that connects and never sends: the descriptor of its end, or -1.
int connectSilently(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the other end has closed the connection.
bool closedByServer(int fd) {
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void socketNames_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::newRow("local") << ":0" << "instance-_0";
        QTest::newRow("screen") << ":1.0" << "instance-_1.0";
        QTest::newRow("remote with a path") << "host/../x:10" << "instance-host_.._x_10";
        QTest::newRow("none") << "" << "instance-";
    }
    void socketNames() {
        QFETCH(QString, display);
        QFETCH(QString, name);
        QCOMPARE(SingleInstance::socketName(display), name);
    }

    // The small starting program finds the socket from the environment
    // alone: wherever the application's folder is already there, it names
    // the very path the application listens on; where it can't tell, it
    // names none and leaves the asking to the application.
    void theStartingProgramFindsTheSameSocket_data() {
        QTest::addColumn<bool>("runtimePrivate");
        QTest::addColumn<QString>("tmpSuffix");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("deep");  // a folder inside the runtime or temp folder, as their path
        QTest::newRow("runtime folder") << true << "" << QByteArray(":0") << true << "";
        QTest::newRow("runtime folder, screen") << true << "" << QByteArray("host/x:1.0") << true << "";
        QTest::newRow("open runtime folder: temp folder") << false << "" << QByteArray(":7") << true << "";
        QTest::newRow("temp folder named with a slash") << false << "/" << QByteArray(":7") << true << "";
        QTest::newRow("temp folder through ..") << false << "/../tmp" << QByteArray(":7") << false << "";
        QTest::newRow("display not ASCII") << true << "" << QByteArray(":\xc3\xa9") << false << "";
        QTest::newRow("no display") << true << "" << QByteArray() << true << "";
        // A path too long for a socket: both go to the short folder, shared
        // by every run of this user, so the display is this run's own.
        const QString deep = QString(120, u'd');
        const QByteArray run = QByteArray::number(QCoreApplication::applicationPid());
        QTest::newRow("deep runtime folder") << true << "" << ":deep-runtime-" + run << true << deep;
        QTest::newRow("deep temp folder") << false << "" << ":deep-temp-" + run << true << deep;
        QTest::newRow("too long even there") << true << "" << QByteArray(":" + QByteArray(120, 'x')) << false << deep;
    }
    void theStartingProgramFindsTheSameSocket() {
        QFETCH(bool, runtimePrivate);
        QFETCH(QString, tmpSuffix);
        QFETCH(QByteArray, display);
        QFETCH(bool, found);
        QFETCH(QString, deep);
        QTemporaryDir runtimeTop, temp;
        QVERIFY(runtimeTop.isValid() && temp.isValid());
        const QString tmp = QStringLiteral("tmp") + (deep.isEmpty() || runtimePrivate ? QString() : QLatin1Char('/') + deep);
        QVERIFY(QDir(temp.path()).mkpath(tmp));
        QString runtimePath = runtimeTop.path();
        if (!deep.isEmpty() && runtimePrivate) {
            QVERIFY(QDir(runtimePath).mkdir(deep));
            runtimePath += QLatin1Char('/') + deep;
        }
        QVERIFY(QFile::setPermissions(runtimePath, runtimePrivate ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                       QFile::ReadOther | QFile::ExeOther));
        const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "DISPLAY", "WAYLAND_DISPLAY"};
        std::optional<QByteArray> saved[4];
        for (int i = 0; i < 4; ++i)
            if (qEnvironmentVariableIsSet(names[i])) saved[i] = qgetenv(names[i]);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimePath));
        qputenv("TMPDIR", QFile::encodeName(temp.filePath(tmp) + tmpSuffix));
        qputenv("DISPLAY", display);
        qunsetenv("WAYLAND_DISPLAY");
        char path[4096];
        // Before the application made its folder there is nothing to ask.
        const bool before = InstanceClient::existingSocketPath(path, sizeof path);
        const QString listening = SingleInstance::defaultPath();
        const bool after = InstanceClient::existingSocketPath(path, sizeof path);
        const QString named = after ? QFile::decodeName(path) : QString();
        for (int i = 0; i < 4; ++i) {
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
        QVERIFY(!before);
        QCOMPARE(listening.isEmpty(), display.size() > 100);  // only the long display has nowhere to go
        QCOMPARE(after, found);
        if (!found) return;
        QCOMPARE(named, listening);
        if (deep.isEmpty())
            QVERIFY(named.startsWith(runtimePrivate ? runtimePath : temp.path()));
        else
            QCOMPARE(QFileInfo(named).path(), QStringLiteral("/tmp/pictova-%1").arg(::geteuid()));
        // And it is asked there: with the application listening, it answers.
        int reopened = 0;
        SingleInstance first(listening);
        QVERIFY(first.listen([&] { ++reopened; }));
        const QByteArray native = QFile::encodeName(named);
        QFuture<Answer> asked = QtConcurrent::run([native] { return InstanceClient::ask(native.constData(), 3000); });
        while (!asked.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCOMPARE(asked.result(), Answer::answered);
        QTRY_COMPARE(reopened, 1);
    }

    void aSecondStartReachesTheFirst() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance-test"));
        QCOMPARE(SingleInstance(path).askRunning(200), Answer::none);  // nobody there yet

        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        QVERIFY(askFromElsewhere(path));
        QTRY_COMPARE(reopened, 1);
        QVERIFY(askFromElsewhere(path));
        QTRY_COMPARE(reopened, 2);

        // Another listener can't take the socket while the first one runs.
        SingleInstance rival(path);
        QVERIFY(!rival.listen([] {}));
    }

    void aSocketLeftBehindIsTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance-stale"));
        leaveStaleSocket(path);
        QCOMPARE(SingleInstance(path).askRunning(200), Answer::none);
        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        QVERIFY(askFromElsewhere(path));
        QTRY_COMPARE(reopened, 1);
    }

    // Something listens on the socket but gives no answer: the running
    // instance is stopped or hung (here: this thread, which doesn't turn its
    // event loop while it asks), or it closes the connection without a word.
    // Asking ends after the wait with that answer, and the socket stays the
    // listener's.
    void aListenerThatDoesNotAnswer_data() {
        QTest::addColumn<bool>("hangsUp");
        QTest::newRow("silent") << false;
        QTest::newRow("hangs up") << true;
    }
    void aListenerThatDoesNotAnswer() {
        QFETCH(bool, hangsUp);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance-hung"));
        if (hangsUp) {
            // A listener that closes every connection at once.
            QLocalServer closer;
            QVERIFY(closer.listen(path));
            connect(&closer, &QLocalServer::newConnection, &closer, [&closer] {
                while (QLocalSocket* s = closer.nextPendingConnection()) s->abort();
            });
            QFuture<Answer> asked = QtConcurrent::run([path] { return SingleInstance::ask(path, 3000); });
            while (!asked.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCOMPARE(asked.result(), Answer::notAnswering);
            return;
        }
        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        QCOMPARE(SingleInstance::ask(path, 300), Answer::notAnswering);
        QCOMPARE(reopened, 0);
        SingleInstance rival(path);
        QVERIFY(!rival.listen([] {}));
        // Once it turns its loop again, it answers the next start.
        QVERIFY(askFromElsewhere(path));
        QTRY_VERIFY(reopened >= 1);
    }

    void aPathTooLongForASocketFindsNobody() {
        QCOMPARE(SingleInstance::ask(QStringLiteral("/tmp/") + QString(200, u'x'), 200), Answer::none);
        QCOMPARE(SingleInstance::ask(QString(), 200), Answer::none);
    }

    void somethingElseOnTheSocketChangesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance-noise"));
        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        QFuture<void> noise = QtConcurrent::run([path] {
            QLocalSocket s;
            s.connectToServer(path);
            if (!s.waitForConnected(2000)) return;
            s.write(QByteArray(200, 'x') + "\nreopen\n");
            s.waitForBytesWritten(2000);
            s.waitForDisconnected(2000);
        });
        while (!noise.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        QCOMPARE(reopened, 0);
    }

    // Connections that never send hold no descriptors of the application for
    // long: a few are kept at a time, and each only for a moment; a real
    // second start still gets through meanwhile.
    void silentConnectionsAreClosedAndBounded() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance-silent"));
        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        const int before = openDescriptors();
        constexpr int kClients = 40;
        QList<int> clients;
        for (int i = 0; i < kClients; ++i) {
            const int fd = connectSilently(path);
            QVERIFY(fd >= 0);
            clients.append(fd);
            QCoreApplication::processEvents();  // the server takes each as it comes
        }
        QTest::qWait(50);
        // Ours: the clients' ends, and at most the bound of the server's.
        QVERIFY2(openDescriptors() - before <= kClients + SingleInstance::kMaxConnections,
                 qPrintable(QString::number(openDescriptors() - before)));
        QVERIFY(askFromElsewhere(path));
        QTRY_COMPARE(reopened, 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(clients.begin(), clients.end(), closedByServer),
                                 SingleInstance::kLineWaitMs * 3);
        for (int fd : clients) ::close(fd);
        QTRY_VERIFY(openDescriptors() <= before);
    }

    void presenceActivatesOnlyWhenTurningRegular() {
        Presence& presence = Presence::shared();
        int activations = 0;
        presence.activate = [&] { ++activations; };
        QCOMPARE(presence.policy(), Presence::Policy::accessory);
        QVERIFY(!presence.apply(Presence::Policy::accessory));
        QVERIFY(presence.apply(Presence::Policy::regular));
        QCOMPARE(activations, 1);
        QVERIFY(!presence.apply(Presence::Policy::regular));
        QCOMPARE(activations, 1);
        QVERIFY(presence.apply(Presence::Policy::accessory));
        QCOMPARE(activations, 1);
        QCOMPARE(presence.policy(), Presence::Policy::accessory);
        presence.activate = &Presence::raiseNewestWindow;
    }

    void turningRegularBringsTheNewestWindowForward() {
        Presence::shared();  // watches windows from now on
        QWidget older, newer, hidden;
        older.show();
        newer.show();
        hidden.show();
        hidden.hide();  // shown last, but gone again
        older.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &older);
        Presence::raiseNewestWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &newer);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
