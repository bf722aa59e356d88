/*
 * Checks how recorded steps turn into a guide, from the marks, titles and messages up to a whole
 * run against a real Library in a temporary folder. Each run goes through StepGuideMaker::make(),
 * which stores the step documents before it returns and asks for the guide later from the event
 * loop, so tests wait on the recorded build calls before they look at anything else. The builder,
 * the editor opener, the text reader and the desktop are fakes held by Run, whose callbacks write
 * back into that object. It therefore has to stay alive, at the same address, until the guide is
 * finished.
 */
#include "capture/StepGuideMaker.h"
#include "common/ChildProcess.h"

#include "core/AssistantServices.h"
#include "common/FakeDesktop.h"
#include "core/Library.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pictova;
using namespace pictova::testing;

namespace {

// The window name is derived from the application name, so a test can predict it: "Mail" gives
// "Mail window". The default click lies inside the default picture, 100 pixels in and 80 down.
StepRecorder::Step step(const QString& app, const QString& caption, QSize size = QSize(320, 200),
                        QPointF click = QPointF(100, 80)) {
    StepRecorder::Step s;
    // An empty size leaves the image null. Tests use that to get a step that can't be stored while
    // its caption and click stay ordinary.
    if (!size.isEmpty()) {
        s.image = QImage(size, QImage::Format_RGBA8888_Premultiplied);
        s.image.fill(QColor(240, 240, 244));
        QPainter(&s.image).fillRect(20, 20, 60, 30, QColor(10, 132, 255));
    }
    s.click = click;
    s.app = app;
    s.window = app + QStringLiteral(" window");
    s.caption = caption;
    return s;
}

// Builds the 40 by 12 box around its centre, so the distance a test means is the one from the
// click to the point it passes. A centre of (110, 80) gives a box from (90, 74) to (130, 86).
TextLine line(const QString& text, QPointF centre) {
    TextLine l;
    l.text = text;
    l.rect = QRectF(centre - QPointF(20, 6), QSizeF(40, 12));
    return l;
}

// A template builder that records what it was asked and stores a plain guide.
struct FakeBuild {
    struct Call {
        Template layout;
        QList<QUuid> ids;
        QString title;
        std::optional<QStringList> captions;
    };
    // Has to be set before the function runs, because the closure reads it through this object at
    // call time; Run::services() does so.
    Library* library = nullptr;
    QList<Call> calls;
    TemplateBuild function() {
        // Captures this object, not a copy of it, so the FakeBuild must outlive the function and
        // must not be moved meanwhile.
        return [this](Template layout, const QList<QUuid>& ids, const QString& title,
                      const std::optional<QStringList>& captions) -> std::optional<QUuid> {
            // Noted before the guide is stored, so a build whose storing fails still counts as a
            // call and a test waiting on the count doesn't hang until its timeout.
            calls.append({layout, ids, title, captions});
            QImage canvas(50, 50, QImage::Format_RGBA8888_Premultiplied);
            canvas.fill(Qt::white);
            const auto doc = library->add(canvas, QStringLiteral("Pictova"), title,
                                          QStringLiteral("Template"), {});
            if (!doc) return std::nullopt;
            return doc->id;
        };
    }
};

// One guide's run; its desktop keeps the messages and what is handed over.
struct Run {
    FakeBuild build;
    QList<QUuid> opened;
    FakeDesktop desktop;
    QList<QImage> linesAskedFor;

    // Call it once the library exists, and keep both the Run and the library until the run is
    // over: the callbacks hold pointers to them. A test that needs another opener, builder or
    // model replaces that member in the returned struct before passing it on.
    StepGuideMaker::Services services(Library& library) {
        build.library = &library;
        StepGuideMaker::Services s;
        s.build = build.function();
        s.openEditor = [this](const QUuid& id) { opened.append(id); };
        // With the default click at (100, 80), "Export" is 10 pixels away and "Far away" 520, so
        // one falls within the 320 pixel limit and the other outside it, whichever picture is
        // passed in.
        s.findLines = [](const QImage&) {
            return QList<TextLine>{line(QStringLiteral("Export"), QPointF(110, 80)),
                                    line(QStringLiteral("Far away"), QPointF(100, 600))};
        };
        return s;
    }
};

}  // namespace

class StepGuideMakerTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    // Points the home, data and runtime folders into the temporary folder before the first test
    // runs, so that code which looks these variables up does not reach the user's own files.
    void initTestCase() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        // The XDG rules want the runtime folder open to its owner alone, and mkpath() leaves the
        // mode to the umask, so it is set here.
        QVERIFY(::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    }

    // A guide asked for without an editor to open it in stops the program,
    // in every build, before anything is stored.
    void aMissingEditorOpenerIsRefused() {
        // The test runs in two processes: the parent returns here with the check on how the child
        // ended, and the child goes on to make the call that is expected to stop it.
        if (!inChild()) return expectRefused(QStringLiteral("StepGuideMaker"), QStringLiteral("openEditor"));
        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("Pictova")));
        Run run;
        StepGuideMaker::Services s = run.services(library);
        s.openEditor = nullptr;
        StepGuideMaker::make({step(QStringLiteral("Files"), QStringLiteral("Click \u201CExport\u201D."))}, library, run.desktop, s);
    }

    // The rows fit a radius of one 55th of the picture width, raised to 22 where that is smaller:
    // 2750 / 55 = 50, but 1100 / 55 = 20 and 300 / 55 = 5.5 both become 22. The line width is a
    // fifth of the radius in each row, 10 for 50 and 4.4 for 22.
    void marks_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("lineWidth");
        QTest::newRow("narrow: r at its minimum") << 1100.0 << 22.0 << 4.4;
        QTest::newRow("wide") << 2750.0 << 50.0 << 10.0;
        QTest::newRow("tiny: line width at its minimum") << 300.0 << 22.0 << 4.4;
    }
    void marks() {
        QFETCH(double, width);
        QFETCH(double, r);
        QFETCH(double, lineWidth);
        const QPointF click(400, 300);
        const QList<Annotation> m = StepGuideMaker::marks(click, 7, width);
        QCOMPARE(m.size(), 2);
        // The order matters to other tests, which find the numbered badge at index 1.
        const Annotation& ring = m.at(0);
        const Annotation& badge = m.at(1);
        QCOMPARE(ring.kind, Annotation::Kind::ellipse);
        // The ellipse is given by opposite corners of its bounding box, which makes it a circle
        // centred on the click. For r = 22 and the click at (400, 300) it runs from (378, 278) to
        // (422, 322).
        QCOMPARE(ring.start, click - QPointF(r, r));
        QCOMPARE(ring.end, click + QPointF(r, r));
        QCOMPARE(ring.lineWidth, lineWidth);
        QVERIFY(!ring.filled);
        QCOMPARE(badge.kind, Annotation::Kind::step);
        // The badge sits up and to the right of the ring, since y grows downwards. For r = 22 the
        // offset is 25.3, so it starts at (425.3, 274.7) with a font size of 20.9.
        QCOMPARE(badge.start, click + QPointF(1.15 * r, -1.15 * r));
        QCOMPARE(badge.fontSize, 0.95 * r);
        QCOMPARE(badge.number, 7);
        for (const Annotation& a : m) {
            QCOMPARE(a.color, RGBA(1, 194.0 / 255, 75.0 / 255, 1));
            // Both marks carry the same tag and colour, so the pair can be recognised as belonging
            // to one step capture.
            QCOMPARE(a.tag, std::optional<QString>(QStringLiteral("step-capture")));
        }
    }

    // An application is named in the title when exactly one distinct name is left after the empty
    // ones are dropped. With two names, or none, the title ends at the ellipsis.
    void titles_data() {
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QString>("title");
        QTest::newRow("one application") << QStringList{"Mail", "Mail", "Mail"} << QString("How to … in Mail");
        QTest::newRow("two applications") << QStringList{"Mail", "Finder"} << QString("How to …");
        QTest::newRow("empty names left out") << QStringList{"", "Notes", ""} << QString("How to … in Notes");
        QTest::newRow("no names") << QStringList{"", ""} << QString("How to …");
    }
    void titles() {
        QFETCH(QStringList, apps);
        QFETCH(QString, title);
        QList<StepRecorder::Step> steps;
        for (const QString& app : apps) steps.append(step(app, QStringLiteral("Click here.")));
        QCOMPARE(StepGuideMaker::ruleTitle(steps), title);
    }

    void messages() {
        QCOMPARE(StepGuideMaker::madeMessage(1), QStringLiteral("Guide made from 1 step"));
        QCOMPARE(StepGuideMaker::madeMessage(2), QStringLiteral("Guide made from 2 steps"));
    }

    // Lines within 320 pixels of the click, nearest first, equal distances in
    // the order they were read.
    void nearbyText() {
        StepRecorder::Step s = step(QStringLiteral("Mail"), QStringLiteral("Click “Send”."));
        s.click = QPointF(500, 500);
        s.element = StepRecorder::Element{QStringLiteral("AXButton"), QString(), QStringLiteral("Send")};
        // The distances from (500, 500) are 319, 320, 5, 100 and 5. The limit is exclusive, so the
        // line at 320 is left out, and the two at 5 (offsets 3 and 4 either way) show that sorting
        // must be stable: an unstable sort could swap them.
        const QList<TextLine> lines = {
            line(QStringLiteral("at 319"), QPointF(500, 819)),
            line(QStringLiteral("at 320"), QPointF(820, 500)),
            line(QStringLiteral("at 5, first"), QPointF(503, 504)),
            line(QStringLiteral("at 100"), QPointF(400, 500)),
            line(QStringLiteral("at 5, second"), QPointF(497, 496)),
        };
        const StepFacts f = StepGuideMaker::facts(s, lines);
        QCOMPARE(f.nearbyText, (QStringList{"at 5, first", "at 5, second", "at 100", "at 319"}));
        QCOMPARE(f.app, QStringLiteral("Mail"));
        QCOMPARE(f.window, QStringLiteral("Mail window"));
        QCOMPARE(f.role, QStringLiteral("AXButton"));
        QCOMPARE(f.label, QStringLiteral("Send"));
        QCOMPARE(f.ruleCaption, QStringLiteral("Click “Send”."));
        // A click for which no element was found still gives facts, with the role left empty.
        s.element.reset();
        QVERIFY(StepGuideMaker::facts(s, lines).role.isEmpty());
    }

    // One document per step, then the guide from all of them, tagged and opened.
    void makesStepsAndGuide() {
        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("Pictova")));
        Run run;
        // The first picture is larger and has its own click, so marks worked out from another
        // step's picture or click would fail the comparison below.
        const QList<StepRecorder::Step> steps = {
            step(QStringLiteral("Mail"), QStringLiteral("Click “New”."), QSize(1100, 600), QPointF(300, 200)),
            step(QStringLiteral("Mail"), QStringLiteral("Click the “To” field.")),
            step(QStringLiteral("Mail"), QStringLiteral("Click “Send”.")),
        };
        StepGuideMaker::make(steps, library, run.desktop, run.services(library));

        // The step documents are there before make() returns.
        QCOMPARE(library.docs().size(), 3);
        // Nothing has been built yet when make() returns, because that part waits for the event
        // loop. The next line runs the loop until the call arrives.
        QVERIFY(run.build.calls.isEmpty());
        QTRY_COMPARE(run.build.calls.size(), 1);

        const FakeBuild::Call& call = run.build.calls.first();
        QCOMPARE(call.layout, Template::stepGuide);
        QCOMPARE(call.title, QStringLiteral("How to … in Mail"));
        // Without a ready model the captions are those the recorder wrote, in step order.
        QCOMPARE(call.captions, std::optional<QStringList>(
                                    {steps[0].caption, steps[1].caption, steps[2].caption}));
        QCOMPARE(call.ids.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const auto doc = library.doc(call.ids.at(i));
            QVERIFY(doc);
            QCOMPARE(doc->kind, QStringLiteral("Step"));
            QCOMPARE(doc->title, steps[i].caption);
            QCOMPARE(doc->app, QStringLiteral("Mail"));
            QCOMPARE(doc->tags, QStringList{QStringLiteral("Step Capture")});
            // The stored marks are those of the step's click and number (ids aside).
            QList<Annotation> expected = StepGuideMaker::marks(steps[i].click, i + 1, steps[i].image.width());
            // The count is checked first because the loop below indexes both marks.
            QCOMPARE(doc->annotations.size(), 2);
            // The expected marks come from a separate call and so carry ids of their own. Copying
            // the stored ids over lets the rest be compared in one go.
            for (int k = 0; k < 2; ++k) expected[k].id = doc->annotations[k].id;
            QCOMPARE(doc->annotations, expected);
            QCOMPARE(QSize(int(doc->width), int(doc->height)), steps[i].image.size());
        }
        QCOMPARE(run.opened.size(), 1);
        const auto guide = library.doc(run.opened.first());
        QVERIFY(guide);
        QCOMPARE(guide->kind, QStringLiteral("Template"));
        QCOMPARE(guide->tags, QStringList{QStringLiteral("Step Capture")});
        QCOMPARE(run.desktop.messageTexts(), QStringList{QStringLiteral("Guide made from 3 steps")});
        QVERIFY(!run.desktop.handedOver());
    }

    // A step that can't be stored keeps its number used and takes its caption
    // out of the guide with it.
    void unstoredStepDropsItsCaption() {
        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("Pictova")));
        Run run;
        const QList<StepRecorder::Step> steps = {
            step(QStringLiteral("Mail"), QStringLiteral("first")),
            step(QStringLiteral("Mail"), QStringLiteral("second"), QSize()),  // no picture
            step(QStringLiteral("Mail"), QStringLiteral("third")),
        };
        // The second step has no picture and gets no document. Ids and captions must shrink
        // together, or the third picture would appear under the second caption.
        StepGuideMaker::make(steps, library, run.desktop, run.services(library));
        QTRY_COMPARE(run.build.calls.size(), 1);
        const FakeBuild::Call& call = run.build.calls.first();
        QCOMPARE(call.ids.size(), 2);
        QCOMPARE(call.captions, std::optional<QStringList>({QStringLiteral("first"), QStringLiteral("third")}));
        // The second stored document is the third recorded step, and its badge still says 3:
        // numbers follow the recording, not the documents.
        QCOMPARE(library.doc(call.ids.at(1))->annotations.at(1).number, 3);
        // The message counts the recorded steps.
        QCOMPARE(run.desktop.messageTexts(), QStringList{QStringLiteral("Guide made from 3 steps")});
    }

    // No guide from the builder: the steps stay, nothing opens, nothing is said.
    void noGuide() {
        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("Pictova")));
        Run run;
        StepGuideMaker::Services s = run.services(library);
        int asked = 0;
        // Answers with no guide but counts the request, which gives the test something to wait for
        // when nothing else will happen.
        s.build = [&asked](Template, const QList<QUuid>&, const QString&, const std::optional<QStringList>&) {
            ++asked;
            return std::optional<QUuid>();
        };
        StepGuideMaker::make({step(QStringLiteral("Notes"), QStringLiteral("one"))}, library, run.desktop, s);
        QTRY_COMPARE(asked, 1);
        // Gives anything still queued a chance to run, so that a late opening or message would be
        // caught by the checks that follow.
        QCoreApplication::processEvents();
        QCOMPARE(library.docs().size(), 1);
        QVERIFY(run.opened.isEmpty());
        QVERIFY(run.desktop.messages.isEmpty());
    }

    // A ready model writes the title and captions from the facts; an answer
    // with the wrong number of captions is not used.
    void modelText_data() {
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("used");
        QTest::newRow("one caption per step") << 3 << true;
        QTest::newRow("a caption missing") << 2 << false;
    }
    void modelText() {
        QFETCH(int, answered);
        QFETCH(bool, used);
        QList<StepFacts> seen;
        // Starts from services that can do nothing and switches on just the two needed here, so
        // the text can come from no other assistant function.
        AssistantServices model = AssistantServices::unavailable();
        model.modelReady = [] { return true; };
        // Answers at once, inside the call. The facts are copied out for the checks below, and
        // seen must outlive the run because it is captured by reference.
        model.writeGuide = [&seen, answered](const QList<StepFacts>& facts, QObject*,
                                             AssistantServices::Done<GuideText> done) {
            seen = facts;
            GuideText text{QStringLiteral("Sending mail"), {}};
            for (int i = 0; i < answered; ++i) text.captions.append(QStringLiteral("model %1").arg(i + 1));
            done(text);
        };

        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("Pictova")));
        Run run;
        // The middle step can't be stored, which sets the number of steps told to the model (3)
        // apart from the number of pictures in the guide (2).
        const QList<StepRecorder::Step> steps = {
            step(QStringLiteral("Mail"), QStringLiteral("first")),
            step(QStringLiteral("Mail"), QStringLiteral("second"), QSize()),
            step(QStringLiteral("Mail"), QStringLiteral("third")),
        };
        StepGuideMaker::Services services = run.services(library);
        services.assistant = model;
        StepGuideMaker::make(steps, library, run.desktop, services);
        QTRY_COMPARE(run.build.calls.size(), 1);

        // The model is given facts for the unstored step too, so a full answer has three captions,
        // not two.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(0).nearbyText, QStringList{QStringLiteral("Export")});
        QCOMPARE(seen.at(2).ruleCaption, QStringLiteral("third"));
        const FakeBuild::Call& call = run.build.calls.first();
        // A full answer is cut down to the stored steps afterwards: of "model 1", "model 2" and
        // "model 3" the middle one goes. A count of 2 would match the stored steps but not the
        // recorded ones, so the title and captions both fall back to the recorder's text.
        if (used) {
            QCOMPARE(call.title, QStringLiteral("Sending mail"));
            QCOMPARE(call.captions, std::optional<QStringList>({QStringLiteral("model 1"), QStringLiteral("model 3")}));
        } else {
            QCOMPARE(call.title, QStringLiteral("How to … in Mail"));
            QCOMPARE(call.captions, std::optional<QStringList>({QStringLiteral("first"), QStringLiteral("third")}));
        }
        // The waiting message is shown in both cases, since the model is asked before its answer
        // can be judged.
        QCOMPARE(run.desktop.messageTexts(), (QStringList{QStringLiteral("Writing the steps…"),
                                            QStringLiteral("Guide made from 3 steps")}));
    }
};

// The tests need a running application for its event loop and pictures. The moc include has to
// follow the class, because Q_OBJECT is used in a source file here and the generated code needs
// the full definition.
QTEST_MAIN(StepGuideMakerTest)
#include "StepGuideMakerTest.moc"
