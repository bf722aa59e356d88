// The interface-picture run with scenes and pages made in the test: result
// lines, check mode, retry and time limit, late page replies; the picture
// decorators; and the sample state the scenes stage.

#include "app/PresetEditor.h"
#include "automation/MenuMock.h"
#include "automation/UIScenes.h"
#include "automation/UIShots.h"
#include "core/AppMode.h"
#include "editing/Background.h"
#include "editing/EditorModel.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "core/Preset.h"

#include <QDir>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <sys/stat.h>

using namespace pictova;
using namespace pictova::UIShots;

namespace {

// Gives a picture of one plain colour, so a test can tell from its size and a single pixel which
// picture it is looking at.
QImage filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// What the page sources of one run were asked, by source.
struct PageLog {
    // One entry per source, in the order they were made, holding the number of pages asked of it.
    // The length is the number of sources a run has built: {0, 2} means a first source that was
    // dropped unasked and a second that was asked twice.
    QList<int> rendered;
    // Must be set before the run starts; render() looks at it on each request and then stores the
    // reply in `held` instead of calling it.
    bool holdBack = false;
    QList<std::function<void(Outcome)>> held;  // outlive their source
};

// Pages answered at once, or held back until the test answers them.
class FakePages : public PageSource {
public:
    // The index is read from the list's length before the body appends, so it points at the entry
    // this source adds for itself. The log is shared with the test and has to outlive the source.
    FakePages(PageLog* log, QObject* parent) : PageSource(parent), log_(log), index_(log->rendered.size()) {
        log_->rendered.append(0);
    }
    // Route and crop are ignored: the reply is a white picture of 40×30. Unless held back, it is
    // delivered before render() returns, so a scene may finish while it is still inside its own
    // page request.
    void render(const QString&, const std::optional<PageCrop>&, std::function<void(Outcome)> done) override {
        ++log_->rendered[index_];
        if (log_->holdBack) log_->held.append(std::move(done));
        else done(filled(40, 30, Qt::white));
    }

private:
    PageLog* log_;
    int index_;
};

// Runs scenes into a temporary folder and gathers what a run leaves behind: printed lines, page
// requests and the failure count. Nothing is cleared between runs, so a test that runs twice on
// one harness has to clear `lines` and reset `failures` itself.
struct Harness {
    QTemporaryDir dir;
    QStringList lines;
    PageLog pages;
    std::optional<int> failures;

