// Runs the built pictova executable with PICTOVA_SELFTEST, headless, in a
// home folder of its own, and checks its log lines, its pictures and that
// the user's captures and settings are left as they were.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened looks the same as an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the missing folders first and overwrites a file already there; a short write counts as
// failure.
bool put(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Every file below a home folder with its contents, by relative path; caches
// (fonts and the like) left out.
QMap<QString, QByteArray> snapshot(const QString& home) {
    // Sorted by path, so two snapshots compare equal whatever order the folders were listed in.
    QMap<QString, QByteArray> files;
    // Without QDir::Hidden the iterator would pass over .config and .local, where settings and
    // data are kept. Empty folders don't show up in a snapshot.
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(home).relativeFilePath(it.next());
        if (!path.startsWith(QLatin1String(".cache/"))) files.insert(path, contents(QDir(home).filePath(path)));
    }
    return files;
}

// One headless run of the self-test with HOME and the runtime folder given;
// its exit code and "SELFTEST " lines, in order. Exit code -1 when it didn't
// run to its end.
struct SelfTestProcess {
    // Stays at -1 if the program doesn't start, crashes or runs out of time, which keeps such a
    // run apart from one that ended with an error code.
    int exitCode = -1;
    QStringList lines;
};

// Starts the program with no arguments and waits for it to end. The environment is the caller's
// with the entries that matter replaced, so libraries are still found while the user's own folders
// are out of reach.
SelfTestProcess runSelfTest(const QString& home, const QString& runtime, const QString& out, const QString& cwd) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PICTOVA_SELFTEST"), out);
    // The offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    // HOME alone is not enough: where the caller has set these, they win over it and would lead to
    // the real settings and data.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("XDG_PICTURES_DIR"));
    // A message pattern could put text before "SELFTEST ", and logging rules could switch messages
    // off; either would hide lines from the filter below.
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.remove(QStringLiteral("PICTOVA_DOCS"));

    SelfTestProcess result;
    QProcess pictova;
    pictova.setProcessEnvironment(env);
    pictova.setWorkingDirectory(cwd);
    // The folder comes from the build as a string literal, so the two literals join into one path.
    pictova.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
    // A guard against a hung run, not a measure of speed.
    if (!pictova.waitForStarted() || !pictova.waitForFinished(15 * 60 * 1000) ||
        pictova.exitStatus() != QProcess::NormalExit)
        return result;
    // Read after the program has ended; until then there is no exit code, and the log may still be
    // growing.
    result.exitCode = pictova.exitCode();
    // Qt's messages go to standard error by default. Lines from other sources are mixed in, and
    // the prefix picks out the self-test's own.
    const QString log = QString::fromUtf8(pictova.readAllStandardError());
    for (const QString& l : log.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("SELFTEST "))) result.lines << l;
    return result;
}

