// The programs built side by side: `pictova`, which people start, links the C
// library alone; the application carries no web engine, only the
// documentation runner does; and a documentation run asked of `pictova` is
// carried out by the runner.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shared libraries a program file names, as the dynamic section lists them.
QStringList needed(const QString& program) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0) return {};
    QStringList libraries;
    for (const QString& line : QString::fromUtf8(readelf.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("(NEEDED)")))
            libraries << line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
    return libraries;
}

}  // namespace

class ProgramsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theStartingProgramLinksTheCLibraryAlone() {
        QCOMPARE(needed(QStringLiteral(PICTOVA_BINARY_DIR "/pictova")), QStringList{QStringLiteral("libc.so.6")});
    }

    void onlyTheRunnerLoadsTheWebEngine() {
        const QStringList app = needed(QStringLiteral(PICTOVA_BINARY_DIR "/pictova-app"));
        const QStringList runner = needed(QStringLiteral(PICTOVA_BINARY_DIR "/pictova-docs"));
        QVERIFY(app.contains(QStringLiteral("libQt6Widgets.so.6")));
        QVERIFY(runner.filter(QStringLiteral("WebEngine")).size() > 0);
        QCOMPARE(app.filter(QStringLiteral("WebEngine")), QStringList());
    }

    // "--ui" with a scene name that matches none: the run starts (in the
    // runner), renders nothing and ends well.
    void theApplicationHandsDocumentationRunsOn() {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"),
                      {QStringLiteral("--ui"), home.path() + QStringLiteral("/out"), QStringLiteral("--site"),
                       QStringLiteral(PICTOVA_SOURCE_DIR "/demo/orbitask"), QStringLiteral("--only"),
                       QStringLiteral("no-such-scene")});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QStringLiteral("Done."));
    }
};

QTEST_GUILESS_MAIN(ProgramsTest)
#include "ProgramsTest.moc"
