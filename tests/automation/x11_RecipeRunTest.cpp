// The documentation run end to end: the application renders the project's
// own recipes of the sample site off screen, a check run finds the same
// pixels, and broken recipes fail one by one without stopping the run.

#include "automation/Recipe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pictova;

namespace {

// JSON written with single quotes, for readable fixtures.
QByteArray j(const char* text) { return QByteArray(text).replace('\'', '"'); }

// A status of -1 marks a run that timed out, crashed or never started, so comparing with 0 or 1
// fails for those runs too.
struct Outcome {
    int status = -1;
    QStringList lines;
};

// Runs the built program once and blocks until it ends. The working folder is the source tree, so
// relative arguments such as docs/recipes and demo/orbitask resolve there whatever folder the test
// was started from.
Outcome runPictova(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(PICTOVA_SOURCE_DIR));
    // Keeps standard error out of the lines, which several tests compare as a whole list.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), arguments);
    Outcome out;
    // Ten minutes, in milliseconds. The second wait lets the killed process end before its
    // QProcess is destroyed.
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        return out;
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    out.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Skipping empty parts drops the piece after the last newline, which makes lines.last() the
    // last line printed.
    out.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

// QVERIFY returns from this helper alone: the calling test is marked as failed but runs on. The
// file is flushed and closed when f goes out of scope, so a run started afterwards sees the full
// contents.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Compares each colour channel on its own and ignores alpha. With the default tolerance a red of
// 79 accepts 73 to 85.
bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// The folder belongs to the test object and not to one function, but only the first test uses it:
// its check runs compare with the pictures its first run wrote there.
class RecipeRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir out;

private Q_SLOTS:
    void rendersEveryRecipeThenChecksThem() {
        // The expected count comes from the folder, so a new recipe needs no change here. The
        // lower bound keeps a wrong path from passing with an empty list.
        const QStringList recipes = QDir(PICTOVA_SOURCE_DIR "/docs/recipes").entryList({"*.json"}, QDir::Files);
        QVERIFY(recipes.size() >= 5);
        const Outcome made = runPictova({"--recipes", "docs/recipes", "--site", "demo/orbitask", "--out", out.path()});
        QVERIFY2(made.status == 0, qPrintable(made.lines.join('\n')));
        // One image per recipe is expected, both in the summary and in the count of rendered
        // lines.
        QCOMPARE(made.lines.last(), QStringLiteral("Done: %1 image(s).").arg(recipes.size()));
        QCOMPARE(made.lines.filter(QStringLiteral("  rendered ")).size(), recipes.size());

        QFile manifestFile(out.filePath("manifest.json"));
        QVERIFY(manifestFile.open(QIODevice::ReadOnly));
        const std::optional<QList<RecipeOutput>> manifest = RecipeManifest::read(manifestFile.readAll());
        QVERIFY(manifest);
        QCOMPARE(manifest->size(), recipes.size());
        for (const RecipeOutput& entry : *manifest) {
            const QImage picture(out.filePath(entry.file));
            // A picture that is missing or can't be decoded loads as 0 x 0, so this also shows
            // that the file named in the manifest is there and readable.
            QCOMPARE(picture.size(), QSize(int(entry.width), int(entry.height)));
            QVERIFY2(!entry.alt.isEmpty(), qPrintable(entry.file));
        }

        // The dashboard at scale 2 under its browser bar and shadow: the bar's
        // grey, and the New project button at its fixed place (1004, 214) of
        // 96 x 38 CSS pixels.
        const QImage dashboard(out.filePath("dashboard.png"));
        // 2880 pixels are 1440 CSS pixels at scale 2. The picture must be wider, as the shadow
        // needs a margin at the sides.
        QVERIFY(dashboard.width() > 2880);
        // Takes the margins at both sides as equal: a picture 3040 pixels wide would give a left
        // edge of 80.
        const int left = (dashboard.width() - 2880) / 2;
        int top = -1;
        // Walks down one column, 300 pixels in from the left edge, to the first pixel of the bar's
        // grey. The tolerance of 1 keeps shades of the shadow from being taken for the bar. If
        // nothing matches, top stays -1 and the next check stops the test before it is used as a
        // coordinate.
        for (int y = 0; y < dashboard.height() && top < 0; ++y)
            if (near(dashboard.pixelColor(left + 300, y), QColor(236, 238, 241), 1)) top = y;
        QVERIFY(top >= 0);
        // The page starts 88 pixels below the top of the bar and is 1800 pixels high, 900 CSS
        // pixels at scale 2.
        QVERIFY(dashboard.height() >= top + 88 + 1800);
        // The button spans 1004 to 1100 across and 214 to 252 down. This point and the next lie 6
        // and 4 CSS pixels inside its top left and bottom right corners.
        QVERIFY(near(dashboard.pixelColor(left + 2 * 1010, top + 88 + 2 * 218), QColor(79, 70, 229)));
        QVERIFY(near(dashboard.pixelColor(left + 2 * 1094, top + 88 + 2 * 248), QColor(79, 70, 229)));
        // Four CSS pixels left of the button at half its height, so a button that starts too far
        // left is noticed.
        QVERIFY(!near(dashboard.pixelColor(left + 2 * 1000, top + 88 + 2 * 233), QColor(79, 70, 229)));
        // The sidebar is the dark navy of the light theme.
        QVERIFY(near(dashboard.pixelColor(left + 2 * 20, top + 88 + 2 * 600), QColor(16, 24, 40)));

        // The dark board keeps its dark page behind the cards.
        const QImage board(out.filePath("board-dark.png"));
        // Samples the middle column a fifth of the height above the bottom edge. Lightness runs
        // from 0 to 255, so below 40 is close to black.
        const QColor middle = board.pixelColor(board.width() / 2, board.height() - board.height() / 5);
        QVERIFY2(middle.lightness() < 40, qPrintable(middle.name()));

        // Same arguments and folder as the first run plus --check, so the pictures just written
        // are the reference.
        const Outcome checked =
            runPictova({"--recipes", "docs/recipes", "--site", "demo/orbitask", "--out", out.path(), "--check"});
        QVERIFY2(checked.status == 0, qPrintable(checked.lines.join('\n')));
        QCOMPARE(checked.lines.filter(QStringLiteral("  same     ")).size(), recipes.size());

        // A missing picture is a change.
        QVERIFY(QFile::remove(out.filePath("dashboard.png")));
        // Limiting the run to one recipe keeps the output short enough to compare line by line.
        const Outcome changed = runPictova({"--recipes", "docs/recipes", "--site", "demo/orbitask", "--out",
                                            out.path(), "--only", "dashboard", "--check"});
        QCOMPARE(changed.status, 1);
        QCOMPARE(changed.lines, (QStringList{QString::fromUtf8("  \u2026        dashboard"), "  CHANGED  dashboard.png",
                                             "1 image(s) differ from what the recipes make now. Run without --check "
                                             "to update them."}));
    }

