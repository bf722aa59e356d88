/*
 * Checks that Renderer turns a picture and its CaptureDoc into the finished image: size, crop,
 * cuts, marks, border, shadow, thumbnails and JPEG data. The usual path is to build a document
 * with docOf and mark, pass it with a test picture to Renderer::flatten, and probe single pixels
 * or compare whole images. Position checks read back with originAt which source pixel of a coded
 * picture landed at an output pixel. Tests of fills work on pictures with text or on plain white,
 * because a fill depends on what was drawn before it. Slots ending in _data supply the rows that
 * the slot of the same name fetches.
 */
#include "model/Renderer.h"

#include "support/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace pictova;
using namespace pictova::test;
using Kind = Annotation::Kind;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, which needs these two
// types declared. The macro has to stand at global scope, before the first use as a column type.
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(pictova::Annotation::Kind)

namespace {

// Sets the size only; crop, cuts, effects and marks keep the defaults of CaptureDoc, so a test
// states just what it is about. A changed default there can change results here.
CaptureDoc docOf(int w, int h) {
    CaptureDoc d;
    d.width = w;
    d.height = h;
    return d;
}

// Covers what the kinds share. Kinds that need more get it afterwards: erase takes its path from
// points, text its string, and fill uses start alone as the spot it floods from. The default
// colour is the one that pixel checks repeat as QColor(255, 59, 48).
Annotation mark(Kind kind, QPointF start, QPointF end, RGBA color = RGBA::bytes(255, 59, 48)) {
    Annotation a;
    a.kind = kind;
    a.start = start;
    a.end = end;
    a.color = color;
    return a;
}

// The border colour that flatten must produce when a document names none; borderAndClipping and
// roundedCorners compare with it. The scaled thumbnail test merely borrows it as a background.
const QColor kNavy(30, 42, 68);

}  // namespace