// A runtime folder has to belong to its user with no access for others (mode 0700), so the
// permissions are set after the folder is made.
bool makePrivateFolder(const QString& path) {
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

// One run of the program serves nearly all the tests: initTestCase makes it and stores the
// results, and the others just read them. The last test makes a second run in folders of its own
// and compares it with the first.
class SelfTestRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString out;
    QStringList lines;  // the "SELFTEST " lines, in order
    int exitCode = -1;
    // Taken just before and just after the run, so that any file added, changed or removed shows
    // as a difference.
    QMap<QString, QByteArray> userFilesBefore;
    QMap<QString, QByteArray> userFilesAfter;

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString runtime() const { return root.filePath(QStringLiteral("runtime")); }

    // Gives the first line with that beginning, or an empty string when there is none, so
    // isEmpty() on the result means the line was not logged.
    QString line(const QString& beginning) const {
        for (const QString& l : lines)
            if (l.startsWith(beginning)) return l;
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(root.isValid());
        // A user who already has captures and remembered styles.
        QVERIFY(put(home() + QStringLiteral("/Pictures/Pictova/1B4E28BA-2FA1-11D2-883F-0016D3CCA427.json"),
                    "{\"id\":\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"}"));
        // A remembered arrow style gives the run something to spoil: a self-test that saved its
        // own styles here would change this file.
        QVERIFY(put(home() + QStringLiteral("/.config/Pictova/Pictova.ini"),
                    "[General]\ntoolStyles=\"{\\\"arrow\\\":{\\\"color\\\":{\\\"r\\\":0,\\\"g\\\":1,\\\"b\\\":0,"
                    "\\\"a\\\":1},\\\"lineWidth\\\":9,\\\"fontSize\\\":20,\\\"filled\\\":false}}\"\n"));
        QVERIFY(makePrivateFolder(runtime()));
        // Comes after the user's files are in place, or they would count as changes made by the
        // run.
        userFilesBefore = snapshot(home());

        // None of these folders exists, so the run has to make the whole chain. They lie outside
        // the home folder, so the pictures don't disturb the snapshots.
        out = root.filePath(QStringLiteral("pictures/not/yet/made"));
        const SelfTestProcess run = runSelfTest(home(), runtime(), out, root.path());
        // When this fails in initTestCase, Qt Test skips the other tests, so none of them works on
        // missing results.
        QVERIFY(run.exitCode != -1);
        exitCode = run.exitCode;
        lines = run.lines;
        userFilesAfter = snapshot(home());
    }

    void endsWithDoneAndExitsCleanly() {
        QCOMPARE(exitCode, 0);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), QStringLiteral("SELFTEST done"));
        // Together with the check above: "done" is the last line and appears once, so nothing is
        // logged after the end.
        QCOMPARE(lines.count(QStringLiteral("SELFTEST done")), 1);
        QVERIFY2(line(QStringLiteral("SELFTEST failed: ")).isEmpty(), qPrintable(line(QStringLiteral("SELFTEST failed: "))));
        QVERIFY2(line(QStringLiteral("SELFTEST template ")).isEmpty(), qPrintable(line(QStringLiteral("SELFTEST template "))));
    }

    void logsTheExpectedValues_data() {
        QTest::addColumn<QString>("expected");
        const QStringList exact = {
            QStringLiteral("SELFTEST cutout size 1400x730 (expected 1400x730), library path matches: true"),
            QStringLiteral("SELFTEST cutout after 2 undos: cuts 0, working 1600x1000"),
            QStringLiteral("SELFTEST bg color: edge 255,255,255; alpha corner 0, card 255, white box inside card 255"),
            QStringLiteral("SELFTEST bg subject: found a subject (900x700 mask)"),
            QStringLiteral("SELFTEST bg pipeline: editor 1000x600, library matches editor: true"),
            QStringLiteral("SELFTEST styles: highlight default yellow true, arrow default red true, "
                           "highlight remembered blue true, callout chips 3, quick style applied true"),
            QStringLiteral("SELFTEST missing symbols: []"),
            QStringLiteral("SELFTEST scroll result 1200x4200, expected height 4200, pixels match: true"),
            QStringLiteral("SELFTEST OCR found: sam@example.com"),
        };
        // The part before the first colon names the row, so a failure tells which check it was
        // without the values.
        for (const QString& l : exact) QTest::newRow(qPrintable(l.section(QLatin1Char(':'), 0, 0))) << l;
    }

    void logsTheExpectedValues() {
        QFETCH(QString, expected);
        // The whole line has to match, values included; a failure prints the full log, where the
        // line with the other value can be seen.
        QVERIFY2(lines.contains(expected), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // Each search starts after the line found before it, so other lines may stand between but none
    // of these may change places. Several redact lines are no trouble: the first is matched and
    // the search for the next beginning passes over the rest.
    void linesComeInCheckOrder() {
        const QStringList order = {
            QStringLiteral("SELFTEST cutout size "),      QStringLiteral("SELFTEST cutout after 2 undos: "),
            QStringLiteral("SELFTEST bg color"),          QStringLiteral("SELFTEST bg subject"),
            QStringLiteral("SELFTEST bg pipeline: "),     QStringLiteral("SELFTEST styles: "),
            QStringLiteral("SELFTEST simplify whole: "),  QStringLiteral("SELFTEST simplify text: "),
            QStringLiteral("SELFTEST missing symbols: "), QStringLiteral("SELFTEST scroll steps: "),
            QStringLiteral("SELFTEST scroll result "),    QStringLiteral("SELFTEST redact "),
            QStringLiteral("SELFTEST masked search text: "), QStringLiteral("SELFTEST OCR found: "),
            QStringLiteral("SELFTEST done"),
        };
        qsizetype at = -1;
        for (const QString& beginning : order) {
            const auto found = std::find_if(lines.begin() + (at + 1), lines.end(),
                                            [&](const QString& l) { return l.startsWith(beginning); });
            QVERIFY2(found != lines.end(), qPrintable(beginning));
            at = found - lines.begin();
        }
    }

    void simplifyCountsBlocksApartFromWordBars() {
        // Captures the mode, the number of all marks and the number of blocks among them.
        static const QRegularExpression form(QStringLiteral(R"(^SELFTEST simplify (whole|text): (\d+) marks \((\d+) blocks/background\)$)"));
        int whole = -1, text = -1;
        for (const QString& mode : {QStringLiteral("whole"), QStringLiteral("text")}) {
            const QRegularExpressionMatch m = form.match(line(QStringLiteral("SELFTEST simplify ") + mode));
            QVERIFY2(m.hasMatch(), qPrintable(mode));
            const int n = m.captured(2).toInt(), k = m.captured(3).toInt();
            // k counts the blocks and n all marks, so n - k are word bars. With k equal to 0 or to
            // n, one of the two kinds would be missing.
            QVERIFY(k > 0 && k < n);  // blocks and word bars both
            (mode == QLatin1String("whole") ? whole : text) = k;
        }
        QVERIFY(whole > text);  // the whole picture adds the background and blocks
    }

    void scrollStepsRecordEveryFrame() {
        const QString steps = line(QStringLiteral("SELFTEST scroll steps: "));
        const QStringList records = steps.mid(int(strlen("SELFTEST scroll steps: "))).split(QLatin1Char(' '));
        // Checked before the records are read by index, as index 8 needs at least nine of them.
        QCOMPARE(records.size(), 11);
        QCOMPARE(records[0], QStringLiteral("0:first"));
        // The second record repeats the first one's 0 with "same", so a frame without movement is
        // recorded and not left out.
        QCOMPARE(records[1], QStringLiteral("0:same"));
        QCOMPARE(records[8], QStringLiteral("2050:same"));
    }

    void privateInformationIsFoundAndMasked() {
        QStringList found;
        // Cuts each line before its first colon, leaving the category and its switch, such as
        // "SELFTEST redact email [on]", without what was found.
        for (const QString& l : lines)
            if (l.startsWith(QLatin1String("SELFTEST redact "))) found << l.section(QLatin1Char(':'), 0, 0);
        for (const char* category : {"email", "phone", "card", "ssn", "ip", "password", "secret"})
            QVERIFY2(found.contains(QStringLiteral("SELFTEST redact %1 [on]").arg(QLatin1String(category))),
                     qPrintable(found.join(QLatin1Char('\n'))));
        // Links are found but not masked unless switched on, which is why the link in the text
        // below stays readable.
        QVERIFY(found.contains(QStringLiteral("SELFTEST redact link [off]")));

        const QString masked = line(QStringLiteral("SELFTEST masked search text: "));
        // The text is logged as one line with its pieces joined by " | ". The number of pieces is
        // checked first, since the next checks go by position.
        const QStringList parts = masked.mid(int(strlen("SELFTEST masked search text: "))).split(QStringLiteral(" | "));
        QCOMPARE(parts.size(), 13);
        QCOMPARE(parts.first(), QStringLiteral("Account settings"));
        // The word before the value stays and the value alone is replaced, so a reader still sees
        // what was there.
        QCOMPARE(parts[2], QStringLiteral("Email: •••"));
        QCOMPARE(parts[4], QStringLiteral("Card: •••"));
        QVERIFY(parts[10].startsWith(QLatin1String("Docs: https://")));  // links stay
        // Digits and dots in a version number must not be taken for an address or a phone number.
        QCOMPARE(parts.last(), QStringLiteral("Version 1.2.3 build 4567"));
    }

    void writesEveryPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");  // empty: any size
        QTest::newRow("tools") << "1-tools.png" << QSize(1600, 1000);
        // A default QSize is -1 by -1 and so not valid, which makes the test skip the size for
        // this row.
        QTest::newRow("crop") << "2-crop-effects.png" << QSize();
        QTest::newRow("cutout") << "11-cutout.png" << QSize(1400, 730);
        QTest::newRow("bg color") << "12-bg-color.png" << QSize(1000, 700);
        QTest::newRow("bg subject") << "13-bg-subject.png" << QSize(900, 700);
        QTest::newRow("stamps") << "14-stamps.png" << QSize(1344, 768);
        QTest::newRow("simplify whole") << "15-simplify-whole.png" << QSize(1600, 1000);
        QTest::newRow("simplify text") << "16-simplify-text.png" << QSize(1600, 1000);
        QTest::newRow("pixel tools") << "17-phase6-tools.png" << QSize(1600, 1000);
        QTest::newRow("side by side") << "3-template-sideBySide.png" << QSize();
        QTest::newRow("stacked") << "4-template-stacked.png" << QSize();
        QTest::newRow("grid") << "5-template-grid.png" << QSize();
        QTest::newRow("step guide") << "6-template-stepGuide.png" << QSize();
        QTest::newRow("before after") << "7-template-beforeAfter.png" << QSize();
        QTest::newRow("scrolling") << "9-scrolling.png" << QSize(1200, 4200);
        QTest::newRow("redacted") << "10-redacted.png" << QSize(1400, 922);
    }

    void writesEveryPicture() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // A missing file gives an empty format, so the first comparison already fails for a
        // picture that was not written.
        QImageReader reader(QDir(out).filePath(name));
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage picture = reader.read();
        QVERIFY(!picture.isNull());
        if (size.isValid()) QCOMPARE(picture.size(), size);
    }

    void writesNothingElse() {
        QDir folder(out);
        // The 16 matches the rows of writesEveryPicture. As each of those names is known to exist,
        // an equal number leaves no room for another file or folder; a new picture needs both a
        // row there and a higher number here.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).size(), 16);
        // The numbers in the names go from 7 to 9.
        QVERIFY(folder.entryList({QStringLiteral("8-*")}).isEmpty());
    }

    void leavesTheUsersDataAlone() {
        QCOMPARE(userFilesAfter, userFilesBefore);
        // Checked on its own because an empty folder would not show in the snapshots.
        QVERIFY(!QDir(home() + QStringLiteral("/.local/share/Trash")).exists());
        // The run's own library and settings are gone with it.
        QDirIterator it(runtime(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        QStringList left;
        while (it.hasNext()) {
            const QString path = it.next();
            // Other entries may stay in the runtime folder; a path with "selftest" in it may not.
            if (path.contains(QLatin1String("selftest"))) left << path;
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // A user who has never run the program: the run makes no library folder
    // (nor anything else) in the home folder. Its picture folder can't be
    // made either: the pictures are then passed over without a word, and
    // every observation is still logged.
    void aNewUsersHomeStaysEmptyAndWriteErrorsStaySilent() {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString freshHome = other.filePath(QStringLiteral("home"));
        const QString freshRuntime = other.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(freshHome));
        QVERIFY(makePrivateFolder(freshRuntime));
        // A plain file takes the place of a parent folder. Making a folder below it fails for
        // every user, even one whom permissions don't stop.
        const QString blocker = other.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const SelfTestProcess run = runSelfTest(freshHome, freshRuntime, blocker + QStringLiteral("/pictures"),
                                                other.path());
        // Pictures that can't be written don't turn the run into a failure.
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.lines.isEmpty());
        QCOMPARE(run.lines.last(), QStringLiteral("SELFTEST done"));

        QVERIFY(!QFileInfo::exists(freshHome + QStringLiteral("/Pictures/Pictova")));
        QStringList made;
        QDirIterator it(freshHome, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(freshHome).relativeFilePath(it.next());
            // Folders are listed here as well as files, so the cache folder itself has to be let
            // through along with what is in it.
            if (path != QLatin1String(".cache") && !path.startsWith(QLatin1String(".cache/"))) made << path;
        }
        QVERIFY2(made.isEmpty(), qPrintable(made.join(QLatin1Char('\n'))));

        QStringList failed;
        for (const QString& l : run.lines)
            if (l.startsWith(QLatin1String("SELFTEST failed: "))) failed << l;
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
        // The observations are the same as in a run that could write.
        QStringList observed;
        // Compares the names of the observations and their order; values after the first colon may
        // differ between the runs.
        for (const QString& l : run.lines) observed << l.section(QLatin1Char(':'), 0, 0);
        QStringList expected;
        // The expected names come from the first run, so this test needs initTestCase to have
        // filled the lines.
        for (const QString& l : lines)
            if (!l.startsWith(QLatin1String("SELFTEST failed: "))) expected << l.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(observed, expected);
    }
};

// Nothing is shown in this process: the program under test runs in one of its own, and reading
// pictures needs no GUI application.
QTEST_GUILESS_MAIN(SelfTestRunTest)
#include "SelfTestRunTest.moc"