    // The pictures committed beside the recipes are what the recipes make now:
    // a change that alters one shows here, not only when someone runs them.
    void committedPicturesMatchTheRecipes() {
        const QStringList recipes = QDir(PICTOVA_SOURCE_DIR "/docs/recipes").entryList({"*.json"}, QDir::Files);
        // Without this, an empty folder would let the count below pass as 0 equal to 0.
        QVERIFY(!recipes.isEmpty());
        // The folder here is the one in the source tree; --check has the run compare the pictures
        // there.
        const Outcome checked =
            runPictova({"--recipes", "docs/recipes", "--site", "demo/orbitask", "--out", "docs/images", "--check"});
        QVERIFY2(checked.status == 0, qPrintable(checked.lines.join('\n')));
        QCOMPARE(checked.lines.filter(QStringLiteral("  same     ")).size(), recipes.size());
        QCOMPARE(checked.lines.last(), QStringLiteral("Done: %1 image(s).").arg(recipes.size()));
    }

    // The letters at the start of the names fix the order of the failures, so failed[0] to
    // failed[5] can be matched by position. Only e-ok is a recipe that can be rendered.
    void brokenRecipesFailOneByOne() {
        QTemporaryDir folder;
        write(folder.filePath("a-bad.json"), "{\"route\": ");
        // Seen from the output folder, this path leads to a file beside that folder; the end of
        // the test looks for it there.
        write(folder.filePath("b-escape.json"), j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1, 'output': '../escaped.png', 'alt': '-'}"));
        write(folder.filePath("c-nomatch.json"), j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1, 'crop': {'target': 'css:.nothing-here'}}"));
        write(folder.filePath("d-click.json"), j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1, 'actions': [{'click': 'No such button'}]}"));
        write(folder.filePath("e-ok.json"), j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1, 'alt': 'Sign in', 'shadow': false, 'frame': false}"));
        write(folder.filePath("f-viewport.json"), j("{'route': '#/signin', 'viewport': [0, 300]}"));
        // The run writes its own manifest.json, so a picture of that name would collide with it.
        write(folder.filePath("g-manifest.json"), j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1, 'output': 'manifest.json'}"));
        QTemporaryDir target;
        // An earlier manifest that can't be parsed must not stop the run.
        write(target.filePath("manifest.json"), "not json");
        const Outcome run = runPictova({"--recipes", folder.path(), "--site", "demo/orbitask", "--out", target.path()});
        QCOMPARE(run.status, 1);
        const QStringList failed = run.lines.filter(QStringLiteral("  FAILED   "));
        QCOMPARE(failed.size(), 6);
        // Only the start is compared, which leaves the wording of the details after it open.
        QVERIFY(failed[0].startsWith("  FAILED   a-bad: not valid JSON"));
        QCOMPARE(failed[1], QStringLiteral("  FAILED   b-escape: output must stay inside the output folder: ../escaped.png"));
        QCOMPARE(failed[2], QStringLiteral("  FAILED   c-nomatch: nothing matches crop css:.nothing-here"));
        QCOMPARE(failed[3], QStringLiteral("  FAILED   d-click: nothing to click: No such button"));
        QVERIFY(failed[4].startsWith("  FAILED   f-viewport: viewport"));
        QCOMPARE(failed[5], QStringLiteral("  FAILED   g-manifest: output can't be the run's manifest: manifest.json"));
        // No progress line appears for a recipe that can't even be parsed.
        QVERIFY(!run.lines.contains(QString::fromUtf8("  \u2026        a-bad")));
        // At scale 1 without frame and shadow, the picture has exactly the size of the viewport.
        QVERIFY(run.lines.contains(QString::fromUtf8("  rendered e-ok.png  400\u00d7300")));
        QCOMPARE(run.lines.last(), QStringLiteral("Done with 6 failure(s)."));
        QVERIFY(!QFile::exists(QFileInfo(target.path()).dir().filePath("escaped.png")));
        // The unreadable manifest is replaced by the run's one entry.
        QFile manifestFile(target.filePath("manifest.json"));
        QVERIFY(manifestFile.open(QIODevice::ReadOnly));
        // Comparing with a filled optional also fails when the manifest can't be read at all.
        QCOMPARE(RecipeManifest::read(manifestFile.readAll()),
                 std::optional<QList<RecipeOutput>>(QList<RecipeOutput>{{"e-ok.png", "e-ok", "Sign in", 400, 300}}));
    }

