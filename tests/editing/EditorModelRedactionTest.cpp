// Reviewing and hiding private information: what the review lists, switching
// findings, hiding them, and reviews whose picture was rebuilt meanwhile.

#include "support/ModelFixture.h"
#include "support/TextPicture.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTransform>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;
using Redactor::Category;
using Redactor::Finding;

namespace {

// Takes the review of private information through its whole cycle: findings come from a scan or
// are set by hand, get switched on or off, and are then either turned into covering marks by one
// undo step or dropped. Scans run in the background, so the tests start one, wait until
// `scanning()` is false and then read `findings()`, which is unset while no review is open.
// Turning the picture makes earlier findings invalid, so several tests call `orient()` or `end()`
// before the event loop can deliver a result. The helpers build findings and pictures with known
// places, and the one fixture is reset before each test.
Finding finding(Category category, const QRectF& rect, bool include = true) {
    Finding f;
    f.category = category;
    f.text = Redactor::rawValue(category);
    f.rect = rect;
    f.include = include;
    return f;
}

// Accepts the optional as the model returns it. An unset review and a review without matches both
// give an empty list, so tests that must tell them apart check `findings()` themselves.
QList<Finding> ofCategory(const std::optional<QList<Finding>>& findings, Category c) {
    QList<Finding> out;
    if (findings)
        for (const Finding& f : *findings)
            if (f.category == c) out.append(f);
    return out;
}

// Puts the switches in list order, so one comparison shows both that the right findings changed
// and that the others did not.
QList<bool> includes(const QList<Finding>& findings) {
    QList<bool> out;
    for (const Finding& f : findings) out.append(f.include);
    return out;
}

// One turn is a quarter to the right; the tests pair it with "Rotate Right". The other fields keep
// their defaults.
Orientation quarterTurns(int turns) {
    Orientation o;
    o.turns = turns;
    return o;
}

// An address on a line of its own, drawn upright or turned a quarter to the
// left (so that turning the picture right sets it upright).
QImage emailPicture(bool turnedLeft) {
    const QImage upright = textPicture(760, 160, {{QPointF(30, 95), QStringLiteral("Mail jane.doe@example.com now")}});
    // Qt's y axis points down, so -90 degrees turns counterclockwise and the 760 x 160 picture
    // becomes 160 x 760. One quarter turn to the right then gives back an upright 760 x 160.
    return turnedLeft ? upright.transformed(QTransform().rotate(-90)) : upright;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in `_data` supplies rows for the slot of
// the same name without the ending, which then runs once per row.
class EditorModelRedactionTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows don't
    // build on one another.
    void init() { fx.reset(); }

    // ---- what the review lists ---------------------------------------------------------

    // One finding at (100, 100, 80 x 20) under one mark, with or without a crop.
    void reviewLeavesOutWhatIsCoveredOrOutside_data() {
        QTest::addColumn<int>("kind");  // -1: no mark
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QRectF>("crop");  // null: none
        QTest::addColumn<int>("turns");
        QTest::addColumn<QRectF>("found");
        QTest::addColumn<bool>("listed");

        // The kinds travel as plain integers so that -1 is free to mean no mark; the test casts
        // them back.
        const int blur = int(Annotation::Kind::blur), rect = int(Annotation::Kind::rect);
        // Spans x 100 to 180 and y 100 to 120. The marks and crops in the rows below are placed
        // against these edges.
        const QRectF f(100, 100, 80, 20);
        QTest::newRow("nothing over it") << -1 << false << QPointF() << QPointF() << QRectF() << 0 << f << true;
        // The mark spans x 102 to 178 and y 102 to 118, so a rim of 2 pixels stays bare. That
        // still counts as covered.
        QTest::newRow("blur reaching 2 pixels inside every edge")
            << blur << false << QPointF(102, 102) << QPointF(178, 118) << QRectF() << 0 << f << false;
        // The same rectangle as in the row above with its corners swapped: a cover has to be
        // judged by its normalised box, not by start and end as drawn.
        QTest::newRow("blur drawn from its far corner")
            << blur << false << QPointF(178, 118) << QPointF(102, 102) << QRectF() << 0 << f << false;
        // Starting at x = 103 leaves a strip of 3 pixels at the left. Together with the 2-pixel
        // row this pins the tolerance from both sides.
        QTest::newRow("blur 3 pixels inside on the left")
            << blur << false << QPointF(103, 102) << QPointF(178, 118) << QRectF() << 0 << f << true;
        QTest::newRow("blur over half of it")
            << blur << false << QPointF(90, 90) << QPointF(140, 130) << QRectF() << 0 << f << true;
        QTest::newRow("filled box over it")
            << rect << true << QPointF(95, 95) << QPointF(185, 125) << QRectF() << 0 << f << false;
        QTest::newRow("outlined box over it")
            << rect << false << QPointF(95, 95) << QPointF(185, 125) << QRectF() << 0 << f << true;
        // The ellipse's box encloses the finding, but the ellipse does not. Its centre is (140,
        // 110) and its half axes are 45 and 15, so for the corner (100, 100) the sum is (40/45)² +
        // (10/15)² = 1.23, which is above 1 and therefore outside.
        QTest::newRow("filled ellipse over it") << int(Annotation::Kind::ellipse) << true << QPointF(95, 95)
                                                << QPointF(185, 125) << QRectF() << 0 << f << true;
        QTest::newRow("wholly outside the crop")
            << -1 << false << QPointF() << QPointF() << QRectF(300, 300, 200, 200) << 0 << f << false;
        // The crop starts at (150, 110), so a piece of 30 x 10 pixels of the finding remains
        // visible. A partial overlap is enough to be listed.
        QTest::newRow("overlapping the crop")
            << -1 << false << QPointF() << QPointF() << QRectF(150, 110, 300, 300) << 0 << f << true;
        // 1000 x 400 turned a quarter: the canvas is 400 x 1000.
        QTest::newRow("below the picture's height, inside the turned canvas")
            << -1 << false << QPointF() << QPointF() << QRectF() << 1 << QRectF(100, 600, 80, 20) << true;
        // x = 500 would fit the unturned width of 1000 but lies beyond the turned width of 400, so
        // the check has to use the canvas after the turn.
        QTest::newRow("beyond the turned canvas's width")
            << -1 << false << QPointF() << QPointF() << QRectF() << 1 << QRectF(500, 100, 80, 20) << false;
    }
    // Calls the filter directly with made-up findings, so the outcome depends on geometry alone
    // and not on text recognition.
    void reviewLeavesOutWhatIsCoveredOrOutside() {
        QFETCH(int, kind);
        QFETCH(bool, filled);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QRectF, crop);
        QFETCH(int, turns);
        QFETCH(QRectF, found);
        QFETCH(bool, listed);

        const QImage picture = solid(1000, 400);
        CaptureDoc doc = docFor(picture);
        if (kind >= 0) {
            Annotation cover = mark(Annotation::Kind(kind), start, end);
            cover.filled = filled;
            doc.annotations.append(cover);
        }
        // A null rectangle leaves the document's crop unset, which is different from setting an
        // empty crop.
        if (!crop.isNull()) doc.crop = crop;
        if (turns) doc.orientation = quarterTurns(turns);
        auto m = fx.model(doc, picture);

        const Finding email = finding(Category::email, found);
        // Lies at x 20 to 60 and y 20 to 30, clear of the marks, which start at 90 or later. Both
        // crops start further right and down, so with a crop this finding must go.
        const Finding elsewhere = finding(Category::phone, QRectF(20, 20, 40, 10));
        // Crop and turn reach the filter through the canvas rectangle, the marks through the cover
        // rectangles. The filter itself sees neither the document nor the picture.
        const QList<Finding> kept = RedactionReview::reviewable({elsewhere, email}, m->canvasRect(),
                                                            RedactionReview::coverRects(m->doc()));
        QCOMPARE(kept.contains(email), listed);
        QCOMPARE(kept.contains(elsewhere), crop.isNull());
        if (kept.size() == 2) QCOMPARE(kept, (QList<Finding>{elsewhere, email}));  // in the order found
    }