// The slots share no members: each builds its own picture and document, so they can run alone or
// in another order.
class FlattenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Canvas size = frame + 2 x border + 2 x shadow margin, the picture inside
    // at (margin + border); the margin is max(24, 0.04 x the frame's shorter side).
    void sizes_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<std::optional<QRectF>>("crop");
        QTest::addColumn<bool>("border");
        QTest::addColumn<bool>("shadow");
        // The last three columns belong together: size is the whole canvas, inset the output
        // position of the frame's top left corner, and frameOrigin the picture pixel that must
        // appear there.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("inset");
        QTest::addColumn<QPoint>("frameOrigin");
        const std::optional<QRectF> none;
        QTest::newRow("plain") << QSize(800, 600) << none << false << false << QSize(800, 600) << QPoint(0, 0)
                               << QPoint(0, 0);
        QTest::newRow("shadow") << QSize(800, 600) << none << false << true << QSize(848, 648) << QPoint(24, 24)
                                << QPoint(0, 0);
        // The margin is max(24, 0.04 x 600 = 24) = 24 and the border 8, so the inset is 32 and the
        // width 800 + 2 x 32 = 864. The 8 is the default border width, since sizes() sets none.
        QTest::newRow("shadow and border") << QSize(800, 600) << none << true << true << QSize(864, 664)
                                           << QPoint(32, 32) << QPoint(0, 0);
        QTest::newRow("border") << QSize(800, 600) << none << true << false << QSize(816, 616) << QPoint(8, 8)
                                << QPoint(0, 0);
        // Here the proportional margin wins: 0.04 x 1500 = 60, which gives 2000 + 120 by 1500 +
        // 120.
        QTest::newRow("large shadow") << QSize(2000, 1500) << none << false << true << QSize(2120, 1620)
                                      << QPoint(60, 60) << QPoint(0, 0);
        // The crop runs from 10.4 to 110.6 and from 20.6 to 70.6. Widened outwards to whole pixels
        // that is 10 to 111 and 20 to 71, hence 101 x 51 with its origin at (10, 20).
        QTest::newRow("crop widened") << QSize(800, 600) << std::optional<QRectF>(QRectF(10.4, 20.6, 100.2, 50))
                                      << false << false << QSize(101, 51) << QPoint(0, 0) << QPoint(10, 20);
        // Negative sides mean the rectangle was given from its far corner; it covers the same area
        // as (10, 20, 100, 50). The shadow adds 24 on each side.
        QTest::newRow("crop reversed") << QSize(800, 600) << std::optional<QRectF>(QRectF(110, 70, -100, -50))
                                       << false << true << QSize(148, 98) << QPoint(24, 24) << QPoint(10, 20);
    }
    void sizes() {
        QFETCH(QSize, picture);
        QFETCH(std::optional<QRectF>, crop);
        QFETCH(bool, border);
        QFETCH(bool, shadow);
        QFETCH(QSize, size);
        QFETCH(QPoint, inset);
        QFETCH(QPoint, frameOrigin);
        const QImage base = coded(picture.width(), picture.height());
        CaptureDoc d = docOf(picture.width(), picture.height());
        d.crop = crop;
        d.effects.border = border;
        d.effects.shadow = shadow;
        // The final true says that the picture already has the document's turn and cuts; with
        // false, as in appliesCutsToPlainPicture, flatten applies the cuts itself.
        const std::optional<QImage> out = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(out);
        QCOMPARE(out->size(), size);
        QCOMPARE(out->format(), QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(originAt(*out, inset.x(), inset.y()), frameOrigin);
        // A second point inside the frame shows that the picture is neither scaled nor mirrored,
        // which the corner alone could not tell.
        QCOMPARE(originAt(*out, inset.x() + 37, inset.y() + 23), frameOrigin + QPoint(37, 23));
        // The frame's last pixel, found by assuming equal margins on both sides. For the "shadow"
        // row x is 848 - 24 - 1 = 823, and less the inset that is picture column 799.
        const QPoint last = QPoint(size.width(), size.height()) - inset - QPoint(1, 1);
        QCOMPARE(originAt(*out, last.x(), last.y()), frameOrigin + last - inset);
    }

    // Without crop, an odd number of turns exchanges the sides of the frame.
    void turnedFrame() {
        CaptureDoc d = docOf(800, 600);
        // Minus three turns is an odd number, so 800 x 600 becomes 600 x 800; the document keeps
        // stating the size before the turn.
        d.orientation = Orientation{-3, true};
        const QImage working = d.orientation->apply(coded(800, 600));
        const std::optional<QImage> out = Renderer::flatten(working, d, std::nullopt, true);
        QVERIFY(out);
        QCOMPARE(out->size(), QSize(600, 800));
        // Comparing the whole image also shows that flatten does not turn a picture a second time
        // when it comes already turned.
        QCOMPARE(*out, working);
    }

    // The canvas has the picture's size, whatever size its record states.
    void sizeComesFromThePicture_data() {
        QTest::addColumn<QSizeF>("stated");
        // As a crop this size is refused (see badDocumentsGiveNothing), so a result here means
        // that the stated size did not decide the canvas.
        QTest::newRow("huge") << QSizeF(60000, 60000);
        QTest::newRow("small") << QSizeF(16, 10);
        QTest::newRow("none") << QSizeF(0, 0);
    }
    void sizeComesFromThePicture() {
        QFETCH(QSizeF, stated);
        const QImage base = coded(160, 100);
        CaptureDoc d = docOf(0, 0);
        d.width = stated.width();
        d.height = stated.height();
        const std::optional<QImage> out = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(out);
        QCOMPARE(*out, base);
    }

    // A plain picture gets the document's cuts, and the marks stay where the
    // cut picture has them.
    void appliesCutsToPlainPicture() {
        CaptureDoc d = docOf(800, 600);
        // Takes out the columns from 100 to 200, leaving 700 of 800. What lies right of the cut
        // moves left by 100, so output column 120 shows column 220 of the source.
        d.cuts = QList<Cut>{Cut{true, 100, 200, Cut::Edge::none}};
        // Given in coordinates of the cut picture. The probe at (160, 60) is the centre of this
        // box and would miss it if the mark were shifted along with the pixels.
        Annotation box = mark(Kind::rect, {140, 40}, {180, 80});
        box.filled = true;
        d.annotations = {box};
        const std::optional<QImage> out = Renderer::flatten(coded(800, 600), d, std::nullopt, false);
        QVERIFY(out);
        QCOMPARE(out->size(), QSize(700, 600));
        QCOMPARE(originAt(*out, 120, 10), QPoint(220, 10));
        QVERIFY(near(out->pixel(160, 60), QColor(255, 59, 48), 2));
    }

    // With no effects the result is exactly the picture with its marks drawn.
    void equalsPictureWithMarks() {
        const QImage base = coded(300, 200);
        CaptureDoc d = docOf(300, 200);
        Annotation text = mark(Kind::text, {20, 20}, {});
        text.text = QStringLiteral("Hello");
        text.filled = true;
        Annotation eraser = mark(Kind::erase, {}, {});
        // The probe at (265, 160) below is the midpoint of this path, where the eraser must leave
        // full transparency.
        eraser.points = {QPointF(250, 150), QPointF(280, 170)};
        d.annotations = {mark(Kind::arrow, {30, 180}, {200, 90}), mark(Kind::blur, {150, 20}, {290, 80}),
                         mark(Kind::highlight, {10, 100}, {120, 130}), text,
                         mark(Kind::magnify, {160, 100}, {240, 180}), eraser};
        const std::optional<QImage> out = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(out);

        QImage expected = base.copy();
        const QImage pix = *Renderer::pixelated(base);
        QPainter p(&expected);
        // Repeats by hand what flatten should do: draw the marks in list order, with the untouched
        // base and its pixellated copy as sources. The rectangle is the area of the blur mark,
        // from (150, 20) to (290, 80); flatten has to find it from the document.
        for (const Annotation& a : d.annotations) Renderer::draw(a, base, pix, {QRectF(150, 20, 140, 60)}, p);
        // Painting must be finished before the image is compared.
        p.end();
        QCOMPARE(*out, expected);
        QCOMPARE(qAlpha(out->pixel(265, 160)), 0);  // erased through
    }

    // The frame's shadow: transparent parts of the picture show white, the
    // shadow lies in the margin and falls towards the top.
    void shadowMargin() {
        CaptureDoc d = docOf(300, 200);
        d.effects.shadow = true;
        const std::optional<QImage> out = Renderer::flatten(filled(300, 200, Qt::transparent), d, std::nullopt, true);
        QVERIFY(out);
        // 0.04 x 200 is only 8, so the margin is the minimum of 24: 300 + 48 by 200 + 48.
        QCOMPARE(out->size(), QSize(348, 248));
        QCOMPARE(out->pixel(174, 124), qRgba(255, 255, 255, 255));
        // Both samples lie in the margin a few pixels from the picture, which covers rows 24 to
        // 223. The shadow must be clearly denser above, by more than 30 alpha levels, yet still
        // present below.
        const int above = qAlpha(out->pixel(174, 24 - 3)), below = qAlpha(out->pixel(174, 24 + 200 + 3));
        QVERIFY2(above > below + 30 && below > 0, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));
        // At the bottom left corner of the canvas the shadow has to have faded almost to nothing,
        // so that it shows no hard edge.
        QVERIFY(qAlpha(out->pixel(0, 247)) < 8);
        QCOMPARE(qRed(out->pixel(174, 21)), 0);  // black shadow
    }

    // The border frames the picture and nothing of a mark reaches it.
    void borderAndClipping() {
        CaptureDoc d = docOf(200, 100);
        d.effects.border = true;
        d.effects.borderWidth = 10;
        // The line starts 50 pixels left of the picture and ends 60 beyond its right side, so
        // without clipping it would paint over both side borders.
        Annotation line = mark(Kind::line, {-50, 50}, {260, 50});
        line.lineWidth = 8;
        d.annotations = {line};
        const std::optional<QImage> out = Renderer::flatten(filled(200, 100, Qt::white), d, std::nullopt, true);
        QVERIFY(out);
        QCOMPARE(out->size(), QSize(220, 120));
        // With a border of 10 the line's row 50 becomes output row 60. The first two points lie on
        // that row in the left and right border, the others in the top and bottom border and a
        // corner.
        for (QPoint p : {QPoint(5, 60), QPoint(214, 60), QPoint(110, 3), QPoint(110, 116), QPoint(2, 2)})
            QVERIFY(near(out->pixel(p), kNavy, 1));
        // Output column 11 is picture column 1: clipping must not hold the line back from the
        // picture's own edge.
        QVERIFY(near(out->pixel(11, 60), QColor(255, 59, 48), 2));
        QVERIFY(near(out->pixel(110, 20), Qt::white, 0));
    }

    // Outer corners take the corner radius, the picture's corners the radius
    // less the border width; a border as wide as the radius squares them.
    void roundedCorners_data() {
        QTest::addColumn<double>("borderWidth");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("outerRound");
        QTest::addColumn<bool>("innerRound");
        // The picture's corners get 20 - 8 = 12. In the next row 20 - 30 is below zero, which has
        // to count as square while the outer corners stay round.
        QTest::newRow("radius 20, border 8") << 8.0 << 20.0 << true << true;
        QTest::newRow("radius 20, border 30") << 30.0 << 20.0 << true << false;
        QTest::newRow("square") << 8.0 << 0.0 << false << false;
        // Far more than the frame can hold, so the radius has to be limited. The check at the
        // middle of the picture's top edge below makes sure that this edge is not rounded away.
        QTest::newRow("huge radius") << 8.0 << 1e6 << true << true;
    }
    void roundedCorners() {
        QFETCH(double, borderWidth);
        QFETCH(double, radius);
        QFETCH(bool, outerRound);
        QFETCH(bool, innerRound);
        CaptureDoc d = docOf(200, 160);
        d.effects.border = true;
        d.effects.borderWidth = borderWidth;
        d.effects.cornerRadius = radius;
        const std::optional<QImage> out = Renderer::flatten(filled(200, 160, Qt::white), d, std::nullopt, true);
        QVERIFY(out);
        const int bw = int(borderWidth);
        // A round outer corner leaves the outermost pixel fully transparent; a square one paints
        // it.
        QCOMPARE(qAlpha(out->pixel(0, 0)) == 0, outerRound);
        QCOMPARE(qAlpha(out->pixel(out->width() - 1, out->height() - 1)) == 0, outerRound);
        // The four outermost pixels of the 200 x 160 picture, moved by the border width. They are
        // pure white only if the picture's corners are square.
        for (QPoint corner : {QPoint(bw, bw), QPoint(bw + 199, bw), QPoint(bw, bw + 159), QPoint(bw + 199, bw + 159)})
            QCOMPARE(near(out->pixel(corner), Qt::white, 0), !innerRound);
        QVERIFY(near(out->pixel(bw + 100, bw), Qt::white, 0));
        // Only the first row gets here. On the diagonal, a corner of radius 12 starts 12 - 12 /
        // 1.414 = 3.5 pixels in, so its edge crosses pixel bw + 3.
        if (radius == 20 && innerRound) {
            QVERIFY(near(out->pixel(bw, bw), kNavy, 1));
            // Antialiased: on the 45-degree point of the 12-pixel corner the
            // border and the picture mix.
            const QRgb edge = out->pixel(bw + 3, bw + 3);
            // Red is 30 in the border and 255 in the picture; a value well between the two proves
            // a blend and not a hard step.
            QVERIFY2(qRed(edge) > 40 && qRed(edge) < 230, qPrintable(QString::number(qRed(edge))));
        }
    }

    // A blur mark shows a pixellated copy: the caller's when it fits the
    // picture, else one made here.
    void blurMarks() {
        const QImage base = coded(300, 200);
        CaptureDoc d = docOf(300, 200);
        d.annotations = {mark(Kind::blur, {20, 20}, {120, 80})};
        const QImage own = *Renderer::pixelated(base);

        const std::optional<QImage> made = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(made);
        QCOMPARE(made->pixel(50, 50), own.pixel(50, 50));

        // Its 100 x 100 does not match the 300 x 200 picture, so flatten must ignore it: the
        // result shows the cells of its own copy and no green.
        const QImage stale = filled(100, 100, Qt::green);
        const std::optional<QImage> fixed = Renderer::flatten(base, d, stale, true);
        QVERIFY(fixed);
        QCOMPARE(fixed->pixel(50, 50), own.pixel(50, 50));

        const QImage given = filled(300, 200, Qt::magenta);
        const std::optional<QImage> used = Renderer::flatten(base, d, given, true);
        QVERIFY(used);
        QCOMPARE(used->pixel(50, 50), given.pixel(50, 50));
        // Column 150 lies right of the mark, which ends at 120: the pixellated copy may show only
        // inside the mark.
        QCOMPARE(used->pixel(150, 50), base.pixel(150, 50));
    }

    // A fill laid over a blurred area must not trace what the blur hides: it
    // floods the picture as shown, so inside the blur box it covers whole
    // pixellated cells or none of a cell. Without the blur the same fill
    // leaves holes in the shape of the text, which the probe detects.
    void fillOverBlurHidesText() {
        // 280 x 140: pixellated cells of 14, aligned with the box below.
        QImage base = pinPicture();
        // 252 = 18 x 14 and 112 = 8 x 14, so the box holds 144 whole cells and starts on a cell
        // boundary. Moving it off that grid would make cut cells look like a leak.
        const QRect box(14, 14, 252, 112);
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) ink += qRed(base.pixel(x, y)) < 100;
        // Guards the test itself: without enough dark pixels under the blur there would be nothing
        // to leak, and the checks below would pass for no reason.
        QVERIFY2(ink > 300, "the fixture has no text");

        const QColor fillColor(10, 132, 255);
        Annotation fill = mark(Kind::fill, {20.5, 20.5}, {}, RGBA::bytes(10, 132, 255));
        fill.lineWidth = 10;
        // QRect::right() and bottom() name the last pixel inside, 265 and 125. Adding 1 gives the
        // outer edges 266 and 126, so the mark covers the last row and column of cells completely.
        const Annotation blur = mark(Kind::blur, box.topLeft(), QPointF(box.right() + 1, box.bottom() + 1));

        // Fill-coloured pixels per 14 x 14 cell of the box: whole cells only
        // when nothing leaks.
        auto partlyFilledCells = [&](const QImage& out) {
            int partial = 0, whole = 0;
            for (int cy = box.top(); cy < box.bottom(); cy += 14)
                for (int cx = box.left(); cx < box.right(); cx += 14) {
                    // Counts the filled pixels of one cell: 0 is untouched, 196 is whole, and
                    // anything from 1 to 195 is a fill that followed a shape finer than the cells.
                    int n = 0;
                    for (int y = cy; y < cy + 14; ++y)
                        for (int x = cx; x < cx + 14; ++x) n += near(out.pixel(x, y), fillColor, 2);
                    partial += n > 0 && n < 14 * 14;
                    whole += n == 14 * 14;
                }
            return std::pair(partial, whole);
        };

        CaptureDoc d = docOf(280, 140);
        d.annotations = {fill};
        const std::optional<QImage> sharp = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(sharp);
        QVERIFY(partlyFilledCells(*sharp).first > 0);  // no blur: the fill goes round the letters

        // Runs once with the copy that flatten makes and once with one handed in, since the fill
        // must see the blurred area in both cases. The blur comes before the fill in the list, so
        // it is part of what the fill floods.
        for (bool ownCopy : {true, false}) {
            d.annotations = {blur, fill};
            const std::optional<QImage> pix = ownCopy ? std::nullopt : Renderer::pixelated(base);
            const std::optional<QImage> out = Renderer::flatten(base, d, pix, true);
            QVERIFY(out);
            const auto [partial, whole] = partlyFilledCells(*out);
            QCOMPARE(partial, 0);
            // The light cells are filled, the inked ones keep their blur, and
            // the region goes on outside the box.
            QVERIFY(whole > 20 && whole < 18 * 8);
            // The seed lies inside the box, so colour at (5, 5) shows that the flood crossed the
            // border of the blurred area.
            QVERIFY(near(out->pixel(5, 5), fillColor, 2));
        }
    }

    // A fill laid over a solid mark (the black boxes of a redaction) sees the
    // mark, not the text beneath it: inside the shape the output is one
    // colour, the mark's when the fill comes from outside, the fill's when it
    // is seeded inside.
    void fillOverSolidMarkHidesText_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("seedInside");
        // Three shapes with two seeds each give six rows. The ellipse and the rounded box matter
        // because their outline differs from their bounding box.
        for (bool inside : {false, true}) {
            const char* from = inside ? ", seeded inside" : ", seeded outside";
            QTest::newRow(QByteArray("box").append(from).constData()) << Kind::rect << 0.0 << inside;
            QTest::newRow(QByteArray("rounded box").append(from).constData()) << Kind::rect << 18.0 << inside;
            QTest::newRow(QByteArray("ellipse").append(from).constData()) << Kind::ellipse << 0.0 << inside;
        }
    }
    void fillOverSolidMarkHidesText() {
        QFETCH(Kind, kind);
        QFETCH(double, radius);
        QFETCH(bool, seedInside);
        QImage base = pinPicture();
        const QRectF box(16.5, 44.5, 248, 64);
        // The edges lie on half pixels, so pixels along the outline are only partly covered and
        // mix colours. That is why the list below takes only pixels lying completely inside.
        Annotation solid = mark(kind, box.topLeft(), box.bottomRight(), RGBA(0, 0, 0, 1));
        solid.filled = true;
        // For the other rows the radius stays at its default and is not set to an explicit 0.
        if (radius > 0) solid.radius = radius;

        // The pixels lying wholly inside the shape.
        QPainterPath shape;
        if (kind == Kind::ellipse)
            shape.addEllipse(box);
        else
            shape.addRoundedRect(box, radius, radius);
        // QPainterPath::contains with a rectangle is true only if the whole pixel square lies
        // inside. Column 16, for example, begins left of the edge at 16.5 and drops out.
        QList<QPoint> inside;
        for (int y = int(box.top()); y <= int(box.bottom()); ++y)
            for (int x = int(box.left()); x <= int(box.right()); ++x)
                if (shape.contains(QRectF(x, y, 1, 1))) inside.append(QPoint(x, y));
        int ink = 0, paper = 0;
        for (const QPoint& at : inside) (qRed(base.pixel(at)) < 100 ? ink : paper)++;
        // Both kinds of pixel are needed: with only one of them under the mark, a fill that saw
        // through it would still give a single colour.
        QVERIFY2(ink > 300 && paper > 300, "the fixture has no text under the mark");

        // Outside: the white paper. Inside: a paper pixel between the letters.
        QPointF seed(5.5, 5.5);
        if (seedInside) {
            // Takes the first paper pixel right of column 60 on the box's middle row, which is 76.
            // If the text leaves none there, the next check stops the test before the end iterator
            // is read.
            const auto gap = std::find_if(inside.begin(), inside.end(), [&](QPoint at) {
                return at.y() == int(box.center().y()) && at.x() > 60 && qRed(base.pixel(at)) > 240;
            });
            QVERIFY(gap != inside.end());
            // Moves the seed from the pixel's corner to its centre, so that rounding cannot pick a
            // neighbour.
            seed = QPointF(*gap) + QPointF(0.5, 0.5);
        }
        const QColor fillColor(10, 132, 255);
        Annotation fill = mark(Kind::fill, seed, {}, RGBA::bytes(10, 132, 255));
        fill.lineWidth = 10;

        CaptureDoc d = docOf(280, 140);
        d.annotations = {solid, fill};
        const std::optional<QImage> out = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(out);
        const QColor expected = seedInside ? fillColor : QColor(Qt::black);
        int other = 0;
        // If the fill had seen the text, letter shapes would stay in the other colour and be
        // counted here.
        for (const QPoint& at : inside) other += !near(out->pixel(at), expected, 2);
        QCOMPARE(other, 0);
        // The fill still covers the paper around the mark, or stays inside it.
        QCOMPARE(near(out->pixel(5, 5), fillColor, 2), !seedInside);
    }

    // A box drawn after a fill covers it where it lies and changes nothing
    // else: the fill keeps flooding the paper even when the box sits on the
    // spot it was started from.
    void laterSolidMarkLeavesAFillAsItWas() {
        const QImage base = filled(200, 100, Qt::white);
        // The seed lies within the later box, which covers 0 to 30. Flooding the finished picture
        // would start on black and stay in the box, leaving the paper at (150, 70) white; a fill
        // must see only the marks before it.
        Annotation fill = mark(Kind::fill, QPointF(10.5, 10.5), {}, RGBA::bytes(10, 132, 255));
        fill.lineWidth = 10;
        Annotation box = mark(Kind::rect, QPointF(0, 0), QPointF(30, 30), RGBA(0, 0, 0, 1));
        box.filled = true;
        CaptureDoc d = docOf(200, 100);
        d.annotations = {fill, box};
        const std::optional<QImage> out = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(out);
        QVERIFY(near(out->pixel(150, 70), QColor(10, 132, 255), 2));
        QVERIFY(near(out->pixel(10, 10), Qt::black, 2));
    }

    void badDocumentsGiveNothing_data() {
        QTest::addColumn<QRectF>("crop");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("crop not a number") << QRectF(nan, 0, 10, 10);
        QTest::newRow("infinite crop") << QRectF(0, 0, std::numeric_limits<double>::infinity(), 10);
        QTest::newRow("too large") << QRectF(0, 0, 1e12, 10);
        // 60000 x 60000 is 3.6 billion pixels, although each side still fits easily in an int.
        QTest::newRow("larger than any picture") << QRectF(0, 0, 60000, 60000);
        // Only 100000 pixels in all, so a limit on the area would let it pass; the length of a
        // side has to be checked as well.
        QTest::newRow("too wide") << QRectF(-50000, 0, 100000, 1);
    }
    void badDocumentsGiveNothing() {
        QFETCH(QRectF, crop);
        CaptureDoc d = docOf(100, 100);
        d.crop = crop;
        // The picture is valid, so the crop is the only reason for a refusal. The next check turns
        // this round: a good document with a null picture.
        QVERIFY(!Renderer::flatten(filled(100, 100, Qt::white), d, std::nullopt, true));
        QVERIFY(!Renderer::flatten(QImage(), docOf(100, 100), std::nullopt, true));
    }

    void thumbnailsAndScaling_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("thumbnail");
        // The longest side allowed for a thumbnail, or the factor for scaling. For 4000 x 1000 and
        // 480 the factor is 0.12, which gives 480 x 120.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QSize>("size");  // invalid: nothing
        QTest::newRow("wide thumbnail") << QSize(4000, 1000) << true << 480.0 << QSize(480, 120);
        QTest::newRow("tall thumbnail") << QSize(1000, 4000) << true << 480.0 << QSize(120, 480);
        QTest::newRow("never enlarged") << QSize(300, 200) << true << 480.0 << QSize(300, 200);
        QTest::newRow("thumbnail of nothing") << QSize(300, 200) << true << std::nan("") << QSize();
        // 3 x 0.25 = 0.75 must still give one pixel, while 201 x 0.5 = 100.5 in the next row gives
        // 100: a half is not rounded up.
        QTest::newRow("quarter of 3 x 3") << QSize(3, 3) << false << 0.25 << QSize(1, 1);
        QTest::newRow("half") << QSize(201, 100) << false << 0.5 << QSize(100, 50);
        QTest::newRow("up") << QSize(10, 4) << false << 2.5 << QSize(25, 10);
        QTest::newRow("infinite") << QSize(10, 4) << false << std::numeric_limits<double>::infinity() << QSize();
    }
    void thumbnailsAndScaling() {
        QFETCH(QSize, picture);
        QFETCH(bool, thumbnail);
        QFETCH(double, amount);
        QFETCH(QSize, size);
        const QImage img = filled(picture.width(), picture.height(), QColor(200, 100, 50));
        const std::optional<QImage> out = thumbnail ? Renderer::thumbnail(img, amount) : Renderer::scaled(img, amount);
        QCOMPARE(bool(out), size.isValid());
        if (!out) return;
        QCOMPARE(out->size(), size);
        QCOMPARE(out->format(), QImage::Format_RGBA8888_Premultiplied);
        QVERIFY(near(out->pixel(0, 0), QColor(200, 100, 50), 2));
    }

    // A thumbnail drawn at its own scale is the thumbnail of the finished
    // picture: the same size and, but for resampling, the same pixels.
    void thumbnailsDrawnAtTheirScale_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<std::optional<QRectF>>("crop");
        QTest::addColumn<bool>("effects");
        QTest::addColumn<double>("maxSide");
        const std::optional<QRectF> none;
        QTest::newRow("plain") << QSize(1920, 1080) << none << false << 480.0;
        QTest::newRow("small, not enlarged") << QSize(300, 200) << none << false << 480.0;
        QTest::newRow("border, shadow and corners") << QSize(1600, 1000) << none << true << 480.0;
        // The frame is 1200 x 900 around a picture of 160 x 100, so the scale has to come from the
        // frame: 480 x 360. Judged by the picture alone, nothing would need shrinking.
        QTest::newRow("crop outside the picture") << QSize(160, 100) << std::optional<QRectF>(QRectF(-40, -30, 1200, 900))
                                                  << false << 480.0;
        // Border and shadow add 2 x (12 + 24) = 72 to each side: 4072 x 102 shrinks to 480 x 12.
        // The radius of 30 is also as large as the picture's height.
        QTest::newRow("thin") << QSize(4000, 30) << none << true << 480.0;
    }
    void thumbnailsDrawnAtTheirScale() {
        QFETCH(QSize, picture);
        QFETCH(std::optional<QRectF>, crop);
        QFETCH(bool, effects);
        QFETCH(double, maxSide);
        QImage base(picture, QImage::Format_RGBA8888_Premultiplied);
        base.fill(kNavy);
        {
            // The block ends the painter before base is used. The yellow quarter gives the picture
            // edges that would show a shift between the two thumbnails.
            QPainter p(&base);
            p.fillRect(QRect(0, 0, picture.width() / 2, picture.height() / 2), QColor(250, 200, 40));
        }
        CaptureDoc d = docOf(picture.width(), picture.height());
        d.crop = crop;
        d.effects.border = effects;
        d.effects.borderWidth = 12;
        d.effects.shadow = effects;
        d.effects.cornerRadius = effects ? 30 : 0;
        d.annotations.append(mark(Kind::rect, QPointF(picture.width() * 0.1, picture.height() * 0.1),
                                  QPointF(picture.width() * 0.6, picture.height() * 0.9)));
        // The outline grows with the picture, 40 pixels at a width of 4000, so that it is still
        // visible after shrinking.
        d.annotations.last().lineWidth = std::max(4.0, picture.width() / 100.0);
        const std::optional<QImage> full = Renderer::flatten(base, d, std::nullopt, true);
        QVERIFY(full);
        const std::optional<QImage> expected = Renderer::thumbnail(*full, maxSide);
        const std::optional<QImage> thumb = Renderer::flattenThumbnail(base, d, maxSide, true);
        QVERIFY(expected && thumb);
        QCOMPARE(thumb->size(), expected->size());
        QCOMPARE(thumb->format(), QImage::Format_RGBA8888_Premultiplied);
        double total = 0;
        for (int y = 0; y < thumb->height(); ++y)
            for (int x = 0; x < thumb->width(); ++x) {
                const QColor a = thumb->pixelColor(x, y), b = expected->pixelColor(x, y);
                total += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                         std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
            }
        // Averages over the four channels of each pixel, on a scale of 0 to 255. Resampling may
        // change pixels along edges, but a misplaced border or mark would raise the mean.
        const double mean = total / (4.0 * thumb->width() * thumb->height());
        QVERIFY2(mean < 4, qPrintable(QString::number(mean)));
    }

    void newContext() {
        // Sides of zero or less are raised to 1, so the caller still gets an image it can draw on.
        const std::optional<QImage> tiny = Renderer::makeContext(0, -4);
        QVERIFY(tiny);
        QCOMPARE(tiny->size(), QSize(1, 1));
        const std::optional<QImage> ctx = Renderer::makeContext(20, 10);
        QVERIFY(ctx);
        QCOMPARE(ctx->size(), QSize(20, 10));
        QCOMPARE(ctx->format(), QImage::Format_RGBA8888_Premultiplied);
        // A new QImage holds uninitialised memory; zero in the last pixel shows that the context
        // was cleared to transparent.
        QCOMPARE(ctx->pixel(19, 9), 0u);
    }

    // JPEG has no alpha: transparent parts are laid on white.
    void jpegData() {
        QImage img = filled(40, 30, Qt::transparent);
        // The temporary painter is destroyed at the end of the statement, so painting is over
        // before the image is encoded.
        QPainter(&img).fillRect(QRect(0, 0, 20, 30), QColor(10, 132, 255));
        const std::optional<QByteArray> data = Renderer::jpeg(img);
        QVERIFY(data);
        // These two bytes are the marker that opens a JPEG stream.
        QVERIFY(data->startsWith("\xFF\xD8"));
        const QImage back = QImage::fromData(*data, "JPEG");
        QCOMPARE(back.size(), img.size());
        // JPEG is lossy, hence the tolerances. Both probes keep well away from the seam at column
        // 20, where the colours bleed into each other.
        QVERIFY(near(back.pixel(35, 15), Qt::white, 6));
        QVERIFY(near(back.pixel(5, 15), QColor(10, 132, 255), 12));
        QVERIFY(!Renderer::jpeg(QImage()));
    }
};

// Supplies main() with the application object that drawing text needs. The include after it brings
// in the moc output, required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FlattenTest)
#include "FlattenTest.moc"