    // Recipe files that are a pipe or an endless device fail on their own at
    // once; the other recipes render; a manifest that is a link is left as
    // it is, with the file it leads to, and a pipe there holds nothing up.
    void pipesDevicesAndLinksAreNeverFollowed() {
        QTemporaryDir folder, target, elsewhere;
        const QByteArray small = j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1, 'alt': '-', 'shadow': false, 'frame': false}");
        // Nothing ever writes to this pipe, so a program that opened it for reading in the usual
        // way would hang until the time limit in runPictova.
        QVERIFY(::mkfifo(QFile::encodeName(folder.filePath("a-fifo.json")).constData(), 0600) == 0);
        // The first argument is what the link leads to. Reading /dev/zero to its end would never
        // finish.
        QVERIFY(QFile::link("/dev/zero", folder.filePath("b-zero.json")));
        write(folder.filePath("c-ok.json"), small);
        write(folder.filePath("d-pipe-out.json"), small);
        write(folder.filePath("e-ok.json"), small);
        // The recipe d-pipe-out is sound; what fails is the place where its picture should go.
        QVERIFY(::mkfifo(QFile::encodeName(target.filePath("d-pipe-out.png")).constData(), 0600) == 0);
        write(elsewhere.filePath("theirs.json"), "their manifest");
        QVERIFY(QFile::link(elsewhere.filePath("theirs.json"), target.filePath("manifest.json")));