    // The scan reads the picture and lists the address, but not the card
    // number that a blur mark already hides.
    void scanListsWhatIsStillVisible() {
        const QImage picture = textPicture(900, 220, {{QPointF(30, 70), QStringLiteral("Reply to jane.doe@example.com")},
                                                      {QPointF(30, 170), QStringLiteral("Card 4111 1111 1111 1111")}});
        // The mark spans y 120 to 200 around the card line, whose text is placed at y = 170, and
        // stays clear of the address at y = 70.
        const Annotation blur = mark(Annotation::Kind::blur, QPointF(10, 120), QPointF(700, 200));
        auto m = fx.model(docFor(picture, {blur}), picture);
        int redraws = 0;
        QObject::connect(m.get(), &EditorModel::redrawNeeded, [&redraws] { ++redraws; });

        m->review().scan();
        // The scanning state must be set before `scan()` returns, otherwise the wait below would
        // end at once with nothing found.
        QVERIFY(m->review().scanning());
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        QVERIFY(m->review().findings());
        const QList<Finding> emails = ofCategory(m->review().findings(), Category::email);
        QCOMPARE(emails.size(), 1);
        // Text recognition gives approximate boxes, so an overlap with the band around the written
        // line is enough.
        QVERIFY(emails.first().rect.intersects(QRectF(30, 40, 600, 40)));
        QVERIFY(ofCategory(m->review().findings(), Category::card).isEmpty());
        QVERIFY(redraws >= 1);
    }

