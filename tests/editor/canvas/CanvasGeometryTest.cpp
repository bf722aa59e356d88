// Hit testing, bounds, handles, the Shift constraint and the reach of a mark's
// drawing, which decides what a partial repaint must cover.

#include "editing/support/ModelFixture.h"
#include "editor/canvas/CanvasGeometry.h"
#include "model/Renderer.h"
#include "platform/Fonts.h"

#include <QPainter>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;
namespace G = pictova::CanvasGeometry;
using K = Annotation::Kind;

namespace {

// Calls the CanvasGeometry functions directly on marks built by hand, with no canvas widget
// involved. box() builds marks spanned by two corners and stroke() builds marks made of points. A
// test with a matching _data slot runs once for each row of it and fetches the columns by name, so
// names and types must agree in both. The paint bounds test goes further: it draws each mark with
// Renderer and compares the pixels that changed with the bounds the geometry promised.
Annotation box(K kind, QRectF r, bool filled = false, double width = 4) {
    Annotation a = mark(kind, r.topLeft(), r.bottomRight());
    a.filled = filled;
    a.lineWidth = width;
    return a;
}

// value(0) gives (0, 0) on an empty list, so a stroke without points can be built too. Start and
// end both sit on the first point; the shape itself is in points.
Annotation stroke(K kind, const QList<QPointF>& points, double width) {
    Annotation a = mark(kind, points.value(0), points.value(0));
    a.points = points;
    a.lineWidth = width;
    return a;
}

}  // namespace

class CanvasGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. The text rows measure and paint with these
    // fonts, so they must be registered by then.
    void initTestCase() { Fonts::registerAll(); }

    void hit_data() {
        QTest::addColumn<QList<Annotation>>("marks");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("m");
        QTest::addColumn<int>("expected");  // index, or -1

        // The order in the list is the stacking order, with later marks on top. The expected value
        // is an index into that list.
        const Annotation under = box(K::rect, QRectF(150, 150, 20, 20), true);
        const Annotation frame = box(K::rect, QRectF(100, 100, 100, 100));
        // The left edge is at x = 100 and the stroke reaches 2 further out. With a tolerance of 8
        // the limit is 100 - 2 - 8 = 90, and the limit itself still counts as a hit.
        QTest::newRow("unfilled rect: 8/m outside the stroke") << QList{frame} << QPointF(90, 150) << 1.0 << 0;
        QTest::newRow("unfilled rect: beyond the tolerance") << QList{frame} << QPointF(89, 150) << 1.0 << -1;
        // At m = 2 the tolerance shrinks to 4 picture units, so the limit is 100 - 2 - 4 = 94: 97
        // hits here and 93 misses in the next row.
        QTest::newRow("unfilled rect: tolerance is in screen points") << QList{frame} << QPointF(97, 150) << 2.0 << 0;
        QTest::newRow("unfilled rect: 8/m at m=2 is 4") << QList{frame} << QPointF(93, 150) << 2.0 << -1;
        // The point is 40 or more away from each edge of the frame on top, so the search goes on
        // to the filled mark at index 0.
        QTest::newRow("unfilled rect: middle reaches the mark below")
            << QList{under, frame} << QPointF(160, 160) << 1.0 << 0;
        QTest::newRow("filled rect: middle") << QList{box(K::rect, QRectF(100, 100, 100, 100), true)}
                                             << QPointF(150, 150) << 1.0 << 0;
        // The point is about 68 from the centre, some 18 outside the curve of radius 50 and out of
        // its reach of 10. It hits only because the edges of the box are tested, not the curve.
        QTest::newRow("unfilled ellipse: a corner of its box counts as its edge")
            << QList{box(K::ellipse, QRectF(100, 100, 100, 100))} << QPointF(102, 102) << 1.0 << 0;
        QTest::newRow("unfilled ellipse: middle") << QList{box(K::ellipse, QRectF(100, 100, 100, 100))}
                                                  << QPointF(150, 150) << 1.0 << -1;
        QTest::newRow("spotlight: inside the frame, off the border")
            << QList{box(K::spotlight, QRectF(100, 100, 100, 100))} << QPointF(150, 150) << 1.0 << -1;
        QTest::newRow("spotlight: on the border") << QList{box(K::spotlight, QRectF(100, 100, 100, 100))}
                                                  << QPointF(104, 150) << 1.0 << 0;
        // A pen is hit along its segments, and one point makes none, so even a click exactly on it
        // misses.
        QTest::newRow("pen of one point is never hit")
            << QList{stroke(K::pen, {QPointF(50, 50)}, 6)} << QPointF(50, 50) << 1.0 << -1;
        // The point is 10 below the segment, within half the width plus the tolerance: 3 + 8 = 11.
        QTest::newRow("pen near a segment") << QList{stroke(K::pen, {QPointF(0, 50), QPointF(100, 50)}, 6)}
                                            << QPointF(50, 60) << 1.0 << 0;
        // The arrow ends at x = 110 and reaches 3 + 8 = 11 past it, to 121. So 125 misses, and 118
        // in the next row hits.
        QTest::newRow("arrow: beyond its end the segment is clamped")
            << QList{box(K::arrow, QRectF(10, 10, 100, 0), false, 6)} << QPointF(125, 10) << 1.0 << -1;
        QTest::newRow("arrow: near its end") << QList{box(K::arrow, QRectF(10, 10, 100, 0), false, 6)}
                                             << QPointF(118, 10) << 1.0 << 0;
        // Both marks contain the point. The blur is not filled and still takes the hit in its
        // middle, unlike a rectangle.
        QTest::newRow("the top mark wins") << QList{under, box(K::blur, QRectF(140, 140, 40, 40))}
                                           << QPointF(160, 160) << 1.0 << 1;
        // The point lies 159 left of the frame's edge, within the tolerance of 8 / 0.05 = 160.
        QTest::newRow("below 0.05 counts as 0.05") << QList{frame} << QPointF(100 - 159, 150) << 0.01 << 0;
    }

    void hit() {
        QFETCH(QList<Annotation>, marks);
        QFETCH(QPointF, point);
        QFETCH(double, m);
        QFETCH(int, expected);
        CaptureDoc doc;
        doc.annotations = marks;
        QCOMPARE(G::hit(doc, point, m).value_or(-1), expected);
    }

    void boundsAndHandles() {
        const QList<QPointF> points{QPointF(10, 20), QPointF(30, 60)};
        // The same points and width go in for both kinds. A pen's bounds ignore the width, while
        // an eraser's grow by half of it, 5 on each side.
        const QRectF pen = G::bounds(stroke(K::pen, points, 10));
        const QRectF eraser = G::bounds(stroke(K::erase, points, 10));
        QCOMPARE(pen, QRectF(10, 20, 20, 40));
        QCOMPARE(eraser, pen.adjusted(-5, -5, 5, 5));
        QCOMPARE(G::bounds(stroke(K::pen, {}, 4)), QRectF(0, 0, 0, 0));

        Annotation step = mark(K::step, QPointF(100, 100));
        step.fontSize = 40;
        // Font size 40 gives a disc of radius 30 about (100, 100), hence 70 to 130. The single
        // handle sits on the bottom right corner of that square.
        QCOMPARE(G::bounds(step), QRectF(70, 70, 60, 60));
        QCOMPARE(G::handles(step, 1), QList<QPointF>{QPointF(130, 130)});
        step.fontSize = 8;  // the disc is never smaller than 14
        QCOMPARE(G::handles(step, 1), QList<QPointF>{QPointF(114, 114)});

        Annotation text = mark(K::text, QPointF(10, 10));
        text.text = QStringLiteral("Hi");
        // The size of a text depends on the font, so the expected handle is worked out from the
        // renderer's own measurement, not from fixed numbers.
        const QRectF t = Renderer::textBounds(text);
        QCOMPARE(G::handles(text, 2), QList<QPointF>{t.bottomRight() + QPointF(3, 3)});
        // An arrow has a handle at its start and one at its end, (1 + 3, 2 + 4). The outer
        // parentheses keep the commas between the braces from splitting the macro's arguments.
        QCOMPARE(G::handles(box(K::arrow, QRectF(1, 2, 3, 4)), 1), (QList<QPointF>{QPointF(1, 2), QPointF(4, 6)}));
        QVERIFY(G::handles(stroke(K::pen, points, 3), 1).isEmpty());

        Annotation patch = box(K::patch, QRectF(10, 10, 20, 20));
        // The first point of a patch is an offset. The bounds tell where the pixels land, 10 + 100
        // = 110, not where they were taken from.
        patch.points = {QPointF(100, 0)};
        QCOMPARE(G::bounds(patch), QRectF(110, 10, 20, 20));
    }

    // Points are offsets from the start of the drag; constrain() adds the start and takes it off
    // again. Arrows and lines turn to the nearest multiple of 45 degrees and keep their length.
    // The other kinds get two equal sides as long as the larger one, each with its own sign.
    void constrain_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        const double r = 100 / std::sqrt(2.0);
        // 30 degrees is 15 away from 45 but 30 away from 0. The length of 100 is kept, so both
        // components become 100 / sqrt(2), about 70.7.
        QTest::newRow("arrow at 30 degrees snaps to 45")
            << int(K::arrow) << QPointF(100 * std::cos(M_PI / 6), 100 * std::sin(M_PI / 6)) << QPointF(r, r);
        QTest::newRow("line at 20 degrees snaps to 0")
            << int(K::line) << QPointF(100 * std::cos(M_PI / 9), 100 * std::sin(M_PI / 9)) << QPointF(100, 0);
        QTest::newRow("arrow up-left") << int(K::arrow) << QPointF(-70, -72) << QPointF(-std::hypot(70, 72) / std::sqrt(2.0), -std::hypot(70, 72) / std::sqrt(2.0));
        QTest::newRow("rect becomes a square") << int(K::rect) << QPointF(30, -80) << QPointF(80, -80);
        QTest::newRow("a zero component counts as positive") << int(K::ellipse) << QPointF(0, -50) << QPointF(50, -50);
        QTest::newRow("pen points lie on a diagonal") << int(K::pen) << QPointF(-20, 5) << QPointF(-20, 20);
    }

    void constrain() {
        QFETCH(int, kind);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        // A start away from the origin shows that the constraint works on the offset and not on
        // the absolute point.
        const QPointF start(200, 300);
        const QPointF got = G::constrain(start + point, start, K(kind)) - start;
        // The tolerance is absolute because sine and cosine can leave a tiny remainder where 0 is
        // expected, which a relative comparison would reject.
        QVERIFY2(std::abs(got.x() - expected.x()) < 1e-9 && std::abs(got.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
    }

    void canvasRect() {
        CaptureDoc doc;
        doc.width = 1280;
        doc.height = 720;
        QCOMPARE(G::canvasRect(doc), QRectF(0, 0, 1280, 720));
        // An odd turn swaps width and height; the half turn with the flag set, further down,
        // leaves them as they are.
        doc.orientation = Orientation{1, false};
        QCOMPARE(G::canvasRect(doc), QRectF(0, 0, 720, 1280));
        doc.orientation = Orientation{2, true};
        QCOMPARE(G::canvasRect(doc), QRectF(0, 0, 1280, 720));
        // Once there is a crop it is the canvas, whatever the orientation: the rectangle comes
        // back with its sides unswapped.
        doc.crop = QRectF(10, 20, 300, 200);
        doc.orientation = Orientation{1, false};
        QCOMPARE(G::canvasRect(doc), QRectF(10, 20, 300, 200));
    }

    // Everything a mark draws lies inside its paint bounds: a partial repaint
    // that covers them never leaves pieces of the mark behind.
    void paintBoundsHoldTheDrawing_data() {
        QTest::addColumn<Annotation>("mark");
        // Thick lines and large type make the drawing spill well past the mark's points, which is
        // where bounds that are too tight would show.
        auto big = [](Annotation a) {
            a.lineWidth = 14;
            a.fontSize = 48;
            return a;
        };
        QTest::newRow("arrow") << big(box(K::arrow, QRectF(100, 100, 150, 90)));
        // The negative height puts the end at (230, 180), up and to the right. The arrow is only
        // about 36 long for a line width of 14.
        QTest::newRow("short arrow") << big(box(K::arrow, QRectF(200, 200, 30, -20)));
        QTest::newRow("line") << big(box(K::line, QRectF(100, 250, 200, -150)));
        QTest::newRow("rect") << big(box(K::rect, QRectF(100, 100, 150, 90)));
        QTest::newRow("ellipse") << big(box(K::ellipse, QRectF(100, 100, 150, 90)));
        QTest::newRow("highlight") << big(box(K::highlight, QRectF(100, 100, 150, 90)));
        QTest::newRow("magnify") << big(box(K::magnify, QRectF(100, 100, 150, 150)));
        QTest::newRow("stamp") << big([] {
            Annotation a = box(K::stamp, QRectF(120, 120, 120, 120));
            a.text = QStringLiteral("sf:checkmark.circle.fill");
            return a;
        }());
        QTest::newRow("pen") << stroke(K::pen, {QPointF(100, 100), QPointF(200, 150), QPointF(150, 250)}, 16);
        QTest::newRow("step") << [] {
            Annotation a = mark(K::step, QPointF(200, 200), QPointF(200, 200), 7);
            a.fontSize = 60;
            return a;
        }();
        QTest::newRow("text") << [] {
            Annotation a = mark(K::text, QPointF(100, 150));
            a.text = QStringLiteral("Quarterly report");
            a.fontSize = 40;
            return a;
        }();
        // A callout is a text mark with filled set, so it shares its kind with the row above but
        // is drawn differently.
        QTest::newRow("callout") << [] {
            Annotation a = mark(K::text, QPointF(100, 150));
            a.text = QStringLiteral("Click Export");
            a.fontSize = 40;
            a.filled = true;
            return a;
        }();
    }

    void paintBoundsHoldTheDrawing() {
        QFETCH(Annotation, mark);
        // Rows must keep their marks well inside these 600 x 500 pixels, as drawing beyond the
        // image is clipped and would go unchecked.
        const QImage base = solid(600, 500, QColor(120, 160, 200));
        QImage drawn = base.copy();
        {
            // The block ends the painter before the pixels are read.
            QPainter p(&drawn);
            Renderer::draw(mark, base, Renderer::pixelated(base), {}, p);
        }
        const std::optional<QRectF> reach = G::paintBounds(mark);
        QVERIFY(reach);
        int changed = 0;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x) {
                if (drawn.pixel(x, y) == base.pixel(x, y)) continue;
                ++changed;
                // The centre of the pixel is tested, hence the 0.5, with one pixel of slack on
                // each side for soft edges. The first pixel outside ends the test and is named in
                // the message.
                QVERIFY2(reach->adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5)),
                         qPrintable(QStringLiteral("pixel %1,%2 outside").arg(x).arg(y)));
            }
        // Without this, a mark that drew nothing at all would pass.
        QVERIFY(changed > 0);
    }

    // These kinds give no value, not a large rectangle, even for a spotlight box of 10 x 10.
    // Callers have to check the optional before they read it.
    void marksReachingEverywhereHaveNoBounds() {
        QVERIFY(!G::paintBounds(box(K::spotlight, QRectF(10, 10, 10, 10))));
        QVERIFY(!G::paintBounds(mark(K::fill, QPointF(10, 10))));
    }
};

// The class is declared in a .cpp file, so the generated .moc has to be included here for Q_OBJECT
// to link.
QTEST_MAIN(CanvasGeometryTest)
#include "CanvasGeometryTest.moc"