    // Turns the asynchronous run into a plain call that returns the failure count, or -1 when the
    // run does not end in time, a value no expected count can equal. `first` and `second` are the
    // limits in seconds for a scene's first attempt and its retry; without `only` the whole list
    // is run.
    int run(QList<Scene> scenes, bool check = false, std::optional<QString> only = {}, double first = 45,
            double second = 60) {
        Run::Options options{dir.path() + QStringLiteral("/out"), QString(), only, check};
        // A factory rather than a ready source, because the run replaces its source after a failed
        // attempt. Each new one writes to the same log, which is how tests see the replacement.
        Run run(options, std::move(scenes), [this](const Run::Options&, QObject* parent) {
            return new FakePages(&pages, parent);
        });
        // Limits and the print hook are set before start(), since scenes answered at once may
        // already print lines while start() is running.
        run.firstLimit = first;
        run.secondLimit = second;
        run.print = [this](const QString& line) { lines.append(line); };
        run.start([this](int f) { failures = f; });
        // The condition is checked before any waiting, so a run that ended inside start() is
        // noticed too. A count left over from an earlier run would also satisfy it, hence the
        // reset between two runs on one harness.
        if (!QTest::qWaitFor([this] { return failures.has_value(); }, pictova::testing::kStateWaitMs)) return -1;
        return *failures;
    }
    QString out(const QString& name) const { return dir.path() + QStringLiteral("/out/") + name; }
};

// A scene that asks for one page, ignores it and finishes with its own 8×6 picture. The request
// goes through the page source and is counted, while the result depends on the colour alone.
Scene pictureScene(const QString& name, QColor color) {
    return {name, [color](Stage& stage) {
                stage.page(QStringLiteral("#/x"), std::nullopt,
                           [&stage, color](QImage) { stage.finish(filled(8, 6, color)); });
            }};
}

// The margin the shadow adds around a finished picture of that size.
int margin(QSize size) {
    // Half of what finish() adds to the width, so the offset at which the original picture starts.
    // Tests use it for x and y alike. It has to be measured with the size that is really finished,
    // title bar included.
    const QImage finished = finish(filled(size.width(), size.height(), Qt::white), 0);
    return (finished.width() - size.width()) / 2;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in _data supplies
// the rows for the test of the same name.
class UIShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The variable is set before anything here asks for the mode or for the shared library and
    // settings. If the check fails, Qt Test runs none of the tests, so they do not touch a library
    // outside documentation mode.
    void initTestCase() {
        qputenv("PICTOVA_DOCS", "1");
        QVERIFY(AppMode::docs());
    }

    void writesEachSceneAndReportsItsSize() {
        Harness h;
        const int failures =
            h.run({pictureScene(QStringLiteral("one"), Qt::red), pictureScene(QStringLiteral("two"), Qt::blue)});
        QCOMPARE(failures, 0);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  rendered one.png  8×6"),
                                       QStringLiteral("  rendered two.png  8×6"), QStringLiteral("Done.")}));
        // Read back from disk to show that the second file holds the second scene's colour; a
        // mix-up between the two would give red here.
        QImage written(h.out(QStringLiteral("two.png")));
        QCOMPARE(written.pixelColor(3, 3), QColor(Qt::blue));
    }

    void onlyRunsTheNamedScene() {
        Harness h;
        QCOMPARE(h.run({pictureScene(QStringLiteral("one"), Qt::red), pictureScene(QStringLiteral("two"), Qt::blue)},
                       false, QStringLiteral("two")),
                 0);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  rendered two.png  8×6"), QStringLiteral("Done.")}));
        QVERIFY(!QFile::exists(h.out(QStringLiteral("one.png"))));

        // A name that matches no scene is not a failure: the run does nothing, reports zero and
        // prints its last line. The output folder is created all the same.
        Harness none;
        QCOMPARE(none.run({pictureScene(QStringLiteral("one"), Qt::red)}, false, QStringLiteral("three")), 0);
        QCOMPARE(none.lines, QStringList{QStringLiteral("Done.")});
        QVERIFY(QDir(none.dir.path() + QStringLiteral("/out")).exists());
    }

    void checkComparesPixelsAndWritesNothing() {
        Harness h;
        // One scene for each result of a check: equal pixels, different pixels and no file to
        // compare with. The last two are both reported as changed, which makes the expected count
        // 2.
        const QList<Scene> scenes = {pictureScene(QStringLiteral("same"), Qt::red),
                                     pictureScene(QStringLiteral("other"), Qt::green),
                                     pictureScene(QStringLiteral("missing"), Qt::blue)};
        QDir().mkpath(h.dir.path() + QStringLiteral("/out"));
        QVERIFY(filled(8, 6, Qt::red).save(h.out(QStringLiteral("same.png"))));
        // Yellow on disk against green from the scene. Finding yellow again after the run proves
        // that the check did not replace the file.
        QVERIFY(filled(8, 6, Qt::yellow).save(h.out(QStringLiteral("other.png"))));
        QCOMPARE(h.run(scenes, true), 2);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  same     same.png"), QStringLiteral("  CHANGED  other.png"),
                                       QStringLiteral("  CHANGED  missing.png"),
                                       QStringLiteral("Done with 2 failure(s).")}));
        QVERIFY(!QFile::exists(h.out(QStringLiteral("missing.png"))));
        QCOMPARE(QImage(h.out(QStringLiteral("other.png"))).pixelColor(1, 1), QColor(Qt::yellow));
    }

    // A link or a pipe in a picture's place is never written through nor
    // read: the scene fails (or, checking, counts as changed) and the run
    // goes on; what the link leads to is untouched.
    void linksAndPipesInTheFolderAreLeftAlone() {
        Harness h;
        const QString out = h.dir.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(out));
        // The link's target lies outside the output folder and differs from the scenes' pictures
        // in both size and colour (5×5 yellow, not 8×6 red), so a write through the link would
        // show up in either.
        const QString theirs = h.dir.path() + QStringLiteral("/theirs.png");
        QVERIFY(filled(5, 5, Qt::yellow).save(theirs));
        QVERIFY(QFile::link(theirs, h.out(QStringLiteral("linked.png"))));
        // Opening a pipe that has nobody at its other end normally blocks, so a run that tried to
        // read or write it would hang here instead of reporting a line.
        QVERIFY(::mkfifo(QFile::encodeName(h.out(QStringLiteral("piped.png"))).constData(), 0600) == 0);
        const QList<Scene> scenes = {pictureScene(QStringLiteral("linked"), Qt::red),
                                     pictureScene(QStringLiteral("piped"), Qt::red),
                                     pictureScene(QStringLiteral("plain"), Qt::red)};

        // Checking comes first, while the folder is still as set up. The plain scene has no file
        // yet and therefore counts as the third change.
        QCOMPARE(h.run(scenes, true), 3);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  CHANGED  linked.png"), QStringLiteral("  CHANGED  piped.png"),
                                       QStringLiteral("  CHANGED  plain.png"),
                                       QStringLiteral("Done with 3 failure(s).")}));
        // Both are cleared for the second run: lines would pile up, and the old count would end
        // the wait at once.
        h.lines.clear();
        h.failures.reset();
        // No retry lines are expected: a refusal to write comes after the scene has delivered its
        // picture, and it counts as a failure straight away, unlike an attempt that calls fail().
        QCOMPARE(h.run(scenes), 2);
        QCOMPARE(h.lines,
                 (QStringList{QStringLiteral("  FAILED   linked: linked.png is a link; nothing is written through it"),
                              QStringLiteral("  FAILED   piped: piped.png is not a regular file; it is left as it is"),
                              QStringLiteral("  rendered plain.png  8×6"), QStringLiteral("Done with 2 failure(s).")}));
        QCOMPARE(QFileInfo(h.out(QStringLiteral("linked.png"))).symLinkTarget(), theirs);
        QCOMPARE(QImage(theirs).size(), QSize(5, 5));
        QCOMPARE(QImage(theirs).pixelColor(1, 1), QColor(Qt::yellow));
        QCOMPARE(QImage(h.out(QStringLiteral("plain.png"))).pixelColor(1, 1), QColor(Qt::red));
    }

    void aFailedSceneIsRetriedOnNewPages() {
        Harness h;
        // Shared through a pointer because the scene's function is copied along with the scene; a
        // counter held by value could differ between the copies.
        auto attempts = std::make_shared<int>(0);
        Scene flaky{QStringLiteral("flaky"), [attempts](Stage& stage) {
                        // The first attempt fails before it asks for a page, so the first source
                        // stays at 0 requests. The second attempt passes on the page it gets,
                        // which is why the result measures 40×30.
                        if ((*attempts)++ == 0) return stage.fail(QStringLiteral("no snapshot"));
                        stage.page(QStringLiteral("#/x"), std::nullopt,
                                   [&stage](QImage page) { stage.finish(page); });
                    }};
        QCOMPARE(h.run({flaky, pictureScene(QStringLiteral("after"), Qt::red)}), 0);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  retrying flaky (no snapshot)"),
                                       QStringLiteral("  rendered flaky.png  40×30"),
                                       QStringLiteral("  rendered after.png  8×6"), QStringLiteral("Done.")}));
        // The retry and every later scene used the second source.
        QCOMPARE(h.pages.rendered, (QList<int>{0, 2}));
    }

    void aSceneFailingTwiceCountsOnceAndTheRunGoesOn() {
        Harness h;
        // Fails on both attempts. The first failure prints only the retry line; the second is the
        // one that is reported and counted, so the total is 1 and not 2.
        Scene broken{QStringLiteral("broken"), [](Stage& stage) { stage.fail(QStringLiteral("no bitmap")); }};
        QCOMPARE(h.run({broken, pictureScene(QStringLiteral("next"), Qt::red)}), 1);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  retrying broken (no bitmap)"),
                                       QStringLiteral("  FAILED   broken: no bitmap"),
                                       QStringLiteral("  rendered next.png  8×6"),
                                       QStringLiteral("Done with 1 failure(s).")}));
    }

    void aLatePageNeverReachesADroppedAttempt() {
        Harness h;
        // With replies held back the scene can end only through its time limit, which is set to
        // one second for both attempts below.
        h.pages.holdBack = true;
        auto reached = std::make_shared<int>(0);
        Scene waiting{QStringLiteral("waiting"), [reached](Stage& stage) {
                          stage.page(QStringLiteral("#/x"), std::nullopt, [&stage, reached](QImage page) {
                              ++*reached;
                              stage.finish(page);
                          });
                      }};
        QCOMPARE(h.run({waiting}, false, std::nullopt, 1, 1), 1);
        QCOMPARE(h.lines, (QStringList{QStringLiteral("  retrying waiting (timed out after 1 s)"),
                                       QStringLiteral("  FAILED   waiting: timed out after 1 s"),
                                       QStringLiteral("Done with 1 failure(s).")}));
        // Both pages answer only now, after their attempts were dropped.
        QCOMPARE(h.pages.held.size(), 2);
        // By now run() has returned and its Run is gone, while the replies live on in the harness.
        // The scene's callback refers to its stage by reference, so a reply that got through would
        // reach a stage that no longer exists; the counter must stay at 0.
        for (auto& done : h.pages.held) done(filled(4, 4, Qt::red));
        // Gives a reply that was passed on through the event loop the chance to arrive before the
        // counter is read.
        QCoreApplication::processEvents();
        QCOMPARE(*reached, 0);
    }

    void pausesOfADroppedAttemptNeverRun() {
        Harness h;
        auto resumed = std::make_shared<int>(0);
        Scene slow{QStringLiteral("slow"), [resumed](Stage& stage) {
                       // The pause is longer than the limit of 1 s, so both attempts are dropped
                       // while it is still running.
                       stage.pause(1.5, [&stage, resumed] {
                           ++*resumed;
                           stage.finish(filled(2, 2, Qt::red));
                       });
                   }};
        QCOMPARE(h.run({slow}, false, std::nullopt, 1, 1), 1);
        // The retry's pause would end half a second after its limit (1.5 s against 1 s), so 800 ms
        // covers that one as well.
        QTest::qWait(800);  // past the first pause's original time
        QCOMPARE(*resumed, 0);
    }

    // A scene at rest has the results of its background work: however many
    // turns of the event loop the work takes, the scene goes on only after
    // its result has arrived.
    void settleWaitsForBackgroundWorkAndItsResult_data() {
        QTest::addColumn<int>("turns");  // turns of the event loop the work is held for
        // With no turns the work is released before settle() is even called; the larger counts
        // keep it blocked while the loop goes round, so a settle that waited for a fixed small
        // number of turns would fail.
        QTest::newRow("none") << 0;
        QTest::newRow("a few") << 5;
        QTest::newRow("many") << 60;
    }
    void settleWaitsForBackgroundWorkAndItsResult() {
        QFETCH(int, turns);
        QObject context;
        auto gate = std::make_shared<QSemaphore>();
        bool arrived = false;
        // Empty until settle() calls back, then a copy of `arrived` at that moment. This keeps
        // apart "not settled yet" and "settled too early", which a plain bool could not.
        std::optional<bool> arrivedWhenSettled;
        // The work blocks on the gate, so it has to run on another thread: the gate is opened by
        // this one. Sharing the semaphore keeps it alive for as long as the work needs it.
        Background::run(&context, [gate] { gate->acquire(); return 7; }, [&arrived](int) { arrived = true; });
        // The work is let go after `turns` turns of the loop, counted by
        // zero-time timers: no clock is involved.
        auto count = std::make_shared<std::function<void(int)>>();
        *count = [gate, count](int left) {
            // For 5 turns the first call queues a zero-time timer, whose call gets 4, and so on;
            // the fifth timer's call gets 0 and opens the gate. For 0 turns the gate opens within
            // the first call.
            if (left <= 0) {
                gate->release();
                *count = nullptr;
                return;
            }
            QTimer::singleShot(0, [count, left] { if (*count) (*count)(left - 1); });
        };
        (*count)(turns);
        // settle() is tried on a stage of its own, outside any run; the outcome callback does
        // nothing because this stage is neither finished nor failed.
        Stage stage(nullptr, [](Outcome) {});
        stage.settle([&] { arrivedWhenSettled = arrived; });
        QTRY_VERIFY_WITH_TIMEOUT(arrivedWhenSettled.has_value(), 20000);
        QVERIFY(*arrivedWhenSettled);
    }

    void timeoutMessages_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("message");
        QTest::newRow("45") << 45.0 << QStringLiteral("timed out after 45 s");
        // The seconds are cut off and not rounded: 60.9 gives 60, where rounding would give 61.
        QTest::newRow("fraction dropped") << 60.9 << QStringLiteral("timed out after 60 s");
        QTest::newRow("nan") << std::nan("") << QString();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QString();
        // 1e19 is above the largest signed 64-bit integer, about 9.22e18, so it has no whole
        // number of seconds to print. Like the two rows before it, it yields no message.
        QTest::newRow("beyond 64 bits") << 1e19 << QString();
    }
    void timeoutMessages() {
        QFETCH(double, seconds);
        QFETCH(QString, message);
        QCOMPARE(timeoutMessage(seconds).value_or(QString()), message);
    }

    void aViewPhotographsAtTwoPixelsPerPoint() {
        QWidget view;
        // Makes Qt paint the palette's Window colour behind the widget, so the whole picture
        // should come out green.
        view.setAutoFillBackground(true);
        QPalette p = view.palette();
        p.setColor(QPalette::Window, Qt::green);
        view.setPalette(p);
        const Outcome outcome = shot(&view, QSizeF(600, 400));
        QVERIFY(std::holds_alternative<QImage>(outcome));
        const QImage picture = std::get<QImage>(outcome);
        QCOMPARE(picture.size(), QSize(1200, 800));
        // The last pixel of the picture: it is green only if the drawing was scaled along with the
        // bitmap. Drawn at one pixel per point, the view would end at 600×400.
        QCOMPARE(picture.pixelColor(1199, 799), QColor(Qt::green));
        // A width of zero leaves nothing to draw on, and the outcome then holds a text instead of
        // a picture.
        QCOMPARE(std::get<QString>(shot(&view, QSizeF(0, 10))), QStringLiteral("no bitmap"));
    }

    void chromeAddsATitleBarOrCoversTheTop() {
        const QImage picture = filled(2000, 1000, Qt::blue);
        const QImage bare = finish(picture, 24);
        // Without a title there is no bar, and the size is that of a plainly finished picture.
        QCOMPARE(chrome(picture, std::nullopt, false, 12).size(), bare.size());
        const QImage barred = chrome(picture, QStringLiteral("Orbitask"), false, 12);
        // The bar adds 56 rows on top: 1000 + 56 = 1056. Row 30 below the margin therefore lies in
        // the bar and row 60 in the picture, four rows below the bar's end.
        int m = margin(QSize(2000, 1056));
        QCOMPARE(barred.size(), QSize(2000 + 2 * m, 1056 + 2 * m));
        QCOMPARE(barred.pixelColor(m + 1500, m + 30), QColor(246, 246, 246));
        QCOMPARE(barred.pixelColor(m + 1000, m + 60), QColor(Qt::blue));
        QCOMPARE(barred.pixelColor(m + 36, m + 28), QColor(255, 95, 87));  // the first window button

        // With the flag set the bar is laid over the picture, so the size does not grow. It covers
        // rows 0 to 51, and row 52 is the first to show the picture.
        const QImage full = chrome(picture, QStringLiteral("Orbitask"), true, 12);
        QCOMPARE(full.size(), bare.size());
        // Measured again because the finished picture is now 1000 rows high and not 1056.
        m = margin(picture.size());
        QCOMPARE(full.pixelColor(m + 1500, m + 51), QColor(246, 246, 246));
        QCOMPARE(full.pixelColor(m + 1500, m + 52), QColor(Qt::blue));
    }

    void popoverStaysInsideTheWindow_data() {
        QTest::addColumn<double>("anchor");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("x");
        // Centred on the anchor the popover would start at 10 - 200 = -190, so it is moved to the
        // margin of 24 pixels.
        QTest::newRow("near the left edge") << 5.0 << 400.0 << 24.0;
        QTest::newRow("centred") << 640.0 << 400.0 << 1080.0;
        // Centring gives 2540 - 200 = 2340, which would run past the right edge; the furthest
        // allowed start is 2560 - 400 - 24 = 2136.
        QTest::newRow("near the right edge") << 1270.0 << 400.0 << 2560.0 - 400 - 24;
        // Both margins cannot be kept here: the right one asks for 2560 - 2540 - 24 = -4 and the
        // left one for 24. The right one wins, even though the start then lies outside the window.
        QTest::newRow("wider than the window") << 640.0 << 2540.0 << -4.0;
    }
    void popoverStaysInsideTheWindow() {
        QFETCH(double, anchor);
        QFETCH(double, width);
        QFETCH(double, x);
        // Anchors are given in points and doubled here; the window's width, the popover's width
        // and the result are in pixels.
        QCOMPARE(popoverX(2560, width, 2 * anchor), x);
    }

    void popoverHangsBelowItsAnchor() {
        const QImage window = filled(2560, 1600, Qt::white);
        // The anchor (640, 66) in points is (1280, 132) in pixels. The popover starts 20 pixels
        // below it, at row 152, and at column 1280 - 200 = 1080.
        const QImage result = attachPopover(filled(400, 300, Qt::red), window, QPointF(640, 66));
        QCOMPARE(result.size(), window.size());
        QCOMPARE(result.pixelColor(1080 + 200, 152 + 150), QColor(Qt::red));
        QVERIFY(result.pixelColor(1280, 152 + 300 + 2) != QColor(Qt::red));  // below it
        // The arrow's tip rises above the popover, over the anchor.
        QCOMPARE(result.pixelColor(1280, 140).red(), 251);
    }

    void overlayKeepsItsMargin() {
        const QImage base = filled(1000, 800, Qt::white);
        const QImage top = filled(200, 100, Qt::red);
        const int m = margin(base.size());
        // The margin of 24 points is 48 pixels, counted from the base picture's edge and not from
        // the shadow around it. Row m + 48 is thus the overlay's first, and two rows higher the
        // base must show.
        const QImage result = overlay(top, base, Place::topCenter, 24);
        QCOMPARE(result.pixelColor(m + 500, m + 48), QColor(Qt::red));
        QVERIFY(result.pixelColor(m + 500, m + 46) != QColor(Qt::red));
        // 16 points are 32 pixels: the overlay's last column is m + 1000 - 33 and its last row m +
        // 800 - 33, with the probe after it just outside.
        const QImage corner = overlay(top, base, Place::bottomRight, 16);
        QCOMPARE(corner.pixelColor(m + 1000 - 32 - 1, m + 800 - 32 - 1), QColor(Qt::red));
        QVERIFY(corner.pixelColor(m + 1000 - 31, m + 800 - 31) != QColor(Qt::red));
    }

    void dashedOutlineIsClippedAtTheEdges() {
        const QImage picture = filled(300, 200, Qt::white);
        // The rectangle reaches to (500, 450), well past the 300×200 picture. The result keeps the
        // picture's size, and the dashes are counted from the corner at (100, 50).
        const QImage result = dashedOutline(picture, QRectF(100, 50, 400, 400));
        QCOMPARE(result.size(), picture.size());
        QCOMPARE(result.pixelColor(110, 50), QColor(255, 194, 74));  // in the first dash
        QCOMPARE(result.pixelColor(126, 50), QColor(Qt::white));     // in the first gap
        QCOMPARE(result.pixelColor(200, 120), QColor(Qt::white));    // inside
    }

    void editorSceneStagesFourMarksAsOneUndoStep() {
        CaptureDoc doc;
        doc.width = 2880;
        doc.height = 1800;
        EditorModel model(doc, filled(2880, 1800, Qt::white), Library::shared(), Settings::shared());
        // Document and picture have the same size, 2880×1800, as the scene places its marks by
        // coordinates.
        UIScenes::stageEditor(model);
        const QList<Annotation>& marks = model.doc().annotations;
        QCOMPARE(marks.size(), 4);
        QCOMPARE(marks.at(0).kind, Annotation::Kind::arrow);
        QCOMPARE(marks.at(0).lineWidth, 7.0);
        QCOMPARE(marks.at(1).kind, Annotation::Kind::text);
        QCOMPARE(marks.at(1).text, QStringLiteral("Start here"));
        QCOMPARE(marks.at(2).kind, Annotation::Kind::ellipse);
        // Checks a point the ellipse has to surround, so its exact box may change without breaking
        // the test.
        QVERIFY(marks.at(2).box().contains(QPointF(330, 542)));
        QCOMPARE(marks.at(3).kind, Annotation::Kind::step);
        QCOMPARE(marks.at(3).number, 1);
        // The last mark placed is a step, yet the arrow tool is the one left selected.
        QCOMPARE(model.tool(), Tool::arrow);
        // One undo has to take back the whole staging; if the marks were separate steps, three
        // would remain.
        model.undo().undo();
        QVERIFY(model.doc().annotations.isEmpty());
    }

    void describeAndTranslateGoThroughUndo() {
        CaptureDoc doc;
        doc.width = 2880;
        doc.height = 1800;
        EditorModel model(doc, filled(2880, 1800, Qt::white), Library::shared(), Settings::shared());
        UIScenes::stageDescribe(model);
        QCOMPARE(model.doc().altText.value_or(QString()), UIScenes::describeText());
        UIScenes::stageTranslate(model);
        QCOMPARE(model.doc().annotations.size(), 2);
        QCOMPARE(model.doc().annotations.at(0).text, QStringLiteral("Turn on the weekly summary"));
        QCOMPARE(model.doc().annotations.at(1).start, QPointF(2706, 1271));
        // The steps come off in reverse: the first undo removes both translated texts, the second
        // the description.
        model.undo().undo();
        model.undo().undo();
        // Undo may leave the description unset or empty; both count as no description.
        QVERIFY(!model.doc().altText || model.doc().altText->isEmpty());
        QVERIFY(model.doc().annotations.isEmpty());
    }

    void menuMockHasFifteenRowsWithTheFirstHighlighted() {
        MenuMock menu;
        // The count includes the two rows whose symbol is "-".
        QCOMPARE(menu.rows().size(), 15);
        QCOMPARE(std::count_if(menu.rows().begin(), menu.rows().end(),
                               [](const MenuMock::Row& r) { return r.symbol == QLatin1String("-"); }),
                 2);
        QCOMPARE(menu.rows().last().shortcut, QStringLiteral("Ctrl+Q"));
        // No size is passed, so the menu's own size is used; 600 pixels are 300 points.
        const QImage picture = std::get<QImage>(shot(&menu));
        QCOMPARE(picture.width(), 600);
        // The highlight fills the first row but not the second.
        QCOMPARE(picture.pixelColor(2 * 200, 2 * 8), QColor(0, 122, 255));
        QCOMPARE(picture.pixelColor(2 * 200, 2 * 40), QColor(247, 247, 247));
    }

    // The settings, preset editor and menu scenes need no page; the preset
    // editor is photographed at its width of 520 points and at the height it
    // has on screen, with no room left from rows it hides.
    void scenesWithoutPagesRenderNone() {
        Harness h;
        QCOMPARE(h.run(UIScenes::settingsScenes()), 0);
        // One source is built for the run even though no scene asks it for a page, hence a single
        // zero and not an empty list.
        QCOMPARE(h.pages.rendered, QList<int>{0});
        const QStringList names = {QStringLiteral("ui-settings"), QStringLiteral("ui-preset-editor"),
                                   QStringLiteral("ui-menu")};
        // One line per picture and the closing line.
        QCOMPARE(h.lines.size(), names.size() + 1);
        for (const QString& name : names) QVERIFY(QFile::exists(h.out(name + QStringLiteral(".png"))));

        Preset preset = Preset::defaults().at(1);
        // The editor's height depends on the rows it shows, so this preset has to be set up as the
        // scene's is for the two heights to agree.
        preset.redact = true;
        PresetEditor shown(preset, {1, 3}, [](std::optional<Preset>) {});
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown, pictova::testing::kStateWaitMs));
        // Lets pending layout work finish before the height is read below.
        QCoreApplication::processEvents();
        const QImage editor(h.out(QStringLiteral("ui-preset-editor.png")));
        // 1040 is twice the width of 520 points. Passing a blank picture of the expected size
        // through finish() adds the same margin the scene's picture has.
        QCOMPARE(editor.size(), finish(filled(1040, 2 * shown.height(), Qt::white), 24).size());
    }

    void libraryHoldsTheEightSamples() {
        Library& library = Library::shared();
        QVERIFY(library.documentationMode());
        // Put in first so that filling must clear the library: if this entry stayed, there would
        // be nine documents.
        library.add(filled(20, 20, Qt::black), QStringLiteral("Earlier"), QStringLiteral("gone"),
                    QStringLiteral("Area"), {});
        QList<QImage> pages;
        // One page per sample row, each with its own shade of red: 0, 20, 40 and so on.
        for (int i = 0; i < UIScenes::libraryRows().size(); ++i) pages.append(filled(30, 20, QColor(i * 20, 0, 0)));
        UIScenes::fillLibrary(pages);
        const QList<CaptureDoc>& docs = library.docs();
        QCOMPARE(docs.size(), 8);
        QCOMPARE(docs.first().title, QStringLiteral("Sign in · Orbitask"));  // the last added first
        QCOMPARE(docs.last().title, QStringLiteral("Dashboard · Orbitask"));
        int favourites = 0;
        QMap<QString, int> tags;
        for (const CaptureDoc& d : docs) {
            favourites += d.favorite;
            // Counts uses of a tag and not documents: one with two tags adds to both, and one
            // without tags adds nothing.
            for (const QString& t : d.tags) ++tags[t];
            QCOMPARE(d.app, QStringLiteral("Web Browser"));
            QCOMPARE(d.kind, QStringLiteral("Window"));
        }
        QCOMPARE(favourites, 2);
        QCOMPARE(tags, (QMap<QString, int>{{QStringLiteral("Docs"), 3},
                                           {QStringLiteral("Onboarding"), 2},
                                           {QStringLiteral("Support"), 1}}));
    }
};

QTEST_MAIN(UIShotsTest)
#include "UIShotsTest.moc"
