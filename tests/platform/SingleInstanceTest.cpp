// One application per user and display, and the presence switch.

#include "platform/SingleInstance.h"
#include "platform/widgets/Presence.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pictova;

namespace {

// Asks from another thread, so this one keeps serving.
bool askFromElsewhere(const QString& path) {
    // The worker copies path and builds its own SingleInstance, so the two threads share no
    // object. The listener under test lives on the calling thread and needs that thread's event
    // loop. A blocking wait here would keep it from answering, so the loop below processes events
    // until the answer is in.
    QFuture<bool> asked = QtConcurrent::run([path] {
        SingleInstance second(path);
        return second.askRunning(3000);
    });
    while (!asked.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return asked.result();
}

// A socket file whose owner is gone, as an instance that was killed leaves it.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first because the path is copied without its terminator; the bytes left over provide
    // it. The path must therefore be shorter than sun_path.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    // bind creates the socket file, and closing the descriptor doesn't remove it. With no listen
    // call and no owner, the file stays but nobody can accept a connection on it.
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Colons and slashes become underscores while dots and digits stay, so "host/../x:10" gives
    // "instance-host_.._x_10", a single file name that can't step into another folder. An empty
    // display still gives a usable name.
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

    void aSecondStartReachesTheFirst() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance-test"));
        QVERIFY(!SingleInstance(path).askRunning(200));  // nobody there yet

        // Declared before the listener, whose callback refers to it, so it is destroyed after the
        // listener.
        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        QVERIFY(askFromElsewhere(path));
        // The asker can have its answer before the callback has run, so this keeps processing
        // events until the count is right. The second request must raise it to exactly 2.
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
        // The file exists, yet asking must fail as if nobody were there; listen then has to
        // succeed on the same path.
        QVERIFY(!SingleInstance(path).askRunning(200));
        int reopened = 0;
        SingleInstance first(path);
        QVERIFY(first.listen([&] { ++reopened; }));
        QVERIFY(askFromElsewhere(path));
        QTRY_COMPARE(reopened, 1);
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
            // The word "reopen" arrives only as a second line, after 200 bytes of other text, and
            // must not count as a request.
            s.write(QByteArray(200, 'x') + "\nreopen\n");
            s.waitForBytesWritten(2000);
            s.waitForDisconnected(2000);
        });
        while (!noise.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more pass handles events still queued when the thread ended, before the count is
        // checked for staying at 0.
        QCoreApplication::processEvents();
        QCOMPARE(reopened, 0);
    }

    void presenceActivatesOnlyWhenTurningRegular() {
        Presence& presence = Presence::shared();
        int activations = 0;
        // Counts activations in place of raising windows. apply returns true only when the policy
        // changes, and only the change to regular activates, so the count stays at 1 to the end.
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
        // The Presence object is shared by the whole process, and the counting callback refers to
        // a local variable, so it must be replaced before this test returns.
        presence.activate = &Presence::raiseNewestWindow;
    }

    void turningRegularBringsTheNewestWindowForward() {
        Presence::shared();  // watches windows from now on
        QWidget older, newer, hidden;
        older.show();
        newer.show();
        hidden.show();
        hidden.hide();  // shown last, but gone again
        // Makes the older window active first; otherwise the newer one might be active already and
        // the last check would show nothing.
        older.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &older);
        Presence::raiseNewestWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &newer);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
