// Pixel edits: the eyedropper, moving pixels, cutting out bands, turning and
// mirroring, colour filters and the pixellated copy.

#include "support/ModelFixture.h"

#include "model/Cutter.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;

namespace {

// A picture whose every pixel differs from its neighbours' colours, so that a
// band taken from the wrong place shows.
QImage gradient(int w, int h) {
    // Red and green wrap at 256, and blue tells the 256-pixel tiles apart: (44, 10) is (44, 10, 0)
    // but (300, 10) is (44, 10, 60). At 800 x 600 blue reaches at most 3 * 60 + 2 * 20 = 220, and
    // no two pixels share a colour, so one pixel is enough to show where a part came from.
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, (x / 256) * 60 + (y / 256) * 20));
    return image;
}

// Turns are quarter turns to the right, and the mirror swaps left and right after the turn. A
// vertical flip is therefore two turns plus the mirror.
Orientation orientation(int turns, bool flipped) {
    Orientation o;
    o.turns = turns;
    o.flipped = flipped;
    return o;
}

}  // namespace

class EditorModelPixelsTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

private Q_SLOTS:
    // Runs before each test and each data row, because the fixture is shared by the whole class.
    void init() { fx.reset(); }

    // ---- cutting out ------------------------------------------------------------

    // An 800 x 600 picture shown turned and mirrored; a band 100..160 of the
    // canvas, across columns or rows, goes back into the picture's own space.
    void cutOutMapsTheBandBackThroughMirrorAndTurns_data() {
        // The first three columns describe what the user sees, the last three what the document
        // should store. Columns of the canvas become rows of the picture when the number of turns
        // is odd.
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("columns");
        QTest::addColumn<bool>("storedVertical");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // The rows below are filled in by position, so the order of these fields must stay as it
        // is.
        struct Row { int turns; bool mirrored, columns, vertical; double start, end; };
        // Turned right once, a canvas column x shows picture row 600 - x, so 100..160 is stored as
        // rows 440..500. With the mirror on top it is x itself, 100..160 again. Bands across rows
        // come out the same with and without the mirror, because it swaps only left and right.
        const Row rows[] = {
            {0, false, true, true, 100, 160},   {0, true, true, true, 640, 700},
            {1, false, true, false, 440, 500},  {1, true, true, false, 100, 160},
            {2, false, true, true, 640, 700},   {2, true, true, true, 100, 160},
            {3, false, true, false, 100, 160},  {3, true, true, false, 440, 500},
            {0, false, false, false, 100, 160}, {0, true, false, false, 100, 160},
            {1, false, false, true, 100, 160},  {1, true, false, true, 100, 160},
            {2, false, false, false, 440, 500}, {2, true, false, false, 440, 500},
            {3, false, false, true, 640, 700},  {3, true, false, true, 640, 700},
            {-1, false, true, false, 100, 160},  // turn counts wrap like 3
        };
        for (const Row& r : rows)
            QTest::addRow("%d turns%s, %s", r.turns, r.mirrored ? " mirrored" : "", r.columns ? "columns" : "rows")
                << r.turns << r.mirrored << r.columns << r.vertical << r.start << r.end;
    }
    void cutOutMapsTheBandBackThroughMirrorAndTurns() {
        QFETCH(int, turns);
        QFETCH(bool, mirrored);
        QFETCH(bool, columns);
        QFETCH(bool, storedVertical);
        QFETCH(double, start);
        QFETCH(double, end);

        const QImage picture = gradient(800, 600);
        CaptureDoc doc = docFor(picture);
        doc.orientation = orientation(turns, mirrored);
        auto m = fx.model(doc, picture);
        // The direction of a cut is not an argument of cutOut(); it is read from the view, so it
        // must be set before the call.
        m->view().setCutVertical(columns);
        // New cuts start with a zigzag seam. It is switched off here so that it matches the seam
        // of the expected picture built below.
        m->view().setCutEdge(Cut::Edge::none);
        const QSizeF canvas = m->canvasSize();
        // An odd number of turns swaps width and height. The test for odd also works for the row
        // with -1, as -1 % 2 is -1 in C++ and counts as true.
        QCOMPARE(canvas, turns % 2 ? QSizeF(600, 800) : QSizeF(800, 600));
        // This picture already has the turn and the mirror in it, so the band can be cut from it
        // in canvas coordinates.
        const QImage before = m->base();
        QCOMPARE(before.size(), canvas.toSize());

        m->cutOut(160, 100);  // either order
        // The list of cuts is optional, so its presence is checked before it is read.
        QVERIFY(m->doc().cuts);
        QCOMPARE(m->doc().cuts->size(), 1);
        const Cut cut = m->doc().cuts->first();
        QCOMPARE(cut.vertical, storedVertical);
        QCOMPARE(cut.start, start);
        QCOMPARE(cut.end, end);
        QCOMPARE(cut.edge, Cut::Edge::none);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Cut Out"));

        // The working picture is the old canvas with that band taken out, pixel for pixel.
        Cut onCanvas;
        // The same band as the user gave it, without mapping. The stored cut is in the picture's
        // space and this one in the canvas's, and both must lead to the same pixels; a slip in the
        // mapping would take out another band.
        onCanvas.vertical = columns;
        onCanvas.start = 100;
        onCanvas.end = 160;
        onCanvas.edge = Cut::Edge::none;
        const std::optional<QImage> expected = Cutter::apply(before, onCanvas);
        QVERIFY(expected);
        // Sizes go first, because a wrong size then gives a clearer failure than two unequal
        // images.
        QCOMPARE(m->base().size(), expected->size());
        QCOMPARE(m->base(), *expected);
        // With one right turn and columns cut, for example, the canvas shrinks from 600 x 800 to
        // 540 x 800.
        QCOMPARE(m->canvasSize(), QSizeF(expected->size()));

        // Undo brings the old working picture back.
        m->undo().undo();
        // No list and an empty list both count as uncut here.
        QVERIFY(!m->doc().cuts || m->doc().cuts->isEmpty());
        QCOMPARE(m->base(), before);
    }

    void cutOutClampsAndRefusesBandsThatLeaveTooLittle_data() {
        // Together the rows fix the limits for a picture 800 wide: ends are clamped to 0..800 and
        // rounded to whole pixels, a band must be at least two pixels wide, and at least five
        // pixels must remain.
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("start");  // -1: nothing is cut
        QTest::addColumn<double>("end");
        QTest::newRow("clamped at the left") << -30.0 << 50.0 << 0.0 << 50.0;
        // Clamping gives 0..800, which would leave nothing of the picture.
        QTest::newRow("whole width") << -30.0 << 900.0 << -1.0 << -1.0;
        // 99.5 goes up to 100 and 160.4 down to 160.
        QTest::newRow("rounded") << 99.5 << 160.4 << 100.0 << 160.0;
        // 11.4 rounds to 11, so the band 10..11 is a single pixel wide and is refused.
        QTest::newRow("one pixel") << 10.0 << 11.4 << -1.0 << -1.0;
        QTest::newRow("two pixels") << 10.0 << 12.0 << 10.0 << 12.0;
        // 800 - 796 leaves four pixels, one too few; the next row leaves five and passes.
        QTest::newRow("leaves four") << 0.0 << 796.0 << -1.0 << -1.0;
        QTest::newRow("leaves five") << 0.0 << 795.0 << 0.0 << 795.0;
    }
    void cutOutClampsAndRefusesBandsThatLeaveTooLittle() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, start);
        QFETCH(double, end);
        // Only numbers are checked here, so a plain picture will do.
        const QImage picture = solid(800, 600);
        auto m = fx.model(docFor(picture), picture);
        m->view().setCutVertical(true);
        m->cutOut(from, to);
        // A refused cut must leave no trace: the list is not even created, and there is no undo
        // step.
        if (start < 0) {
            QVERIFY(!m->doc().cuts);
            QCOMPARE(m->undo().count(), 0);
            return;
        }
        QCOMPARE(m->doc().cuts->size(), 1);
        QCOMPARE(m->doc().cuts->first().start, start);
        QCOMPARE(m->doc().cuts->first().end, end);
        // The first row takes 50 pixels away, which gives 750 x 600.
        QCOMPARE(m->doc().cutSize(), QSizeF(800 - (end - start), 600));
        QCOMPARE(m->doc().cuts->first().edge, Cut::Edge::zigzag);  // the seam of new cuts at first
    }

    void cutOutDropsMarksInsideTheBandAndMovesTheRest() {
        const QImage picture = solid(800, 600);
        // Starts inside the band at 120 but ends well outside at 400, and is dropped all the same:
        // for text the start decides.
        Annotation textInside = mark(Annotation::Kind::text, QPointF(120, 10), QPointF(400, 40));
        // Lies exactly on the band's start, which does not count as inside, so it stays where it
        // is.
        Annotation stepOnEdge = mark(Annotation::Kind::step, QPointF(100, 50), QPointF(), 1);
        // Only one end is inside, so the arrow is kept and shortened, not dropped.
        Annotation arrowAcross = mark(Annotation::Kind::arrow, QPointF(130, 200), QPointF(300, 220));
        Annotation rectInside = mark(Annotation::Kind::rect, QPointF(110, 300), QPointF(150, 350));
        // Start and end are at (0, 0), outside the band, so only the points can cause this stroke
        // to be dropped.
        Annotation penInside = mark(Annotation::Kind::pen, QPointF(0, 0), QPointF(0, 0));
        penInside.points = {QPointF(120, 400), QPointF(140, 420)};
        // The opposite case: start and end are inside the band but there are no points, and the
        // mark is kept.
        Annotation penEmpty = mark(Annotation::Kind::pen, QPointF(130, 0), QPointF(130, 0));
        Annotation right = mark(Annotation::Kind::ellipse, QPointF(500, 100), QPointF(600, 200));
        CaptureDoc doc = docFor(picture, {textInside, stepOnEdge, arrowAcross, rectInside, penInside, penEmpty, right});
        // The crop runs from 50 to 550 and so reaches across the whole band.
        doc.crop = QRectF(50, 20, 500, 400);
        auto m = fx.model(doc, picture);
        m->view().setCutVertical(true);
        m->cutOut(100, 160);

        // Ids are compared in order, which shows both which marks survive and that they keep their
        // stacking order.
        QList<QUuid> kept;
        for (const Annotation& a : m->doc().annotations) kept.append(a.id);
        QCOMPARE(kept, (QList<QUuid>{stepOnEdge.id, arrowAcross.id, penEmpty.id, right.id}));
        const QList<Annotation>& marks = m->doc().annotations;
        QCOMPARE(marks[0].start, QPointF(100, 50));
        QCOMPARE(marks[1].start, QPointF(100, 200));  // the inside end moves to the band's start
        // Right of the band, so it moves left by the band's 60 pixels: 300 becomes 240. The
        // ellipse below goes from 500 to 440 in the same way.
        QCOMPARE(marks[1].end, QPointF(240, 220));
        QCOMPARE(marks[3].start, QPointF(440, 100));
        // The left edge lies before the band and stays at 50; the right edge goes from 550 to 490,
        // so the width drops from 500 to 440.
        QCOMPARE(m->doc().crop, std::optional<QRectF>(QRectF(50, 20, 440, 400)));

        // A crop inside the band goes with it.
        CaptureDoc cropped = docFor(picture);
        // This crop covers 110..150, wholly within 100..160, so nothing of it would be left. It is
        // removed instead of being kept with no width.
        cropped.crop = QRectF(110, 20, 40, 300);
        auto c = fx.model(cropped, picture);
        c->view().setCutVertical(true);
        c->cutOut(100, 160);
        QVERIFY(!c->doc().crop);
    }

    void aSecondCutIsStoredAfterTheFirst() {
        const QImage picture = gradient(800, 600);
        auto m = fx.model(docFor(picture), picture);
        m->view().setCutVertical(true);
        // The seam is kept in the view and used for the cuts that follow, so the third one still
        // has it although it is set only once.
        m->view().setCutEdge(Cut::Edge::line);
        m->cutOut(100, 160);
        // Ends the event between cuts, as if the user had made them one after another; three undo
        // steps are expected at the end.
        endEvent();
        m->view().setCutVertical(false);
        m->cutOut(500, 550);
        endEvent();
        m->view().setCutVertical(true);
        // The canvas is 740 wide by now. The band is stored as 700..720, not as 760..780 of the
        // first picture, so a cut is given in the coordinates left by the cuts before it, and the
        // order of the list must be kept.
        m->cutOut(700, 720);  // beyond the first band in canvas pixels
        QCOMPARE(m->doc().cuts->size(), 3);
        QCOMPARE(m->doc().cuts->at(1).vertical, false);
        QCOMPARE(m->doc().cuts->at(2).start, 700.0);
        QCOMPARE(m->doc().cuts->at(2).edge, Cut::Edge::line);
        QCOMPARE(m->base().size(), QSize(800 - 60 - 20, 600 - 50));
        QCOMPARE(m->undo().count(), 3);
    }

    // ---- turning, mirroring, filters ----------------------------------------------

    void turningCarriesMarksAndCropAndRebuildsThePicture_data() {
        // Points and pixels map differently. A point lies on the grid between pixels, so a
        // mirrored x becomes 800 - x, while a pixel has a width of its own and its index becomes
        // 799 - x.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QPointF>("start");  // where (100, 50) of 800 x 600 goes
        QTest::addColumn<QRectF>("crop");    // where (100, 50, 200, 100) goes
        QTest::addColumn<QPoint>("pixel");   // where the pixel at (100, 50) goes
        QTest::addColumn<QSize>("size");
        // A right turn takes (x, y) to (600 - y, x), so (100, 50) goes to (550, 100), and the
        // pixel there to (549, 100). The crop's rows 50..150 become columns 450..550.
        QTest::newRow("right") << "Rotate Right" << 1 << false << QPointF(550, 100) << QRectF(450, 100, 100, 200)
                               << QPoint(549, 100) << QSize(600, 800);
        // Three right turns make one left turn: (x, y) goes to (y, 800 - x), which gives (50, 700)
        // for the point.
        QTest::newRow("left") << "Rotate Left" << 3 << false << QPointF(50, 700) << QRectF(50, 500, 100, 200)
                              << QPoint(50, 699) << QSize(600, 800);
        QTest::newRow("horizontally") << "Flip Horizontally" << 0 << true << QPointF(700, 50)
                                      << QRectF(500, 50, 200, 100) << QPoint(699, 50) << QSize(800, 600);
        // There is no flag for a vertical flip. Two turns give (800 - x, 600 - y), and the mirror
        // then brings x back, so only y changes: 50 becomes 550.
        QTest::newRow("vertically") << "Flip Vertically" << 2 << true << QPointF(100, 550)
                                    << QRectF(100, 450, 200, 100) << QPoint(100, 549) << QSize(800, 600);
    }
    void turningCarriesMarksAndCropAndRebuildsThePicture() {
        QFETCH(QString, name);
        QFETCH(int, turns);
        QFETCH(bool, mirror);
        QFETCH(QPointF, start);
        QFETCH(QRectF, crop);
        QFETCH(QPoint, pixel);
        QFETCH(QSize, size);
        const QImage picture = gradient(800, 600);
        CaptureDoc doc = docFor(picture, {mark(Annotation::Kind::step, QPointF(100, 50), QPointF(), 1)});
        doc.crop = QRectF(100, 50, 200, 100);
        auto m = fx.model(doc, picture);
        const QImage before = m->base();

        m->orient(orientation(turns, mirror), name);
        QCOMPARE(m->undo().undoText(), name);
        // Reading through the optional relies on orient() having stored an orientation in the
        // document.
        QCOMPARE(*m->doc().orientation, orientation(turns, mirror));
        QCOMPARE(m->doc().annotations.first().start, start);
        QCOMPARE(m->doc().crop, std::optional<QRectF>(crop));
        QCOMPARE(m->base().size(), size);
        QCOMPARE(m->canvasSize(), QSizeF(size));
        // One pixel is proof enough, since no other pixel of this gradient has its colour.
        QCOMPARE(m->base().pixelColor(pixel), before.pixelColor(100, 50));

        m->undo().undo();
        QCOMPARE(m->base(), before);
        QCOMPARE(m->doc().annotations.first().start, QPointF(100, 50));

        // Two right turns and two left ones come back to where they started.
        m->orient(orientation(1, false), QStringLiteral("Rotate Right"));
        m->orient(orientation(1, false), QStringLiteral("Rotate Right"));
        m->orient(orientation(3, false), QStringLiteral("Rotate Left"));
        m->orient(orientation(3, false), QStringLiteral("Rotate Left"));
        // Turns add up and wrap at four: 1, 2, then 2 + 3 = 5, which is 1, then 1 + 3 = 4, which
        // is 0. If an orientation replaced the one before it, the last left turn would stay in
        // force.
        QVERIFY(m->doc().orientation->isIdentity());
        QCOMPARE(m->doc().annotations.first().start, QPointF(100, 50));
        // Equal to the last pixel, so turning back and forth must not cost any picture quality.
        QCOMPARE(m->base(), before);
    }

    void filtersAreStoredByNameAndUndone() {
        const QImage picture = solid(40, 30, QColor(200, 40, 40));
        CaptureDoc doc = docFor(picture);
        // A name that the program does not know, as a document may hold one, must read as no
        // filter and must not fail.
        doc.filter = QStringLiteral("no-such-filter");
        auto m = fx.model(doc, picture);
        QCOMPARE(m->filter(), PictureFilter::none);

        m->setFilter(PictureFilter::grayscale);
        endEvent();
        // The document keeps the filter's name as text, while filter() turns it back into the enum
        // value.
        QCOMPARE(m->doc().filter, std::optional<QString>(QStringLiteral("grayscale")));
        QCOMPARE(m->filter(), PictureFilter::grayscale);
        const QColor grey = m->base().pixelColor(5, 5);
        // The three channels are equal, whatever the exact shade; the test does not fix how the
        // grey is weighted.
        QCOMPARE(grey.red(), grey.green());
        QCOMPARE(grey.green(), grey.blue());

        m->setFilter(PictureFilter::none);
        // Choosing no filter clears the field instead of storing a name for it.
        QVERIFY(!m->doc().filter);
        // The original colour is back, which could not be worked out from the grey pixels: the
        // filter must not overwrite the picture it starts from.
        QCOMPARE(m->base().pixelColor(5, 5), QColor(200, 40, 40));
        QCOMPARE(m->undo().count(), 2);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Filter"));
        // Steps back to the grey picture, not to the start; only the last of the two filter
        // changes is undone.
        m->undo().undo();
        QCOMPARE(m->base().pixelColor(5, 5), grey);
    }

    void thePixellatedCopyFollowsTheWorkingPicture() {
        const QImage picture = gradient(300, 200);
        auto m = fx.model(docFor(picture, {mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(9, 9))}), picture);
        const std::optional<QImage> first = m->pixelated();
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(300, 200));
        // Copies of a QImage share their cache key as long as neither is changed, so equal keys
        // mean that the stored copy was handed out again and not computed anew.
        QCOMPARE(m->pixelated()->cacheKey(), first->cacheKey());  // made once

        m->select(m->doc().annotations.first().id);
        m->nudge(QPointF(3, 3));  // marks only: the copy stays
        QCOMPARE(m->pixelated()->cacheKey(), first->cacheKey());

        // Turning changes the working picture, so the old copy no longer fits. A stale one would
        // give itself away by its size of 300 x 200.
        m->orient(orientation(1, false), QStringLiteral("Rotate Right"));
        const std::optional<QImage> turned = m->pixelated();
        QVERIFY(turned);
        QCOMPARE(turned->size(), QSize(200, 300));
    }

    // ---- eyedropper and moving pixels ---------------------------------------------

    void theEyedropperPicksThePixelUnderThePoint() {
        QImage picture = solid(40, 30);
        // A single odd pixel on a plain ground: a pick that is off by one gets the background
        // colour.
        picture.setPixelColor(10, 12, QColor(255, 128, 0));
        auto m = fx.model(docFor(picture, {mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(9, 9))}), picture);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);

        // One point lies left of the picture, the other at x = 40, just past the last column 39.
        // Both must be ignored without a message.
        m->pickColor(QPointF(-1, 5));
        m->pickColor(QPointF(40, 5));
        QCOMPARE(messages.count(), 0);

        // The fraction is cut off, not rounded: 10.6 belongs to pixel 10. Rounding would give 11
        // and pick the background.
        m->pickColor(QPointF(10.6, 12.2));
        QCOMPARE(messages.count(), 1);
        // 255 is FF and 128 is 80 in hexadecimal, which makes #FF8000.
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Picked #FF8000"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("eyedropper"));
        // The style holds channels as fractions from 0 to 1, hence 128 / 255.
        QCOMPARE(m->style().color, RGBA(1, 128 / 255.0, 0, 1));
        // The colour is also saved for the tool in use, which is the arrow here as no other has
        // been chosen.
        QCOMPARE(fx.settings->toolStyles().value(QStringLiteral("arrow")).color, m->style().color);
        // With nothing selected, only the style for later marks changes, and that is not an edit
        // of the document.
        QCOMPARE(m->undo().count(), 0);

        endEvent();
        m->select(m->doc().annotations.first().id);
        // With a mark selected, the same pick recolours that mark and becomes an undo step.
        m->pickColor(QPointF(10, 12));
        QCOMPARE(m->doc().annotations.first().color, RGBA(1, 128 / 255.0, 0, 1));
        QCOMPARE(m->undo().undoText(), QStringLiteral("Style"));
    }

    void movingPixelsMakesASelectedPatch_data() {
        // The rows mark out the smallest move and the smallest rectangle that count, and the input
        // that has to be turned away.
        QTest::addColumn<QRectF>("from");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<bool>("made");
        // A step of one pixel is refused, while the diagonal (1, 1), about 1.41 long, is accepted.
        QTest::newRow("too short a move") << QRectF(10, 10, 50, 40) << QPointF(1, 0) << false;
        QTest::newRow("diagonal step") << QRectF(10, 10, 50, 40) << QPointF(1, 1) << true;
        // 2.5 wide is too narrow although the height of 40 would do; the next row shows that 3 x 3
        // is enough.
        QTest::newRow("too narrow") << QRectF(10, 10, 2.5, 40) << QPointF(20, 0) << false;
        QTest::newRow("three by three") << QRectF(10, 10, 3, 3) << QPointF(0, -5) << true;
        // A negative size means dragging up and to the left. It stands for the rectangle from (10,
        // 10) to (60, 50).
        QTest::newRow("drawn backwards") << QRectF(60, 50, -50, -40) << QPointF(5, 5) << true;
        // Infinite values pass a check for a minimum size, and comparisons with NaN are false, so
        // these rows need a check of their own in the model.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("endless rectangle") << QRectF(10, 10, inf, 40) << QPointF(5, 5) << false;
        QTest::newRow("endless move") << QRectF(10, 10, 50, 40) << QPointF(inf, 0) << false;
        QTest::newRow("move of no number") << QRectF(10, 10, 50, 40) << QPointF(std::nan(""), 5) << false;
    }
    void movingPixelsMakesASelectedPatch() {
        QFETCH(QRectF, from);
        QFETCH(QPointF, by);
        QFETCH(bool, made);
        const QImage picture = solid(200, 100);
        auto m = fx.model(docFor(picture, {mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(9, 9))}), picture);
        m->movePixels(from, by);
        if (!made) {
            // The rectangle made at the start is the only mark left, so a refused move adds
            // nothing.
            QCOMPARE(m->doc().annotations.size(), 1);
            QCOMPARE(m->undo().count(), 0);
            return;
        }
        QCOMPARE(m->doc().annotations.size(), 2);
        // The patch goes to the end of the list, on top of the other marks.
        const Annotation& patch = m->doc().annotations.last();
        QCOMPARE(patch.kind, Annotation::Kind::patch);
        // Corners are stored in normal order even if the drag ran backwards. With QRectF the
        // bottom right is the true corner, start plus size, not one less as with QRect.
        QCOMPARE(patch.start, from.normalized().topLeft());
        QCOMPARE(patch.end, from.normalized().bottomRight());
        // The single point holds the distance moved, not the place where the patch ends up.
        QCOMPARE(patch.points, QList<QPointF>{by});
        // The remaining fields are fixed here too, so a change to what a new patch starts with
        // shows up in this test.
        QCOMPARE(patch.color, RGBA(1, 1, 1, 1));
        QCOMPARE(patch.lineWidth, 6.0);
        QCOMPARE(patch.fontSize, 32.0);
        QCOMPARE(patch.number, 1);
        QVERIFY(!patch.filled && patch.text.isEmpty() && !patch.radius && !patch.tag);
        // The new patch takes over the selection, so it can be adjusted at once.
        QCOMPARE(m->selection(), patch.id);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Move Pixels"));
    }
};

// Creates the application object and runs the slots above; the .moc include must follow the class,
// whose definition it uses.
QTEST_MAIN(EditorModelPixelsTest)
#include "EditorModelPixelsTest.moc"