    // ---- switching and hiding ----------------------------------------------------------

    void switchingFindings() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        int redraws = 0;
        QObject::connect(m.get(), &EditorModel::redrawNeeded, [&redraws] { ++redraws; });

        m->review().toggleFinding(QUuid::createUuid());  // no review: nothing happens
        m->review().setIncluded(Category::email, false);
        QVERIFY(!m->review().findings());
        QCOMPARE(redraws, 0);

        // Two addresses with another kind between them show that switching a category reaches all
        // its findings, not just the first. The link starts switched off, so that toggling can
        // also be seen to switch on.
        const QList<Finding> findings{finding(Category::email, QRectF(10, 10, 50, 10)),
                                      finding(Category::phone, QRectF(10, 30, 50, 10)),
                                      finding(Category::email, QRectF(10, 50, 50, 10)),
                                      finding(Category::link, QRectF(10, 70, 50, 10), false)};
        m->review().setFindings(findings);
        // Setting the findings may redraw too, so the count starts again here and measures the
        // switching alone.
        redraws = 0;

        m->review().setIncluded(Category::email, false);
        QCOMPARE(includes(*m->review().findings()), (QList<bool>{false, true, false, false}));
        QCOMPARE(redraws, 1);
        m->review().setIncluded(Category::ssn, false);  // none of that kind: stored and redrawn all the same
        QCOMPARE(redraws, 2);

