// What the canvas shows, probed pixel by pixel at magnification 1 and 2, and
// the partial repaints of a drag, which must leave the same picture as a full
// repaint.

#include "support/CanvasRig.h"

#include "model/Renderer.h"
#include "model/support/Pictures.h"
#include "platform/Fonts.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

using namespace pictova;
using namespace pictova::testing;
using K = Annotation::Kind;

namespace {

const QColor kBlue(20, 60, 200);
const QColor kRed(255, 0, 0);

Annotation filledRect(QRectF r, QColor color = kRed) {
    Annotation a = mark(K::rect, r.topLeft(), r.bottomRight());
    a.filled = true;
    a.color = RGBA(color);
    return a;
}

QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Collects the regions the canvas repaints.
class PaintSpy : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

class CanvasPaintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void probes_data() {
        QTest::addColumn<double>("m");
        QTest::newRow("magnification 1") << 1.0;
        QTest::newRow("magnification 2") << 2.0;
    }

    void probes() {
        QFETCH(double, m);
        CanvasRig rig(solid(100, 80, kBlue), {filledRect(QRectF(20, 20, 20, 20))}, m);
        QCOMPARE(rig.canvas->size(), QSize(int(100 * m), int(80 * m)));
        const QImage image = shot(rig.canvas.get());
        QCOMPARE(image.size(), QSize(int(100 * m), int(80 * m)));
        auto at = [&](double x, double y) { return image.pixelColor(int(x * m), int(y * m)); };
        QCOMPARE(at(30, 30), kRed);
        QCOMPARE(at(21, 21), kRed);
        QCOMPARE(at(10, 10), kBlue);
        QCOMPARE(at(45, 30), kBlue);
        QCOMPARE(at(99, 79), kBlue);
    }

    // The canvas draws a fill over a blurred area as the export does: over
    // whole pixellated cells (14 pixels here), never around the hidden letters.
    void fillOverBlurShowsNoText() {
        QImage picture = test::pinPicture();
        const QColor fillColor(10, 132, 255);
        Annotation fill = mark(K::fill, QPointF(20.5, 20.5), QPointF());
        fill.color = RGBA(fillColor);
        fill.lineWidth = 10;
        const QRect box(14, 14, 252, 112);
        CanvasRig rig(picture, {mark(K::blur, box.topLeft(), QPointF(266, 126)), fill});
        const QImage image = shot(rig.canvas.get());
        QCOMPARE(image.size(), picture.size());

        int partial = 0, whole = 0;
        for (int cy = box.top(); cy < box.bottom(); cy += 14)
            for (int cx = box.left(); cx < box.right(); cx += 14) {
                int n = 0;
                for (int y = cy; y < cy + 14; ++y)
                    for (int x = cx; x < cx + 14; ++x) n += near(image.pixelColor(x, y), fillColor, 2);
                partial += n > 0 && n < 14 * 14;
                whole += n == 14 * 14;
            }
        QCOMPARE(partial, 0);
        QVERIFY(whole > 20 && whole < 18 * 8);
    }

