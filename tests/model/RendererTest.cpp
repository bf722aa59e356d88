#include "model/Masker.h"
#include "model/Renderer.h"
#include "model/Stamps.h"

#include "support/Pictures.h"

#include <QPainter>
#include <QTest>
#include <QtConcurrent>

#include <cmath>
#include <limits>

using namespace pictova;
using namespace pictova::test;
using Kind = Annotation::Kind;

Q_DECLARE_METATYPE(pictova::Annotation::Kind)
Q_DECLARE_METATYPE(pictova::RGBA)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const RGBA kRed = RGBA::bytes(255, 59, 48);
const RGBA kBlue = RGBA::bytes(10, 132, 255);

Annotation mark(Kind kind, QPointF start, QPointF end = QPointF(), RGBA color = kRed, double width = 4) {
    Annotation a;
    a.kind = kind;
    a.start = start;
    a.end = end;
    a.color = color;
    a.lineWidth = width;
    return a;
}

QImage render(const Annotation& a, const QImage& base, const std::optional<QImage>& pix = std::nullopt,
              const QList<QRectF>& blurs = {}) {
    QImage canvas = base.copy();
    QPainter p(&canvas);
    Renderer::draw(a, base, pix, blurs, p);
    p.end();
    return canvas;
}

bool isRed(QRgb px) { return qRed(px) > 200 && qGreen(px) < 140 && qBlue(px) < 140; }
bool isWhite(QRgb px) { return qRed(px) > 245 && qGreen(px) > 245 && qBlue(px) > 245; }

int count(const QImage& img, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixel(x, y))) ++n;
    return n;
}

// White with a red square from (40, 40) to (80, 80).
QImage squareOnWhite() {
    QImage img = filled(200, 200, Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(40, 40, 40, 40), QColor(255, 0, 0));
    return img;
}

}  // namespace

class RendererTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The head is min(max(4 w, 18), 0.6 length) long: measured as where the
    // head's colour begins on a row beside the shaft.
    void arrowHead_data() {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("head");
        QTest::newRow("short") << 20.0 << 2.0 << 12.0;
        QTest::newRow("thin") << 100.0 << 2.0 << 18.0;
        QTest::newRow("thick") << 200.0 << 10.0 << 40.0;
        QTest::newRow("medium") << 300.0 << 6.0 << 24.0;
    }
    void arrowHead() {
        QFETCH(double, length);
        QFETCH(double, width);
        QFETCH(double, head);
        const QImage base = filled(400, 200, Qt::white);
        const QImage out = render(mark(Kind::arrow, {40, 100}, {40 + length, 100}, kRed, width), base);
        const int row = 100 + int(width / 2) + 2;
        int first = -1;
        for (int x = 0; x < 400 && first < 0; ++x)
            if (isRed(out.pixel(x, row))) first = x;
        QVERIFY(first >= 0);
        QVERIFY2(std::abs(first - (40 + length - head)) <= 1.5, qPrintable(QString::number(first)));
        QVERIFY(isRed(out.pixel(int(40 + length) - 2, 100)));          // up to the tip
        QVERIFY(!isRed(out.pixel(int(40 + length) + 2, 100)));
        QVERIFY(isRed(out.pixel(45, 100)));                             // the shaft
        QVERIFY(isWhite(out.pixel(45, int(100 + width / 2 + 3))));
    }

    void arrowTooShortDrawsNothing_data() {
        QTest::addColumn<QPointF>("end");
        QTest::newRow("same point") << QPointF(50, 50);
        QTest::newRow("one pixel") << QPointF(51, 50);
        QTest::newRow("diagonal") << QPointF(50.7, 50.7);
    }
    void arrowTooShortDrawsNothing() {
        QFETCH(QPointF, end);
        const QImage base = filled(100, 100, Qt::white);
        QCOMPARE(render(mark(Kind::arrow, {50, 50}, end, kRed, 20), base), base);
    }

    void lineAndPen() {
        const QImage base = filled(200, 200, Qt::white);
        const QImage line = render(mark(Kind::line, {20, 20}, {180, 180}, kRed, 6), base);
        QVERIFY(isRed(line.pixel(100, 100)));
        QVERIFY(isWhite(line.pixel(100, 60)));

        Annotation pen = mark(Kind::pen, {0, 0}, {199, 199}, kRed, 6);
        pen.points = {QPointF(20, 150)};
        QCOMPARE(render(pen, base), base);  // one point: nothing
        pen.points = {QPointF(20, 150), QPointF(100, 150), QPointF(100, 50)};
        const QImage stroke = render(pen, base);
        QVERIFY(isRed(stroke.pixel(60, 150)));
        QVERIFY(isRed(stroke.pixel(100, 100)));
        QVERIFY(isWhite(stroke.pixel(60, 100)));  // no closing edge, start and end not used
    }

    // Corners are min(radius, half the shorter side); no radius, or one not
    // above 0, gives square corners. Outlines leave the middle alone.
    void rectangles_data() {
        QTest::addColumn<std::optional<double>>("radius");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("roundCorner");
        QTest::newRow("radius 40, filled") << std::optional<double>(40) << true << true;
        QTest::newRow("radius 40, outline") << std::optional<double>(40) << false << true;
        QTest::newRow("no radius") << std::optional<double>() << true << false;
        QTest::newRow("radius 0") << std::optional<double>(0) << true << false;
        QTest::newRow("negative") << std::optional<double>(-5) << false << false;
    }
    void rectangles() {
        QFETCH(std::optional<double>, radius);
        QFETCH(bool, filled);
        QFETCH(bool, roundCorner);
        const QImage base = test::filled(200, 200, Qt::white);
        Annotation a = mark(Kind::rect, {80, 150}, {50, 50}, kRed, 4);  // a 30 x 100 box
        a.radius = radius;
        a.filled = filled;
        const QImage out = render(a, base);
        QCOMPARE(isRed(out.pixel(50, 50)), !roundCorner);
        QVERIFY(isRed(out.pixel(65, 50)));   // the top edge at the end of a 15-pixel corner
        QVERIFY(isRed(out.pixel(50, 65)));
        if (roundCorner) QVERIFY(!isRed(out.pixel(52, 52)));
        QCOMPARE(isRed(out.pixel(65, 100)), filled);
    }

    void ellipses() {
        const QImage base = filled(200, 200, Qt::white);
        Annotation a = mark(Kind::ellipse, {50, 50}, {150, 110}, kRed, 4);
        const QImage outline = render(a, base);
        QVERIFY(isRed(outline.pixel(100, 50)));
        QVERIFY(isRed(outline.pixel(50, 80)));
        QVERIFY(isWhite(outline.pixel(100, 80)));
        QVERIFY(isWhite(outline.pixel(53, 53)));
        a.filled = true;
        const QImage solid = render(a, base);
        QVERIFY(isRed(solid.pixel(100, 80)));
        QVERIFY(isWhite(solid.pixel(53, 53)));
    }

    // The marker multiplies: white turns the marker's tint, black text stays black.
    void highlightMultiplies() {
        QImage base = filled(200, 100, Qt::white);
        QPainter(&base).fillRect(QRect(100, 0, 100, 100), Qt::black);
        const QImage out = render(mark(Kind::highlight, {10, 10}, {190, 90}, RGBA::bytes(255, 204, 0)), base);
        QVERIFY(near(out.pixel(50, 50), QColor(255, 232, 140), 3));
        QVERIFY(near(out.pixel(150, 50), Qt::black, 1));
        QVERIFY(near(out.pixel(5, 5), Qt::white, 0));
    }

    // A text box is the measured text, plus 0.45 x font size on every side for
    // a callout; empty text measures as one space and draws nothing.
    void textBounds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("word") << QStringLiteral("Export") << 32.0;
        QTest::newRow("two lines") << QStringLiteral("Click here\nthen there") << 18.0;
        QTest::newRow("empty") << QString() << 24.0;
    }
    void textBounds() {
        QFETCH(QString, text);
        QFETCH(double, fontSize);
        Annotation a = mark(Kind::text, {12.5, 30});
        a.text = text;
        a.fontSize = fontSize;
        const QRectF plain = Renderer::textBounds(a);
        QCOMPARE(plain.topLeft(), QPointF(12.5, 30));
        QVERIFY(plain.width() > 0 && plain.height() >= fontSize);
        QCOMPARE(plain.width(), std::ceil(plain.width()));
        a.filled = true;
        const QRectF callout = Renderer::textBounds(a);
        QVERIFY(std::abs(callout.width() - plain.width() - 0.9 * fontSize) < 1e-9);
        QVERIFY(std::abs(callout.height() - plain.height() - 0.9 * fontSize) < 1e-9);

        Annotation one = a;
        one.text = text.section(QLatin1Char('\n'), 0, 0);
        if (text.contains(QLatin1Char('\n'))) {
            QVERIFY(plain.height() > 1.7 * (Renderer::textBounds(one).height() - 0.9 * fontSize));
            QVERIFY(plain.width() >= Renderer::textBounds(one).width() - 0.9 * fontSize);
        }
        if (text.isEmpty()) {
            one.text = QStringLiteral(" ");
            QCOMPARE(Renderer::textBounds(one), callout);
            const QImage base = filled(200, 100, Qt::white);
            QCOMPARE(render(a, base), base);
        }
    }

    // Text grows with its size in every fraction of a pixel, as a retyped line
    // whose size comes from a measured height needs: ink and bounds scale alike.
    void fractionalFontSizes() {
        const QImage base = filled(700, 80, Qt::white);
        auto inkRight = [&](double size) {
            Annotation a = mark(Kind::text, {10, 10}, {}, RGBA::bytes(0, 0, 0));
            a.text = QStringLiteral("The quick brown fox jumps over the lazy dog");
            a.fontSize = size;
            const QImage drawn = render(a, base);
            int right = -1;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (qRed(drawn.pixel(x, y)) < 128) right = std::max(right, x);
            return std::pair<double, double>(right - 10, Renderer::textBounds(a).width());
        };
        const auto [ink13, box13] = inkRight(13.0);
        double lastInk = ink13, lastBox = box13;
        for (double size : {13.2, 13.4, 13.5, 14.0}) {
            const auto [ink, box] = inkRight(size);
            QVERIFY2(ink > lastInk && box >= lastBox, qPrintable(QString::number(size)));
            QVERIFY2(std::abs(ink / size - ink13 / 13.0) < 0.01 * ink13 / 13.0, qPrintable(QString::number(size)));
            QVERIFY2(std::abs(box / size - box13 / 13.0) < 0.015 * box13 / 13.0, qPrintable(QString::number(size)));
            lastInk = ink;
            lastBox = box;
        }
    }

    // Plain text is drawn in the mark's colour inside its box; a callout fills
    // its box with the colour and writes in black or white, whichever shows.
    void textAndCallouts() {
        const QImage base = filled(400, 200, Qt::white);
        Annotation a = mark(Kind::text, {20, 20}, {}, kRed);
        a.text = QStringLiteral("Hidden");
        a.fontSize = 40;
        const QImage plain = render(a, base);
        const QRect box = Renderer::textBounds(a).toAlignedRect();
        QVERIFY(count(plain, box, isRed) > 100);
        QCOMPARE(count(plain, QRect(0, 0, 400, 200), isRed), count(plain, box, isRed));

        a.filled = true;
        a.color = RGBA::bytes(255, 204, 0);
        const QImage light = render(a, base);
        const QRect bubble = Renderer::textBounds(a).toAlignedRect();
        QVERIFY(near(light.pixel(bubble.left() + 8, bubble.center().y()), QColor(255, 204, 0), 2));
        auto dark = [](QRgb px) { return qRed(px) < 40 && qGreen(px) < 40 && qBlue(px) < 40; };
        QVERIFY(count(light, bubble, dark) > 100);

        a.color = RGBA::bytes(30, 42, 68);
        const QImage navy = render(a, base);
        QVERIFY(count(navy, bubble.adjusted(12, 12, -12, -12), isWhite) > 100);
    }

    // Badge radius max(0.75 x font size, 14), measured where the white ring ends.
    void stepBadge_data() {
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("radius");
        QTest::newRow("small") << 12.0 << 14.0;
        QTest::newRow("20") << 20.0 << 15.0;
        QTest::newRow("40") << 40.0 << 30.0;
    }
    void stepBadge() {
        QFETCH(double, fontSize);
        QFETCH(double, radius);
        const QImage base = filled(200, 200, Qt::black);
        Annotation a = mark(Kind::step, {100, 100});
        a.fontSize = fontSize;
        a.number = 7;
        const QImage out = render(a, base);
        int edge = 100 + int(0.8 * radius);
        while (edge < 200 && qRed(out.pixel(edge, 100)) > 128) ++edge;
        QVERIFY2(std::abs(edge - (100 + radius)) <= 1, qPrintable(QString::number(edge)));
        QVERIFY(near(out.pixel(100, int(100 - 0.8 * radius)), QColor(255, 59, 48), 2));  // the disc
    }

    // Light badges get black digits, dark ones white digits; the shadow falls
    // towards the top.
    void stepNumberAndShadow_data() {
        QTest::addColumn<RGBA>("color");
        QTest::addColumn<bool>("blackDigits");
        QTest::newRow("yellow") << RGBA::bytes(255, 204, 0) << true;
        QTest::newRow("navy") << RGBA::bytes(30, 42, 68) << false;
    }
    void stepNumberAndShadow() {
        QFETCH(RGBA, color);
        QFETCH(bool, blackDigits);
        const QImage base = filled(200, 200, Qt::white);
        Annotation a = mark(Kind::step, {100, 100}, {}, color);
        a.fontSize = 40;  // radius 30
        a.number = 8;
        const QImage out = render(a, base);
        const QRect middle(85, 85, 30, 30);
        auto black = [](QRgb px) { return qRed(px) < 50 && qGreen(px) < 50 && qBlue(px) < 50; };
        QCOMPARE(count(out, middle, black) > 20, blackDigits);
        QCOMPARE(count(out, middle, isWhite) > 20, !blackDigits);
        const int above = qRed(out.pixel(100, 100 - 30 - 2)), below = qRed(out.pixel(100, 100 + 30 + 2));
        QVERIFY2(above < below && below <= 255, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));
        QVERIFY(above < 240);
    }

    // Cells of max(14, longer side / 90), counted from the bottom-left corner,
    // each showing the mean of its pixels.
    void pixelatedCells() {
        const QImage base = coded(140, 100);
        const std::optional<QImage> pix = Renderer::pixelated(base);
        QVERIFY(pix);
        QCOMPARE(pix->size(), base.size());
        // 100 = 7 x 14 + 2: the top two rows form a short band of their own.
        QCOMPARE(pix->pixel(0, 0), pix->pixel(13, 1));
        QVERIFY(pix->pixel(0, 1) != pix->pixel(0, 2));
        QCOMPARE(pix->pixel(0, 2), pix->pixel(13, 15));
        QVERIFY(pix->pixel(13, 2) != pix->pixel(14, 2));
        QCOMPARE(pix->pixel(0, 2), qRgb(7, 0, 9));  // mean of columns 0..13 and rows 2..15

        const std::optional<QImage> wide = Renderer::pixelated(coded(1800, 90));
        QVERIFY(wide);
        QCOMPARE(wide->pixel(0, 50), wide->pixel(19, 50));  // cells of 20
        QVERIFY(wide->pixel(19, 50) != wide->pixel(20, 50));
        QVERIFY(!Renderer::pixelated(QImage()));
    }

    // A blur mark shows the pixellated copy inside its box, and nothing without one.
    void blurShowsPixellatedCopy() {
        const QImage base = coded(200, 150);
        const Annotation a = mark(Kind::blur, {150.5, 20}, {30, 100});
        QCOMPARE(render(a, base), base);
        const QImage pix = *Renderer::pixelated(base);
        const QImage out = render(a, base, pix);
        for (QPoint p : {QPoint(31, 21), QPoint(100, 60), QPoint(149, 99)}) QCOMPARE(out.pixel(p), pix.pixel(p));
        for (QPoint p : {QPoint(28, 50), QPoint(152, 50), QPoint(100, 102), QPoint(100, 18)})
            QCOMPARE(out.pixel(p), base.pixel(p));
    }

    // Cells are laid on white, so the copy is opaque whatever the picture's
    // transparency: a blur over a picture whose background was removed hides
    // the sharp pixels under it instead of letting them through a faint cell.
    // 140 x 140 holds whole cells of 14 (black content over white: grey =
    // 255 - the cell's mean alpha).
    void blurHidesWhateverThePictureAlpha_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("grey");  // of every cell
        QImage lines = filled(140, 140, Qt::transparent);
        {
            QPainter p(&lines);  // columns 0-3 and 7-10 of each cell: 8 of 14
            for (int x = 0; x < 140; x += 7) p.fillRect(QRect(x, 0, 4, 140), Qt::black);
        }
        QTest::newRow("text-like strokes on nothing") << lines << 255 - (8 * 255 + 7) / 14;
        QTest::newRow("half-transparent wash") << filled(140, 140, QColor(0, 0, 0, 128)) << 255 - 128;
        QTest::newRow("nothing at all") << filled(140, 140, Qt::transparent) << 255;
        QTest::newRow("opaque black") << filled(140, 140, Qt::black) << 0;
    }
    void blurHidesWhateverThePictureAlpha() {
        QFETCH(QImage, picture);
        QFETCH(int, grey);
        const std::optional<QImage> pix = Renderer::pixelated(picture);
        QVERIFY(pix);
        for (QPoint at : {QPoint(0, 0), QPoint(2, 20), QPoint(139, 139), QPoint(70, 71)})
            QCOMPARE(pix->pixel(at), qRgb(grey, grey, grey));

        const QRectF box(14, 14, 84, 84);
        const QImage out = render(mark(Kind::blur, box.topLeft(), box.bottomRight()), picture, pix);
        for (int y = 14; y < 98; ++y)
            for (int x = 14; x < 98; ++x)
                if (out.pixel(x, y) != qRgb(grey, grey, grey))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) shows %3").arg(x).arg(y).arg(out.pixel(x, y), 8, 16)));
        QCOMPARE(out.pixel(2, 2), picture.pixel(2, 2));  // outside the box the picture stays as it was

        // The copy made only where blurs lie, as flattening makes it, is the same.
        QImage flat(picture.size(), QImage::Format_RGBA8888_Premultiplied);
        flat.fill(Qt::transparent);
        CaptureDoc doc;
        doc.width = picture.width();
        doc.height = picture.height();
        doc.annotations = {mark(Kind::blur, box.topLeft(), box.bottomRight())};
        const std::optional<QImage> flattened = Renderer::flatten(picture, doc, std::nullopt, true);
        QVERIFY(flattened);
        QCOMPARE(flattened->copy(box.toRect()), out.copy(box.toRect()));
    }

    void spotlightDims() {
        const QImage base = filled(200, 200, Qt::white);
        const Annotation a = mark(Kind::spotlight, {50, 50}, {150, 150});
        const QImage out = render(a, base);
        QVERIFY(near(out.pixel(20, 20), QColor(115, 115, 115), 2));
        QVERIFY(near(out.pixel(100, 100), Qt::white, 0));
        QVERIFY(!near(out.pixel(51, 51), Qt::white, 20));  // rounded corner of 12
        // A second spotlight dims the first one's clear box.
        QImage both = out.copy();
        QPainter p(&both);
        Renderer::draw(mark(Kind::spotlight, {160, 160}, {190, 190}), base, std::nullopt, {}, p);
        p.end();
        QVERIFY(near(both.pixel(100, 100), QColor(115, 115, 115), 2));
        QVERIFY(near(both.pixel(175, 175), QColor(115, 115, 115), 2));
    }

    // The lens doubles the picture about its centre and keeps blurred areas blurred.
    void magnifier() {
        QImage base = filled(200, 200, Qt::white);
        QPainter(&base).fillRect(QRect(100, 0, 2, 200), Qt::black);
        QCOMPARE(render(mark(Kind::magnify, {60, 60}, {64, 110}), base), base);

        const QImage out = render(mark(Kind::magnify, {60, 60}, {160, 160}, kBlue, 2), base);
        QVERIFY(near(out.pixel(91, 110), Qt::black, 40));  // column 100 lands at 90..93
        QVERIFY(near(out.pixel(101, 110), Qt::white, 10));
        QVERIFY(near(out.pixel(100, 30), Qt::black, 0));   // outside the lens
        QVERIFY(near(out.pixel(110, 60), QColor(10, 132, 255), 40));  // the ring, at least 3 wide

        // Two-pixel checks: sharp, they stay black and white; pixellated, grey.
        QImage checks(200, 200, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) checks.setPixel(x, y, (x / 2 + y / 2) % 2 ? 0xffffffff : 0xff000000);
        const QImage pix = *Renderer::pixelated(checks);
        const QList<QRectF> blurs{QRectF(60, 60, 50, 100)};
        const QImage lens = render(mark(Kind::magnify, {60, 60}, {160, 160}, kBlue, 3), checks, pix, blurs);
        QVERIFY(near(lens.pixel(85, 110), QColor(128, 128, 128), 20));
        // Row 111 of the lens shows source rows 110 and 111, one row of checks.
        int darkest = 255, lightest = 0;
        for (int x = 130; x < 140; ++x) {
            darkest = std::min(darkest, qRed(lens.pixel(x, 111)));
            lightest = std::max(lightest, qRed(lens.pixel(x, 111)));
        }
        QVERIFY(darkest < 30 && lightest > 225);
    }

    // A fill paints the region around its seed within the tolerance.
    void fillFloodsRegion() {
        const QImage base = squareOnWhite();
        Annotation a = mark(Kind::fill, {60, 60}, {}, kBlue, 10);
        const QImage inside = render(a, base);
        QVERIFY(near(inside.pixel(60, 60), QColor(10, 132, 255), 1));
        QVERIFY(near(inside.pixel(41, 79), QColor(10, 132, 255), 1));
        QVERIFY(near(inside.pixel(20, 20), Qt::white, 0));
        a.start = QPointF(10, 10);
        const QImage outside = render(a, base);
        QVERIFY(near(outside.pixel(20, 20), QColor(10, 132, 255), 1));
        QVERIFY(near(outside.pixel(60, 60), QColor(255, 0, 0), 0));
        a.start = QPointF(-5, 10);  // outside the picture: nothing
        QCOMPARE(render(a, base), base);
    }

    // Masks are cached by picture content, seed and tolerance: the same
    // picture, or a copy of its pixels, gets the stored mask; changed pixels
    // get a new one.
    void fillMaskCache() {
        QImage base = squareOnWhite();
        const auto first = Renderer::fillMask(base, {60.7, 60.2}, 0.1);
        QVERIFY(first);
        QCOMPARE(first->size(), base.size());
        QCOMPARE(qGray(first->pixel(60, 60)), 255);
        QCOMPARE(qGray(first->pixel(20, 20)), 0);
        QCOMPARE(Renderer::fillMask(base, {60.2, 60.9}, 0.1)->cacheKey(), first->cacheKey());
        QImage copy = base.copy();
        copy.detach();
        QCOMPARE(Renderer::fillMask(copy, {60, 60}, 0.1)->cacheKey(), first->cacheKey());
        QVERIFY(Renderer::fillMask(base, {60, 60}, 0.2)->cacheKey() != first->cacheKey());

        QPainter(&base).fillRect(QRect(40, 40, 40, 20), Qt::green);
        const auto changed = Renderer::fillMask(base, {60, 60}, 0.1);
        QVERIFY(changed);
        QCOMPARE(qGray(changed->pixel(60, 50)), 0);
        QCOMPARE(qGray(changed->pixel(60, 70)), 255);
    }

    // Blurred boxes change a fill only where its region meets them: a fill
    // clear of every box draws as without them; under a box the flood reads
    // the pixellated cells, a different mask for the same seed and tolerance.
    void fillBesideAndUnderBlurs() {
        const QImage base = squareOnWhite();
        const std::optional<QImage> pix = Renderer::pixelated(base);
        const Annotation a = mark(Kind::fill, {60, 60}, {}, kBlue, 10);
        const QImage plain = render(a, base);
        QVERIFY(near(plain.pixel(41, 79), QColor(10, 132, 255), 1));
        QCOMPARE(render(a, base, pix, {QRectF(120, 120, 60, 60)}), plain);

        // Cells of 14 counted from the bottom: only four lie wholly in the red square.
        const QImage under = render(a, base, pix, {QRectF(150, 150, 20, 20), QRectF(30, 30, 60, 60)});
        QVERIFY(near(under.pixel(60, 60), QColor(10, 132, 255), 1));
        QVERIFY(near(under.pixel(43, 47), QColor(10, 132, 255), 1));
        QVERIFY(near(under.pixel(41, 79), QColor(255, 0, 0), 0));
        QVERIFY(near(under.pixel(75, 60), QColor(255, 0, 0), 0));
    }

    // Only a filled, fully opaque rectangle or ellipse counts as solid; a fill
    // sees what such a mark covers in its colour and keeps clear of it, and a
    // fill whose region keeps clear of every solid mark is drawn as before.
    void fillAndSolidMarks_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<bool>("solid");
        const QRectF over(50, 50, 20, 20), away(120, 120, 60, 60);
        QTest::newRow("box over the region") << Kind::rect << over << true << 1.0 << true;
        QTest::newRow("ellipse over the region") << Kind::ellipse << over << true << 1.0 << true;
        QTest::newRow("box clear of the region") << Kind::rect << away << true << 1.0 << false;
        QTest::newRow("box touching the region") << Kind::rect << QRectF(80, 40, 20, 40) << true << 1.0 << false;
        QTest::newRow("outline") << Kind::rect << over << false << 1.0 << false;
        QTest::newRow("translucent") << Kind::rect << over << true << 0.9 << false;
        QTest::newRow("not a shape") << Kind::highlight << over << true << 1.0 << false;
    }
    void fillAndSolidMarks() {
        QFETCH(Kind, kind);
        QFETCH(QRectF, box);
        QFETCH(bool, filled);
        QFETCH(double, alpha);
        QFETCH(bool, solid);
        const QImage base = squareOnWhite();
        const Annotation a = mark(Kind::fill, {42, 42}, {}, kBlue, 10);
        Annotation cover = mark(kind, box.topLeft(), box.bottomRight(), RGBA(0, 0, 0, alpha));
        cover.filled = filled;
        const QImage plain = render(a, base);
        QImage out = base.copy();
        {
            QPainter p(&out);
            Renderer::draw(a, base, std::nullopt, {}, p, {cover});
        }
        QVERIFY(near(out.pixel(42, 42), QColor(10, 132, 255), 1));
        if (!solid) {
            QCOMPARE(out, plain);
            return;
        }
        // The fill goes round the mark's colour: the middle of the square
        // keeps its red, which the mark covers when drawn.
        QVERIFY(near(out.pixel(60, 60), QColor(255, 0, 0), 0));
        QVERIFY(near(out.pixel(78, 78), QColor(10, 132, 255), 1));
    }

    void fillMaskRejectsBadNumbers_data() {
        QTest::addColumn<QPointF>("seed");
        QTest::addColumn<double>("tolerance");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("seed not a number") << QPointF(nan, 5) << 0.1;
        QTest::newRow("infinite seed") << QPointF(5, inf) << 0.1;
        QTest::newRow("huge seed") << QPointF(1e30, 5) << 0.1;
        QTest::newRow("tolerance not a number") << QPointF(5, 5) << nan;
        QTest::newRow("huge tolerance") << QPointF(5, 5) << 1e300;
    }
    void fillMaskRejectsBadNumbers() {
        QFETCH(QPointF, seed);
        QFETCH(double, tolerance);
        QVERIFY(!Renderer::fillMask(squareOnWhite(), seed, tolerance));
    }

    // The cache may be used from many threads at once.
    void fillMaskConcurrent() {
        QList<int> sizes;
        for (int i = 0; i < 48; ++i) sizes.append(10 + i % 6);
        const QList<bool> ok = QtConcurrent::blockingMapped(sizes, [](int side) {
            QImage img = filled(100, 100, Qt::white);
            QPainter(&img).fillRect(QRect(0, 0, side, side), Qt::black);
            const auto mask = Renderer::fillMask(img, {1, 1}, 0.05);
            return mask && qGray(mask->pixel(side - 1, side - 1)) == 255 && qGray(mask->pixel(side, side - 1)) == 0;
        });
        QVERIFY(std::all_of(ok.begin(), ok.end(), [](bool b) { return b; }));
    }

    // The eraser makes pixels fully transparent; one point clears a dot.
    void eraser() {
        const QImage base = filled(100, 100, Qt::white);
        Annotation a = mark(Kind::erase, {}, {}, kRed, 10);
        QCOMPARE(render(a, base), base);
        a.points = {QPointF(50, 50)};
        const QImage dot = render(a, base);
        QCOMPARE(qAlpha(dot.pixel(50, 50)), 0);
        QCOMPARE(qAlpha(dot.pixel(47, 50)), 0);
        QCOMPARE(qAlpha(dot.pixel(50, 58)), 255);
        a.points = {QPointF(10, 20), QPointF(90, 20)};
        const QImage path = render(a, base);
        QCOMPARE(qAlpha(path.pixel(50, 20)), 0);
        QCOMPARE(qAlpha(path.pixel(50, 30)), 255);
    }

    // A patch covers its hole with the surrounding colour and puts the piece
    // down moved by its displacement.
    void patches() {
        const QImage base = coded(200, 150);
        Annotation a = mark(Kind::patch, {20.4, 30.6}, {60, 70});
        QCOMPARE(render(a, base), base);  // no displacement: back in place
        a.points = {QPointF(100, 10)};
        const QImage out = render(a, base);
        QCOMPARE(originAt(out, 120, 40), QPoint(20, 30));
        QCOMPARE(originAt(out, 159, 79), QPoint(59, 69));
        const QColor cover = Masker::surroundColor(base, QRectF(20, 30, 40, 41)).toQColor();
        QVERIFY(near(out.pixel(40, 50), cover, 1));
        QVERIFY(near(out.pixel(20, 30), cover, 1));
        QCOMPARE(out.pixel(19, 29), base.pixel(19, 29));

        Annotation outside = mark(Kind::patch, {300, 20}, {340, 60});
        outside.points = {QPointF(-200, 0)};
        QCOMPARE(render(outside, base), base);
    }

    // A stamp mark is the stamp of its reference fitted into its box in its colour.
    void stamps_data() {
        QTest::addColumn<QString>("reference");
        QTest::newRow("symbol") << QStringLiteral("sf:checkmark.circle.fill");
        QTest::newRow("cursor") << QStringLiteral("cursor:click");
        QTest::newRow("emoji") << QStringLiteral("emoji:⭐");
    }
    void stamps() {
        QFETCH(QString, reference);
        const QImage base = filled(200, 200, Qt::white);
        Annotation a = mark(Kind::stamp, {140, 150}, {40, 30}, kBlue);
        a.text = reference;
        const QImage out = render(a, base);
        QVERIFY(out != base);
        QImage expected = base.copy();
        QPainter p(&expected);
        Stamps::draw(p, reference, QRectF(40, 30, 100, 120), kBlue);
        p.end();
        QCOMPARE(out, expected);
    }

    // Whatever a mark sets up, the painter is handed back as it came.
    void painterStateKept_data() {
        QTest::addColumn<Kind>("kind");
        for (Kind k : Annotation::allKinds()) QTest::newRow(qPrintable(Annotation::kindName(k))) << k;
    }
    void painterStateKept() {
        QFETCH(Kind, kind);
        const QImage base = squareOnWhite();
        Annotation a = mark(kind, {50, 50}, {120, 110}, kBlue, 6);
        a.points = {QPointF(60, 60), QPointF(90, 95)};
        a.text = kind == Kind::stamp ? QStringLiteral("emoji:⭐") : QStringLiteral("Note");
        a.filled = true;
        a.number = 3;
        QImage canvas = base.copy();
        QPainter p(&canvas);
        p.translate(3, 4);
        const QPen pen(Qt::green, 3);
        p.setPen(pen);
        p.setBrush(Qt::yellow);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setClipRect(QRect(0, 0, 150, 150));
        const QRectF clip = p.clipBoundingRect();
        const QImage pix = *Renderer::pixelated(base);
        Renderer::draw(a, base, pix, {QRectF(50, 50, 20, 20)}, p);
        QCOMPARE(p.pen(), pen);
        QCOMPARE(p.brush(), QBrush(Qt::yellow));
        QCOMPARE(p.compositionMode(), QPainter::CompositionMode_Plus);
        QCOMPARE(p.transform(), QTransform::fromTranslate(3, 4));
        QCOMPARE(p.clipBoundingRect(), clip);
        QVERIFY(p.hasClipping());
        p.end();
        if (kind != Kind::patch) QVERIFY(canvas != base);  // every kind drew something here
    }
};

QTEST_MAIN(RendererTest)
#include "RendererTest.moc"