        // The local list is a copy, but its ids match those in the review, so a finding can be
        // addressed through it.
        m->review().toggleFinding(findings[3].id);
        QCOMPARE(includes(*m->review().findings()), (QList<bool>{false, true, false, true}));
        QCOMPARE(redraws, 3);
        // An unknown id changes nothing and causes no redraw, unlike switching a category that has
        // no findings.
        m->review().toggleFinding(QUuid::createUuid());
        QCOMPARE(redraws, 3);
        QCOMPARE(includes(*m->review().findings()), (QList<bool>{false, true, false, true}));
    }

    void applyingHidesEveryIncludedFinding_data() {
        QTest::addColumn<bool>("solid");
        QTest::addColumn<QList<bool>>("included");
        QTest::addColumn<QString>("message");
        QTest::newRow("three blurred") << false << QList<bool>{true, false, true, true}
                                       << QStringLiteral("Redacted 3 items");
        QTest::newRow("one in black") << true << QList<bool>{false, false, true, false}
                                      << QStringLiteral("Redacted 1 item");
    }
    void applyingHidesEveryIncludedFinding() {
        QFETCH(bool, solid);
        QFETCH(QList<bool>, included);
        QFETCH(QString, message);

        // The fetched column `solid` is a local variable that hides the helper of the same name,
        // so the helper needs its namespace here.
        const QImage picture = testing::solid(400, 300);
        const Annotation arrow = mark(Annotation::Kind::arrow, QPointF(1, 1), QPointF(50, 50));
        auto m = fx.model(docFor(picture, {arrow}), picture);
        // A mark is selected first, so that the empty selection checked after applying is a real
        // change.
        m->select(arrow.id);
        m->review().setSolid(solid);
        QList<Finding> findings;
        // The boxes are 16 high and start at y = 10, 40, 70 and 100, so they don't overlap and
        // each new mark can be matched to one finding.
        for (int i = 0; i < included.size(); ++i)
            findings.append(finding(Category::email, QRectF(10, 10 + 30 * i, 120, 16), included[i]));
        m->review().setFindings(findings);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);

        m->review().apply();

        const QList<Annotation>& marks = m->doc().annotations;
        QCOMPARE(marks.first(), arrow);
        QList<QRectF> hidden;
        // Collects the switched-on rectangles in list order. In the first row these start at y =
        // 10, 70 and 100, and with the arrow at index 0 they belong to marks 1 to 3.
        for (const Finding& f : findings)
            if (f.include) hidden.append(f.rect);
        QCOMPARE(marks.size(), 1 + hidden.size());
        for (int i = 0; i < hidden.size(); ++i) {
            const Annotation& a = marks[1 + i];
            QCOMPARE(a.kind, solid ? Annotation::Kind::rect : Annotation::Kind::blur);
            QCOMPARE(a.box(), hidden[i]);
            // Blur marks are expected to be filled too, not just the black boxes.
            QVERIFY(a.filled);
        }
        // However many findings are hidden, they share one step, so the single undo below takes
        // every new mark away.
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Smart Redact"));
        QVERIFY(!m->review().findings());
        QVERIFY(m->selectedIDs().isEmpty());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("eye.slash.fill"));

        m->undo().undo();
        QCOMPARE(m->doc().annotations, QList<Annotation>{arrow});
    }

    void applyingWithEverythingSwitchedOffKeepsTheReviewOpen() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        const QList<Finding> findings{finding(Category::email, QRectF(10, 10, 50, 10), false)};
        m->review().setFindings(findings);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        // With nothing switched on, applying must stop before it records a checkpoint; otherwise
        // undo would gain a step that changes nothing.
        m->review().apply();
        QCOMPARE(m->review().findings(), std::optional(findings));
        QVERIFY(m->doc().annotations.isEmpty());
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(messages.count(), 0);
    }

    // ---- reviews of a picture rebuilt meanwhile ---------------------------------------------

    // The picture is turned while it is being searched: what was found on the
    // old picture is dropped and the turned picture is searched instead.
    void scanResultOfAPictureTurnedMeanwhileIsDropped() {
        const QImage picture = emailPicture(true);  // unreadable until turned right
        auto m = fx.model(docFor(picture), picture);
        m->review().scan();
        // The turn follows without a return to the event loop. The wait below ends at the first
        // false `scanning()`, so that state has to hold until the turned picture has been searched
        // as well.
        m->orient(quarterTurns(1), QStringLiteral("Rotate Right"));
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);

        const QList<Finding> emails = ofCategory(m->review().findings(), Category::email);
        QCOMPARE(emails.size(), 1);
        const QRectF r = emails.first().rect;
        // Upright text gives a wide, flat box inside 760 x 160. A box left over from the sideways
        // picture would be tall, so the ratio tells the two apart.
        QVERIFY2(QRectF(0, 0, 760, 160).contains(r) && r.width() > 3 * r.height(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    // An open review whose picture is turned can't hide its findings any more:
    // it is searched again, and until then nothing can be applied.
    void openReviewOfATurnedPictureIsScannedAgain() {
        const QImage picture = emailPicture(false);
        auto m = fx.model(docFor(picture), picture);
        m->review().scan();
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        const QList<Finding> before = ofCategory(m->review().findings(), Category::email);
        QCOMPARE(before.size(), 1);
        QVERIFY(before.first().include);
        endEvent();

        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        m->orient(quarterTurns(1), QStringLiteral("Rotate Right"));
        // The findings must be gone as soon as `orient()` returns. If they stayed until the new
        // scan ended, applying in between would put marks at places of the old picture.
        QVERIFY(!m->review().findings());
        QVERIFY(m->review().scanning());
        m->review().apply();
        QCOMPARE(m->doc().annotations.size(), 0);
        QCOMPARE(messages.count(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        QVERIFY(m->review().findings());
        // The text now stands sideways and may or may not be read, so no number of findings is
        // required. Whatever is found must have a new id and lie inside the turned canvas of 160 x
        // 760.
        for (const Finding& f : *m->review().findings()) {
            QVERIFY(f.id != before.first().id);
            QVERIFY(QRectF(0, 0, 160, 760).contains(f.rect));
        }

        // Undoing the turn brings the upright picture, which is searched again too.
        m->undo().undo();
        QVERIFY(m->review().scanning());
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        const QList<Finding> again = ofCategory(m->review().findings(), Category::email);
        QCOMPARE(again.size(), 1);
        // The boxes are compared exactly: searching the restored picture must give the same place
        // as the first scan.
        QCOMPARE(again.first().rect, before.first().rect);
    }

    // Ending the review while a scan runs: the scan's result, arriving later,
    // is neither shown nor applicable, also when the picture was turned
    // meanwhile; a new review scans afresh.
    void endedReviewDropsALateScan_data() {
        QTest::addColumn<bool>("turnFirst");
        QTest::newRow("same picture") << false;
        QTest::newRow("turned while scanning") << true;
    }
    void endedReviewDropsALateScan() {
        QFETCH(bool, turnFirst);
        // Turned left when it is going to be turned right, so it reads upright.
        const QImage picture = emailPicture(turnFirst);
        auto m = fx.model(docFor(picture), picture);
        QSignalSpy findings(&m->review(), &RedactionReview::findingsChanged);
        m->review().scan();
        if (turnFirst) m->orient(quarterTurns(1), QStringLiteral("Rotate Right"));
        m->review().end();
        QVERIFY(!m->review().scanning());
        QVERIFY(!m->review().findings());
        // Ending the review may signal a change itself. Clearing the spy leaves the count to
        // whatever arrives late.
        findings.clear();

        // Waiting finishes the workers, and processing events delivers what they handed back. The
        // pair runs twice because handling a delivered result may start another scan, as it does
        // for a turned picture.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!m->review().findings());
        QVERIFY(!m->review().scanning());
        QCOMPARE(findings.count(), 0);
        m->review().apply();
        QCOMPARE(m->doc().annotations.size(), 0);

        // Ending closes just the one review; the same model can scan again. In both rows the
        // picture is upright by now, so the address is readable.
        m->review().scan();
        QVERIFY(m->review().scanning());
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        QCOMPARE(ofCategory(m->review().findings(), Category::email).size(), 1);
    }
};

// The class is declared in this source file, so the code moc generates for it has to be included
// below.
QTEST_MAIN(EditorModelRedactionTest)
#include "EditorModelRedactionTest.moc"