    // A canvas inside a window, drawn into a picture at one and at two pixels
    // per point (as the documentation pictures do): a step badge's shadow lies
    // just below the badge, not moved by the canvas's place in the window.
    void shadowsStayUnderTheirMarks_data() {
        QTest::addColumn<double>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void shadowsStayUnderTheirMarks() {
        QFETCH(double, ratio);
        Annotation badge = mark(K::step, QPointF(60, 60), QPointF());
        badge.fontSize = 20;  // a disc of radius 15
        badge.color = RGBA(kRed);
        QWidget window;  // outlives the canvas, which the rig deletes
        window.resize(320, 260);
        CanvasRig rig(solid(200, 160, Qt::white), {badge});
        rig.canvas->setParent(&window);
        rig.canvas->move(70, 50);
        QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        window.render(&image);
        // In canvas points, from the window's corner.
        auto at = [&](double x, double y) { return image.pixelColor(int((70 + x) * ratio), int((50 + y) * ratio)); };
        // The shade in a box: the sum of how far its pixels are from white.
        auto shade = [&](QRectF box) {
            int sum = 0;
            for (double y = box.top(); y < box.bottom(); y += 1 / ratio)
                for (double x = box.left(); x < box.right(); x += 1 / ratio) sum += 255 - at(x, y).lightness();
            return sum;
        };
        QVERIFY(near(at(60, 60), kRed, 8));
        const QRectF below(48, 76, 24, 10);
        QVERIFY2(shade(below) > 30, qPrintable(QString::number(shade(below))));
        // Where the canvas's offset in the window would move it once more.
        QCOMPARE(shade(below.translated(70, 50)), 0);
    }

    // Shown at half size but drawn into a picture of two pixels per point, the
    // canvas keeps one picture pixel per picture-of-the-window pixel: stripes
    // one pixel wide stay sharp instead of blurring to grey.
    void drawsAtTheRatioOfItsTarget() {
        QImage stripes = solid(120, 80, Qt::white);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); x += 2) stripes.setPixelColor(x, y, Qt::black);
        CanvasRig rig(stripes, {}, 0.5);
        QImage image(rig.canvas->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::red);
        rig.canvas->render(&image);
        QCOMPARE(image.size(), stripes.size());
        for (int x = 40; x < 50; ++x) QCOMPARE(image.pixelColor(x, 40), x % 2 ? QColor(Qt::white) : QColor(Qt::black));
    }

    // A lens over a solid box (the black boxes of a redaction) magnifies the
    // box, not the text beneath it, on the canvas and in the export alike.
    void lensOverSolidBoxShowsNoText() {
        QImage picture = test::pinPicture();
        QRect ink;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).red() < 100) ink |= QRect(x, y, 1, 1);
        QVERIFY2(ink.width() > 150 && ink.height() > 20, "the fixture has no text");
        const QRectF box = QRectF(ink).adjusted(-4, -4, 4, 4);
        const Annotation redaction = filledRect(box, Qt::black);
        // The lens shows the half-size area around its centre, twice as large:
        // the middle of the box and the paper above and below it.
        const QPointF c = box.center();
        const QRectF lensBox(c.x() - 90, c.y() - box.height() - 16, 180, 2 * box.height() + 32);
        Annotation lens = mark(K::magnify, lensBox.topLeft(), lensBox.bottomRight());
        lens.lineWidth = 3;
        const QList<Annotation> marks = {redaction, lens};

        CanvasRig rig(picture, marks);
        const QImage onCanvas = shot(rig.canvas.get());
        QCOMPARE(onCanvas.size(), picture.size());
        CaptureDoc doc = docFor(picture, marks);
        const std::optional<QImage> flat = Renderer::flatten(picture, doc, std::nullopt, true);
        QVERIFY(flat);
        for (const QImage& out : {onCanvas, flat->convertToFormat(QImage::Format_RGB32)}) {
            int boxed = 0, paper = 0, wrong = 0;
            for (int y = int(lensBox.top()); y <= int(lensBox.bottom()); ++y)
                for (int x = int(lensBox.left()); x <= int(lensBox.right()); ++x) {
                    // Well inside the ring, and where the lens shows a point
                    // clear of the box's edge.
                    const QPointF q(x + 0.5, y + 0.5);
                    const double dx = (q.x() - c.x()) / (lensBox.width() / 2);
                    const double dy = (q.y() - c.y()) / (lensBox.height() / 2);
                    if (dx * dx + dy * dy > 0.8) continue;
                    const QPointF seen = c + (q - c) / 2;
                    if (box.adjusted(1, 1, -1, -1).contains(seen)) {
                        ++boxed;
                        wrong += !near(out.pixelColor(x, y), Qt::black, 2);
                    } else if (!box.adjusted(-1, -1, 1, 1).contains(seen)) {
                        ++paper;
                        wrong += !near(out.pixelColor(x, y), Qt::white, 24);  // the ring's soft shadow
                    }
                }
            QVERIFY(boxed > 2000 && paper > 200);
            QCOMPARE(wrong, 0);
        }
    }

    // A cropped canvas shows the crop's pixels from its top-left corner.
    void cropOrigin() {
        QImage picture = solid(100, 80, kBlue);
        for (int y = 50; y < 60; ++y)
            for (int x = 60; x < 70; ++x) picture.setPixelColor(x, y, Qt::green);
        CaptureDoc doc = docFor(picture);
        doc.crop = QRectF(50, 40, 40, 30);
        CanvasRig rig;
        rig.open(doc, picture, 2);
        QCOMPARE(rig.canvas->size(), QSize(80, 60));
        const QImage image = shot(rig.canvas.get());
        QCOMPARE(image.pixelColor(25, 25), QColor(Qt::green));  // picture (62.5, 52.5)
        QCOMPARE(image.pixelColor(5, 5), kBlue);
    }

    // The checker squares stay 16 points wide at every magnification.
    void checkerboard_data() { probes_data(); }
    void checkerboard() {
        QFETCH(double, m);
        CanvasRig rig(solid(100, 80, Qt::transparent), {}, m);
        const QImage image = shot(rig.canvas.get());
        const QColor light = QColor::fromRgbF(0.92f, 0.92f, 0.92f), dark = QColor::fromRgbF(0.84f, 0.84f, 0.84f);
        QVERIFY(near(image.pixelColor(20, 4), light));
        QVERIFY(near(image.pixelColor(4, 4), dark));
        QVERIFY(near(image.pixelColor(4, 20), light));
        QVERIFY(near(image.pixelColor(20, 20), dark));
    }

    // On a picture whose background was removed a blur still hides what it
    // covers: inside its box the canvas shows whole opaque cells (14 pixels
    // here), neither the strokes beneath nor the checks through them.
    void blurOverTransparencyHidesStrokes_data() { probes_data(); }
    void blurOverTransparencyHidesStrokes() {
        QFETCH(double, m);
        QImage picture = solid(140, 140, Qt::transparent);
        {
            QPainter p(&picture);  // columns 0-3 and 7-10 of every cell
            for (int x = 0; x < 140; x += 7) p.fillRect(QRect(x, 0, 4, 140), Qt::black);
        }
        CanvasRig rig(picture, {mark(K::blur, QPointF(14, 14), QPointF(98, 98))}, m);
        const QImage image = shot(rig.canvas.get());
        // Black over 8 of 14 columns, laid on white.
        const QColor cell(109, 109, 109);
        for (int y = 14; y < 98; ++y)
            for (int x = 14; x < 98; ++x) {
                const int inCellX = x % 14, inCellY = y % 14;
                if (m > 1 && (inCellX == 0 || inCellX == 13 || inCellY == 0 || inCellY == 13)) continue;
                const QColor seen = image.pixelColor(int(x * m), int(y * m));
                if (!near(seen, cell, 2))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) shows %3").arg(x).arg(y).arg(seen.name())));
            }
        QVERIFY(near(image.pixelColor(int(2 * m), int(120 * m)), Qt::black));  // outside, the strokes show
    }

    // An eraser stroke clears to the backdrop; marks after it still show.
    void eraserShowsTheBackdrop() {
        Annotation erase = mark(K::erase, QPointF(10, 40), QPointF(90, 40));
        erase.points = {QPointF(10, 40), QPointF(90, 40)};
        erase.lineWidth = 20;
        CanvasRig rig(solid(100, 80, kBlue), {erase, filledRect(QRectF(45, 35, 10, 10))});
        const QImage image = shot(rig.canvas.get());
        QCOMPARE(image.pixelColor(20, 40).blue(), image.pixelColor(20, 40).red());  // grey, not blue
        QCOMPARE(image.pixelColor(50, 40), kRed);
        QCOMPARE(image.pixelColor(20, 10), kBlue);
    }

    void selectionAndHandles() {
        Annotation arrow = mark(K::line, QPointF(20, 60), QPointF(80, 60));
        arrow.lineWidth = 2;
        arrow.color = RGBA(kRed);
        CanvasRig rig(solid(100, 80, kBlue), {arrow, filledRect(QRectF(5, 5, 10, 10))}, 2);
        rig.model->select(arrow.id);
        QImage image = shot(rig.canvas.get());
        QVERIFY(near(image.pixelColor(160 - 3, 120 + 3), Qt::white));  // inside the end handle
        rig.model->selectAll();
        image = shot(rig.canvas.get());
        QVERIFY(!near(image.pixelColor(160 - 3, 120 + 3), Qt::white));  // no handles for two
    }

    void markBeingEditedIsLeftOut() {
        Annotation text = mark(K::text, QPointF(10, 10));
        text.text = QStringLiteral("WWWW");
        text.fontSize = 30;
        text.color = RGBA(kRed);
        CanvasRig rig(solid(200, 80, kBlue), {text});
        auto redPixels = [&] {
            rig.canvas->textField() ? rig.canvas->textField()->hide() : void();
            const QImage image = shot(rig.canvas.get());
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (near(image.pixelColor(x, y), kRed, 40)) ++n;
            return n;
        };
        QVERIFY(redPixels() > 50);
        rig.canvas->beginEditing(text.id);
        QCOMPARE(redPixels(), 0);
    }

    void cropShade() {
        CanvasRig rig(solid(100, 80, QColor(200, 200, 200)));
        rig.model->setTool(Tool::crop);
        rig.press(QPointF(20, 20));
        rig.move(QPointF(60, 60));
        const QImage image = shot(rig.canvas.get());
        QVERIFY(near(image.pixelColor(40, 40), QColor(200, 200, 200)));
        QVERIFY(near(image.pixelColor(5, 5), QColor(100, 100, 100)));
        QVERIFY(near(image.pixelColor(90, 70), QColor(100, 100, 100)));
    }

    // While a mark is dragged only what it covered and covers is repainted;
    // the screen then matches a full repaint, with no trace of the old place.
    void partialRepaintsMatchAFullOne_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<double>("m");
        QTest::addColumn<bool>("underneath");  // the moved mark lies below the others
        QTest::newRow("move at 1") << int(Tool::select) << 1.0 << false;
        QTest::newRow("move at 2") << int(Tool::select) << 2.0 << false;
        QTest::newRow("move at 0.5") << int(Tool::select) << 0.5 << false;
        QTest::newRow("move under other marks") << int(Tool::select) << 1.0 << true;
        QTest::newRow("draw an arrow at 1") << int(Tool::arrow) << 1.0 << false;
    }

    void partialRepaintsMatchAFullOne() {
        QFETCH(int, tool);
        QFETCH(double, m);
        QFETCH(bool, underneath);
        QList<Annotation> marks;
        for (int i = 0; i < 6; ++i) marks.append(filledRect(QRectF(20 + 60 * i, 200, 30, 30), QColor(0, 150, 0)));
        marks.append(filledRect(QRectF(150, 100, 60, 60), QColor(250, 200, 0)));  // on the path
        Annotation moving = mark(K::arrow, QPointF(50, 50), QPointF(150, 120));
        moving.lineWidth = 8;
        if (underneath) marks.prepend(moving);
        else marks.append(moving);
        CanvasRig rig(solid(400, 300, kBlue), marks, m);
        rig.model->setTool(Tool(tool));
        rig.model->select(moving.id);
        rig.canvas->resize(rig.canvas->size());
        QApplication::processEvents();

        const QPointF from = Tool(tool) == Tool::select ? QPointF(100, 85) : QPointF(60, 40);
        rig.press(from);
        QApplication::processEvents();
        QImage screen = shot(rig.canvas.get());
        PaintSpy spy;
        rig.canvas->installEventFilter(&spy);
        for (int i = 1; i <= 3; ++i) {
            rig.move(from + QPointF(70 * i, 40 * i));
            QApplication::processEvents();
        }
        rig.canvas->removeEventFilter(&spy);
        const QRegion painted = spy.painted;
        QVERIFY(!painted.isEmpty());
        QVERIFY(painted.boundingRect() != rig.canvas->rect());
        {
            QPainter p(&screen);
            for (const QRect& r : painted) {
                const QImage part = rig.canvas->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
                p.drawImage(r.topLeft(), part);
            }
        }
        const QImage full = shot(rig.canvas.get());
        QRect diff;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (full.pixel(x, y) != screen.pixel(x, y)) diff |= QRect(x, y, 1, 1);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("differs in %1,%2 %3x%4").arg(diff.x()).arg(diff.y()).arg(diff.width()).arg(diff.height())));
        rig.release(from + QPointF(210, 120));
    }
};

QTEST_MAIN(CanvasPaintTest)
#include "CanvasPaintTest.moc"