        const Outcome run = runPictova({"--recipes", folder.path(), "--site", "demo/orbitask", "--out", target.path()});
        QCOMPARE(run.status, 1);
        // The recipes fail in name order and the manifest comes last. It counts as a failure of
        // its own, which makes four in the summary.
        QCOMPARE(run.lines.filter(QStringLiteral("  FAILED   ")),
                 (QStringList{"  FAILED   a-fifo: not a regular file", "  FAILED   b-zero: not a regular file",
                              "  FAILED   d-pipe-out: d-pipe-out.png is not a regular file; it is left as it is",
                              "  FAILED   manifest.json: manifest.json is a link; nothing is written through it"}));
        QVERIFY(run.lines.contains(QString::fromUtf8("  rendered c-ok.png  400\u00d7300")));
        QVERIFY(run.lines.contains(QString::fromUtf8("  rendered e-ok.png  400\u00d7300")));
        QCOMPARE(run.lines.last(), QStringLiteral("Done with 4 failure(s)."));
        QCOMPARE(QImage(target.filePath("e-ok.png")).size(), QSize(400, 300));
        // The link must still be a link, not a regular file put in its place.
        QCOMPARE(QFileInfo(target.filePath("manifest.json")).symLinkTarget(), elsewhere.filePath("theirs.json"));
        QFile theirs(elsewhere.filePath("theirs.json"));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("their manifest"));
        // Hidden entries are listed too, so a leftover dot file in the folder behind the link
        // would show.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"theirs.json"});

        // A pipe as the manifest: the run ends and leaves the pipe alone.
        QVERIFY(QFile::remove(target.filePath("manifest.json")));
        // mkfifo fails on a name that exists, so the link has to be removed first.
        QVERIFY(::mkfifo(QFile::encodeName(target.filePath("manifest.json")).constData(), 0600) == 0);
        // With only the sound recipe c-ok chosen, the manifest is the one thing left to fail.
        const Outcome piped = runPictova(
            {"--recipes", folder.path(), "--site", "demo/orbitask", "--out", target.path(), "--only", "c-ok"});
        QCOMPARE(piped.status, 1);
        QCOMPARE(piped.lines.last(), QStringLiteral("Done with 1 failure(s)."));
        QVERIFY(piped.lines.contains("  FAILED   manifest.json: manifest.json is not a regular file; it is left as it is"));
        struct stat st {};
        // lstat looks at the entry itself, so a link leading to a pipe would not pass.
        QVERIFY(::lstat(QFile::encodeName(target.filePath("manifest.json")).constData(), &st) == 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // A site folder without its page is named at once, before any recipe
    // waits for a page that can't come.
    void wrongSiteIsNamedAtOnce() {
        QTemporaryDir folder, site, target;
        // The recipe itself is valid, which leaves the site folder as the only reason to fail.
        write(folder.filePath("a.json"), j("{'route': '#/signin', 'viewport': [400, 300], 'scale': 1}"));
        const Outcome run = runPictova({"--recipes", folder.path(), "--site", site.path(), "--out", target.path()});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.lines, (QStringList{
                                QStringLiteral("  FAILED   --site: the site folder %1 has no index.html").arg(site.path()),
                                "Done with 1 failure(s)."}));
        // Neither a picture nor a manifest was written.
        QVERIFY(QDir(target.path()).isEmpty());
    }
};

// No GUI application is needed in this process: the rendering happens in the program it starts,
// and QImage loads files without one.
QTEST_GUILESS_MAIN(RecipeRunTest)
#include "x11_RecipeRunTest.moc"
