// Runs the built pictova executable with "--ui" over the sample site, in a
// home folder of its own: every scene is written, a second run with
// "--check" finds every picture the same, the user's library stays empty and
// the run's temporary library goes with the run.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result {
    int status = -1;
    QStringList lines;
    QByteArray errors;
};

}  // namespace

class UIShotsRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    Result run(const QStringList& extra, const QString& site = QStringLiteral(PICTOVA_SOURCE_DIR "/demo/orbitask"),
               const QString& folder = QString()) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_PICTURES_DIR"), home_.path() + QStringLiteral("/Pictures"));
        env.insert(QStringLiteral("TMPDIR"), tmp());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("PICTOVA_DOCS"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home_.path());
        QStringList args = {QStringLiteral("--ui"), folder.isEmpty() ? out() : folder, QStringLiteral("--site"), site};
        process.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), args + extra);
        Result result;
        if (!process.waitForFinished(600000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.errors = process.readAllStandardError();
        return result;
    }
    QString out() const { return home_.path() + QStringLiteral("/shots"); }
    QString tmp() const { return home_.path() + QStringLiteral("/tmp"); }
    // The temporary libraries that runs left behind.
    QStringList leftLibraries() const {
        QStringList left;
        QDirIterator it(tmp(), {QStringLiteral("Pictova-docs-library-*")}, QDir::Dirs, QDirIterator::Subdirectories);
        while (it.hasNext()) left << it.next();
        return left;
    }

private Q_SLOTS:
    void writesEverySceneThenChecksThem() {
        QVERIFY(home_.isValid());
        QVERIFY(QDir().mkpath(tmp()));
        const Result written = run({});
        QVERIFY2(written.status == 0, qPrintable(written.lines.join(QLatin1Char('\n'))));
        QCOMPARE(written.lines.last(), QStringLiteral("Done."));
        const QRegularExpression rendered(QStringLiteral("^  rendered (ui-[a-z-]+)\\.png  (\\d+)×(\\d+)$"));
        QStringList names;
        for (const QString& line : written.lines.mid(0, written.lines.size() - 1)) {
            const auto match = rendered.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            names.append(match.captured(1));
            const QSize size = QImageReader(out() + QLatin1Char('/') + match.captured(1) + QStringLiteral(".png")).size();
            QCOMPARE(size, QSize(match.captured(2).toInt(), match.captured(3).toInt()));
        }
        QVERIFY(names.contains(QStringLiteral("ui-editor")));
        QVERIFY(names.contains(QStringLiteral("ui-library")));
        QVERIFY(names.contains(QStringLiteral("ui-capture-overlay")));
        // The overlay is the bare 1440 x 900-point screen at two pixels per point.
        QVERIFY(QImageReader(out() + QStringLiteral("/ui-capture-overlay.png")).size() == QSize(2880, 1800));
        // Nothing went into the user's own library.
        QVERIFY(!QDir(home_.path() + QStringLiteral("/Pictures/Pictova")).exists() ||
                QDir(home_.path() + QStringLiteral("/Pictures/Pictova")).isEmpty());
        // The run kept its temporary folders here, and took its library away.
        QVERIFY(!QDir(tmp()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(leftLibraries(), QStringList());

        // Under heavy load a picture has come out one shade off in a single
        // pixel (rounding somewhere in the drawing libraries; not pinned
        // down), now and then twice running while other builds kept every
        // core busy. Such a scene is checked again on its own, up to three
        // times: a picture that keeps differing is a real change.
        const Result checked = run({QStringLiteral("--check")});
        QCOMPARE(checked.lines.size(), names.size() + 1);
        for (int i = 0; i < names.size(); ++i) {
            const QString same = QStringLiteral("  same     ") + names.at(i) + QStringLiteral(".png");
            if (checked.lines.at(i) == same) continue;
            QCOMPARE(checked.lines.at(i), QStringLiteral("  CHANGED  ") + names.at(i) + QStringLiteral(".png"));
            Result again;
            for (int attempt = 0; attempt < 3 && again.status != 0; ++attempt)
                again = run({QStringLiteral("--check"), QStringLiteral("--only"), names.at(i)});
            QVERIFY2(again.status == 0, qPrintable(again.lines.join(QLatin1Char('\n'))));
            QCOMPARE(again.lines.first(), same);
        }

        // A changed picture is found and counted, and left as it was.
        QFile::remove(out() + QStringLiteral("/ui-editor.png"));
        const Result changed = run({QStringLiteral("--check"), QStringLiteral("--only"), QStringLiteral("ui-editor")});
        QCOMPARE(changed.status, 1);
        QCOMPARE(changed.lines, (QStringList{QStringLiteral("  CHANGED  ui-editor.png"),
                                             QStringLiteral("Done with 1 failure(s).")}));
        QVERIFY(!QFile::exists(out() + QStringLiteral("/ui-editor.png")));
    }

    // A site folder that is missing or lacks its page is named at once, before
    // any scene waits for a page that can't come; nothing is written.
    void wrongSiteIsNamedAtOnce_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << QStringLiteral("no-such-site") << QStringLiteral("doesn't exist");
        QTest::newRow("no index.html") << QStringLiteral("empty-site") << QStringLiteral("has no index.html");
    }
    void wrongSiteIsNamedAtOnce() {
        QFETCH(QString, folder);
        QFETCH(QString, problem);
        QVERIFY(home_.isValid());
        QVERIFY(QDir().mkpath(tmp()));
        QVERIFY(QDir().mkpath(home_.path() + QStringLiteral("/empty-site")));
        const QString site = home_.path() + QLatin1Char('/') + folder;
        const QString shots = home_.path() + QStringLiteral("/wrong-site-shots");
        QDir(shots).removeRecursively();
        const Result result = run({}, site, shots);
        QCOMPARE(result.status, 1);
        QCOMPARE(result.lines, (QStringList{QStringLiteral("  FAILED   --site: the site folder %1 %2").arg(site, problem),
                                            QStringLiteral("Done with 1 failure(s).")}));
        QVERIFY(!QDir(shots).exists() || QDir(shots).isEmpty());
        QCOMPARE(leftLibraries(), QStringList());
    }
};

QTEST_GUILESS_MAIN(UIShotsRunTest)
#include "x11_UIShotsRunTest.moc"
