// The built program started in a home that works against it (offscreen, in
// folders of its own): a settings file that is a pipe or a link to a device
// neither keeps it from starting nor gets opened or replaced; a runtime
// folder so deep that the socket's path won't fit still leaves one instance,
// which every later start reaches.

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace pictova;

namespace {

// A program of the build, killed when the test is done with it.
struct Running {
    QProcess process;
    ~Running() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(10000);
    }
};

mode_t typeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

}  // namespace

class HostileHomeTest : public QObject {
    Q_OBJECT

    QProcessEnvironment environment(const QString& home, const QString& runtime, const QString& display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("PICTOVA_SELFTEST"));
        env.remove(QStringLiteral("PICTOVA_DOCS"));
        return env;
    }

    static bool makePrivate(const QString& folder) {
        return QDir().mkpath(folder) &&
               QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(QStringLiteral(PICTOVA_BINARY_DIR "/pictova")), "build the application first");
    }

    // The program answers on its socket once it has set itself up, settings
    // included; what lies at the settings file's name is as it was.
    void startsWithASettingsFileItMustNotOpen_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("link that leads nowhere") << "dangling";
    }
    void startsWithASettingsFileItMustNotOpen() {
        QFETCH(QString, kind);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(makePrivate(home.path()));
        const QString conf = home.filePath(QStringLiteral("config/Pictova/Pictova.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        if (kind == "pipe") QCOMPARE(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
        if (kind == "device") QVERIFY(QFile::link(QStringLiteral("/dev/null"), conf));
        if (kind == "dangling") QVERIFY(QFile::link(home.filePath(QStringLiteral("elsewhere.conf")), conf));
        const mode_t before = typeOf(conf);

        const QString display = QStringLiteral(":hostile-settings-") + kind;
        Running app;
        app.process.setProcessEnvironment(environment(home.path(), home.path(), display));
        app.process.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
        QVERIFY(app.process.waitForStarted(10000));
        const QString socket = home.filePath(QStringLiteral("pictova/")) + SingleInstance::socketName(display);
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::ask(socket, 500) == SingleInstance::Answer::answered, 60000);
        QCOMPARE(app.process.state(), QProcess::Running);

        QCOMPARE(typeOf(conf), before);
        if (kind != "pipe") QCOMPARE(QFileInfo(conf).symLinkTarget(), kind == "device" ? QStringLiteral("/dev/null") : home.filePath(QStringLiteral("elsewhere.conf")));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("elsewhere.conf"))));
        app.process.terminate();
        QVERIFY(app.process.waitForFinished(30000));
        QCOMPARE(typeOf(conf), before);
        const QString said = QString::fromLocal8Bit(app.process.readAllStandardError());
        QVERIFY2(said.contains(QLatin1String("Pictova: The settings file Pictova.conf is")), qPrintable(said));
    }

    // A runtime folder deeper than a socket's path allows: the first start
    // listens in the short private folder, and later starts, through the
    // starting program or of the application itself, hand over to it.
    void aDeepRuntimeFolderKeepsOneInstance() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(makePrivate(home.path()));
        const QString runtime = home.filePath(QString(120, u'r'));
        QVERIFY(makePrivate(runtime));
        const QString display = QStringLiteral(":deep-runtime-%1").arg(QCoreApplication::applicationPid());
        const QProcessEnvironment env = environment(home.path(), runtime, display);

        Running first;
        first.process.setProcessEnvironment(env);
        first.process.setProcessChannelMode(QProcess::ForwardedChannels);
        first.process.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
        QVERIFY(first.process.waitForStarted(10000));
        const QString socket =
            QStringLiteral("/tmp/pictova-%1/").arg(::geteuid()) + SingleInstance::socketName(display);
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::ask(socket, 500) == SingleInstance::Answer::answered, 60000);

        for (const char* program : {"/pictova", "/pictova-app"}) {
            Running second;
            second.process.setProcessEnvironment(env);
            second.process.start(QStringLiteral(PICTOVA_BINARY_DIR) + QLatin1String(program), {});
            // The second start's own wait is bounded; this bound only keeps
            // a second instance from holding the test.
            QVERIFY2(second.process.waitForFinished(SingleInstance::kAnswerWaitMs + 60000), program);
            QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.process.exitCode(), 0);
        }
        QCOMPARE(first.process.state(), QProcess::Running);
        QCOMPARE(SingleInstance::ask(socket, 5000), SingleInstance::Answer::answered);
        first.process.terminate();
        first.process.waitForFinished(30000);
        QFile::remove(socket);  // left behind by an end without clearing up
    }
};

QTEST_GUILESS_MAIN(HostileHomeTest)
#include "HostileHomeTest.moc"
