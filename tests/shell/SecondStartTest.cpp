// The built program started a second time while a first one runs (both
// offscreen, in a home and runtime folder of their own): with the first one
// answering, the second hands over and ends with 0 and says nothing; with the
// first one stopped, the second says on stderr that Pictova is running but
// not answering and ends with a failure, leaving the first one its socket.
// The `pictova` program started with nobody listening becomes the
// application in the same process; started again, it hands over without
// loading any of the application's libraries.

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace pictova;

class SecondStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    QProcess first_;
    QString socket_;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":second-start-test"));
        env.remove(QStringLiteral("PICTOVA_SELFTEST"));
        return env;
    }

private Q_SLOTS:
    void initTestCase() {
        const QString binary = QStringLiteral(PICTOVA_BINARY_DIR "/pictova");
        QVERIFY2(QFile::exists(binary), "build the application first");
        QVERIFY(home_.isValid());
        QVERIFY(QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        socket_ = home_.path() + QStringLiteral("/pictova/") + SingleInstance::socketName(QStringLiteral(":second-start-test"));
        first_.setProcessEnvironment(environment());
        first_.setProcessChannelMode(QProcess::ForwardedChannels);
        first_.start(binary, {});
        QVERIFY(first_.waitForStarted(10000));
        // Running once it answers (each answer shows its library window).
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::ask(socket_, 500) == SingleInstance::Answer::answered, 60000);
    }

    void cleanupTestCase() {
        if (first_.state() == QProcess::NotRunning) return;
        ::kill(pid_t(first_.processId()), SIGCONT);
        first_.kill();
        first_.waitForFinished(10000);
    }

    void theFirstStartBecomesTheApplication() {
        QCOMPARE(first_.state(), QProcess::Running);
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(first_.processId())).symLinkTarget();
        QCOMPARE(exe, QFileInfo(QStringLiteral(PICTOVA_BINARY_DIR "/pictova-app")).canonicalFilePath());
    }

    // The dynamic loader lists every library it loads for the second start
    // (in files of its own, so the program's output stays as it is).
    void aSecondStartLoadsNothingOfTheApplication() {
        QTemporaryDir loads;
        QVERIFY(loads.isValid());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), loads.filePath(QStringLiteral("loaded")));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
        QVERIFY(second.waitForFinished(SingleInstance::kAnswerWaitMs + 60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());

        QByteArray listed;
        for (const QString& name : QDir(loads.path()).entryList(QDir::Files)) {
            QFile file(loads.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            listed += file.readAll();
        }
        QVERIFY2(listed.contains("libc.so.6"), "the loader listed nothing");
        QVERIFY2(!listed.contains("libQt6"), listed.constData());
        QVERIFY(!listed.contains("pictova-app"));
    }

    void secondStart_data() {
        QTest::addColumn<bool>("firstStopped");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("saysNotAnswering");
        QTest::newRow("first answers") << false << 0 << false;
        QTest::newRow("first stopped") << true << 1 << true;
    }
    void secondStart() {
        QFETCH(bool, firstStopped);
        QFETCH(int, exitCode);
        QFETCH(bool, saysNotAnswering);
        QCOMPARE(first_.state(), QProcess::Running);
        const pid_t pid = pid_t(first_.processId());
        if (firstStopped) QCOMPARE(::kill(pid, SIGSTOP), 0);

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
        // The second start's own wait is bounded; this bound only keeps a
        // broken program from holding the test.
        const bool ended = second.waitForFinished(SingleInstance::kAnswerWaitMs + 60000);
        if (firstStopped) QCOMPARE(::kill(pid, SIGCONT), 0);
        if (!ended) {
            second.kill();
            second.waitForFinished(5000);
            QFAIL("the second start did not end");
        }
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), exitCode);
        QCOMPARE(said.contains(QLatin1String("Pictova is running but not answering")), saysNotAnswering);
        // The first one keeps its socket and answers again once it runs.
        QTRY_COMPARE_WITH_TIMEOUT(SingleInstance::ask(socket_, 500), SingleInstance::Answer::answered, 30000);
        QCOMPARE(first_.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(SecondStartTest)
#include "SecondStartTest.moc"
