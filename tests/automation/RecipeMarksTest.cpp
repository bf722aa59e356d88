/*
 * Makes annotations from recipe marks and checks their place, size, colour and text against
 * numbers worked out by hand. It also checks the browser bar drawn above a page, the comparison of
 * two encoded pictures and the time limit put on page operations. One editor model is built before
 * the first test and supplies the style for the marks; the tests pass it on with a scale of 2 and
 * the visible region. That region is a shared field, so a test that changes it has to put it back.
 * Step numbers run through a counter that the caller owns and hands to each call.
 */
#include "automation/PageDriver.h"
#include "automation/RecipeRenderer.h"
#include "automation/RecipeRunner.h"
#include "editing/EditorModel.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "model/Renderer.h"
#include "platform/Fonts.h"
#include "platform/Files.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

namespace {

QColor at(const QImage& picture, int x, int y) { return picture.pixelColor(x, y); }

// The tolerance is absolute and applies to each axis alone, so tails at fractional places such as
// 1031.6 compare well without an exact match.
bool close(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; }

// The other fields keep their defaults, so a test sets just what it is about: a number, a label or
// a colour.
Recipe::Mark mark(const QString& type) {
    Recipe::Mark m;
    m.type = type;
    return m;
}

}  // namespace

class RecipeMarksTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the model goes before the library and settings it
    // was built from, and the temporary folder that holds their files goes last.
    std::unique_ptr<Library> library;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<EditorModel> model;
    QRectF bounds;  // the visible region of the picture the marks are made for

private Q_SLOTS:
    void initTestCase() {
        // Label places are checked against Renderer::textBounds, which measures text, so the fonts
        // are registered before anything is measured.
        Fonts::registerAll();
        library = std::make_unique<Library>(dir.filePath("library"));
        settings = std::make_unique<Settings>(dir.filePath("settings.conf"));
        QImage page(2880, 1800, QImage::Format_RGBA8888_Premultiplied);
        page.fill(Qt::white);
        CaptureDoc doc;
        doc.width = 2880;
        doc.height = 1800;
        model = std::make_unique<EditorModel>(doc, page, *library, *settings);
        // Later checks count on these values: arrows are expected with line width 6 and their
        // labels with font size 30.
        model->setStyle([](Style& s) {
            s.color = RecipeRenderer::defaultColor;
            s.lineWidth = 6;
            s.fontSize = 30;
        });
        bounds = QRectF(0, 0, 2880, 1800);
    }

    void hexColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "#E5484D" << true;
        QTest::newRow("bare lower") << "e5484d" << true;
        QTest::newRow("spaces") << " #e5484d " << true;
        // Hashes are dropped from both ends, however many there are, before the digits are
        // counted.
        QTest::newRow("hashes at both ends") << "##e5484d#" << true;
        QTest::newRow("three digits") << "#fff" << false;
        QTest::newRow("bad digit") << "#12345g" << false;
        QTest::newRow("seven") << "#e5484d0" << false;
        // Blanks are trimmed at the ends but not closed up inside; taking this one out would leave
        // six good digits.
        QTest::newRow("inner space") << "#e548 4d" << false;
        // Six characters long, so a check of the length alone would let it through.
        QTest::newRow("minus") << "-e5484" << false;
    }
    void hexColours() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<RGBA> c = RecipeRenderer::hex(text);
        QCOMPARE(c.has_value(), valid);
        // The valid rows all spell the same colour, E5484D, so one comparison serves them all.
        if (valid) QCOMPARE(*c, RecipeRenderer::defaultColor);
        // A leading plus counts as one of the six characters: the rest reads as the number 1,
        // which lands in the blue byte.
        QCOMPARE(RecipeRenderer::hex("+00001"), std::optional<RGBA>(RGBA::bytes(0, 0, 1)));
    }

    // Sides chosen by the free room, with px 2 (reach 152, margin 80).
    void arrowSides_data() {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QPointF>("tip");
        QTest::addColumn<QPointF>("tail");
        // The tip stands 12 below the target (480 + 12 = 492) and the tail 140 further (632),
        // together the reach of 152. The tail is also moved 68.4 sideways from the centre, which
        // is 0.45 of the reach.
        QTest::newRow("room below") << QRectF(1000, 400, 200, 80) << QPointF(1100, 492) << QPointF(1031.6, 632);
        // The target ends at 1730, which leaves 70 below it, less than the reach. The arrow is
        // mirrored to the top: 1650 - 12 = 1638, then 1638 - 140 = 1498.
        QTest::newRow("near bottom") << QRectF(1000, 1650, 200, 80) << QPointF(1100, 1638) << QPointF(1031.6, 1498);
        // There is just 100 above and 100 below, so the arrow goes to the side, at mid-height.
        // Here the tail is moved 60.8 across the arrow's direction, 0.4 of the reach.
        QTest::newRow("tall, room left") << QRectF(400, 100, 200, 1600) << QPointF(388, 900) << QPointF(248, 960.8);
        // The 100 on the left is less than 152 too, so the right side is taken: 300 + 12 = 312,
        // then 312 + 140 = 452.
        QTest::newRow("tall, no room left") << QRectF(100, 100, 200, 1600) << QPointF(312, 900) << QPointF(452, 960.8);
    }
    void arrowSides() {
        QFETCH(QRectF, target);
        QFETCH(QPointF, tip);
        QFETCH(QPointF, tail);
        const QList<Annotation> made = RecipeRenderer::arrow(target, std::nullopt, std::nullopt, *model, 2, bounds);
        // QCOMPARE leaves the test when it fails, so made[0] below is never read from an empty
        // list.
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0].kind, Annotation::Kind::arrow);
        QVERIFY2(close(made[0].end, tip), qPrintable(QString("%1,%2").arg(made[0].end.x()).arg(made[0].end.y())));
        QVERIFY2(close(made[0].start, tail), qPrintable(QString("%1,%2").arg(made[0].start.x()).arg(made[0].start.y())));
        QCOMPARE(made[0].lineWidth, 6.0);
    }

    void arrowFromAndLabel() {
        const QRectF target(1000, 400, 200, 80);
        // Unknown side names fall back to below.
        for (const char* side : {"top", "Above"})
            QVERIFY(close(RecipeRenderer::arrow(target, QString(side), std::nullopt, *model, 2, bounds)[0].end, QPointF(1100, 492)));
        // An empty label counts as no label: the arrow comes back alone, without an empty text
        // beside it.
        QCOMPARE(RecipeRenderer::arrow(target, QStringLiteral("above"), QString(), *model, 2, bounds).size(), 1);
        // With the side given, the room is not what decides. The tip is at 1000 - 12 = 988 and the
        // tail at (848, 440 + 60.8), which the label is then placed against. The arrow comes first
        // in the list and its label second.
        const QList<Annotation> labelled = RecipeRenderer::arrow(target, QStringLiteral("left"), QStringLiteral("Go"), *model, 2, bounds);
        QCOMPARE(labelled.size(), 2);
        const Annotation& text = labelled[1];
        QCOMPARE(text.kind, Annotation::Kind::text);
        QVERIFY(text.filled);
        QCOMPARE(text.fontSize, 30.0);
        // The width of the text depends on the font, so the check goes by the measured box and not
        // by a fixed start point.
        const QRectF box = Renderer::textBounds(text);
        // Left of the tail (848, 500.8), centred on it vertically.
        QVERIFY(std::abs(box.right() - (848 - 8)) < 1e-6);
        QVERIFY(std::abs(box.center().y() - 500.8) < 1e-6);
        // Kept 8 px inside the visible region.
        bounds = QRectF(900, 300, 400, 300);
        // Left to itself the label would end at 840, outside a region that starts at 900. It is
        // pushed in to 900 + 8 * 2 = 916.
        const Annotation kept = RecipeRenderer::arrow(target, QStringLiteral("left"), QStringLiteral("Go"), *model, 2, bounds)[1];
        QCOMPARE(kept.start.x(), 916.0);
        // The tests that follow use the same field and expect the whole page.
        bounds = QRectF(0, 0, 2880, 1800);
    }

    // A mark without a number takes the counter's value, and one with a number sets the count
    // anew; either way the counter ends one past the number used. From 1: the first mark gets 1,
    // the second brings its own 5, the third gets 6, and 7 is left for the next.
    void stepsCountOn() {
        int step = 1;
        Recipe::Mark s = mark("step");
        Recipe::Mark five = s;
        five.number = 5;
        QList<int> numbers;
        for (const Recipe::Mark& m : {s, five, s}) numbers << RecipeRenderer::annotations(m, QRectF(400, 100, 50, 40), *model, 2, step, bounds)[0].number;
        QCOMPARE(numbers, (QList<int>{1, 5, 6}));
        QCOMPARE(step, 7);
        // r = 26: left of the target when it fits, else right of it.
        const Annotation left = RecipeRenderer::annotations(s, QRectF(400, 100, 50, 40), *model, 2, step, bounds)[0];
        // The centre lies the radius and a gap of 12 away from the target: 400 - 26 - 12 = 362, at
        // the target's mid-height.
        QVERIFY(close(left.start, QPointF(362, 120)));
        // Steps have a colour of their own here and don't take the one set in the model's style.
        QCOMPARE(left.color, RGBA::bytes(255, 194, 75));
        // The size of the circle is carried by the font size, with the radius as 0.75 of it, so
        // the style's 30 is not used.
        QCOMPARE(left.fontSize, 26 / 0.75);
        // On the left the centre would be at 10 - 38 = -28, outside the picture, so it goes to 60
        // + 38 = 98.
        const Annotation right = RecipeRenderer::annotations(s, QRectF(10, 100, 50, 40), *model, 2, step, bounds)[0];
        QVERIFY(close(right.start, QPointF(98, 120)));
    }

    void calloutsAndLabels() {
        int step = 1;
        // A label mark without text still gives an annotation, with empty text. It starts 24 to
        // the right of the target's edge at 150.
        const Annotation label = RecipeRenderer::annotations(mark("label"), QRectF(100, 100, 50, 40), *model, 2, step, bounds)[0];
        QCOMPARE(label.kind, Annotation::Kind::text);
        QVERIFY(!label.filled);
        QVERIFY(label.text.isEmpty());
        QVERIFY(close(label.start, QPointF(174, 120 - 27)));
        Recipe::Mark callout = mark("callout");
        callout.label = QStringLiteral("A callout that is rather long for the room");
        // No room on the right: it moves left of the target, then is held inside.
        const Annotation moved = RecipeRenderer::annotations(callout, QRectF(2700, 100, 100, 40), *model, 2, step, bounds)[0];
        QVERIFY(moved.filled);
        QCOMPARE(moved.start.x(), 2700 - Renderer::textBounds(moved).width() - 24);
        // The target runs from 60 to 2860, so neither side has room for the text. The left place
        // would be negative and is raised to 8 * 2 = 16.
        const Annotation held = RecipeRenderer::annotations(callout, QRectF(60, 100, 2800, 40), *model, 2, step, bounds)[0];
        QCOMPARE(held.start.x(), 16.0);
    }

    void boxKindsAndOthers() {
        int step = 1;
        const QRectF r(100, 200, 300, 40);
        const Annotation box = RecipeRenderer::annotations(mark("box"), r, *model, 2, step, bounds)[0];
        QCOMPARE(box.kind, Annotation::Kind::rect);
        // The box is grown by 8 at the left and right and by 6 at the top and bottom; the circle
        // below by 24 and 18, which takes its curve further from the target's corners.
        QCOMPARE(box.box(), QRectF(92, 194, 316, 52));
        const Annotation circle = RecipeRenderer::annotations(mark("circle"), r, *model, 2, step, bounds)[0];
        QCOMPARE(circle.kind, Annotation::Kind::ellipse);
        QCOMPARE(circle.box(), QRectF(76, 182, 348, 76));
        QCOMPARE(RecipeRenderer::annotations(mark("highlight"), r, *model, 2, step, bounds)[0].box(), QRectF(97, 197, 306, 46));
        QCOMPARE(RecipeRenderer::annotations(mark("blur"), r, *model, 2, step, bounds)[0].kind, Annotation::Kind::blur);
        const Annotation spot = RecipeRenderer::annotations(mark("spotlight"), r, *model, 2, step, bounds)[0];
        QCOMPARE(spot.box(), QRectF(80, 180, 340, 80));
        const Annotation lens = RecipeRenderer::annotations(mark("magnify"), r, *model, 2, step, bounds)[0];
        // The lens is a square of 350 around the target's centre (250, 220), whatever the target's
        // shape, and its line is 8 wide in place of the style's 6.
        QCOMPARE(lens.box(), QRectF(250 - 175, 220 - 175, 350, 350));
        QCOMPARE(lens.lineWidth, 8.0);
        Recipe::Mark stamp = mark("stamp");
        Annotation s = RecipeRenderer::annotations(stamp, r, *model, 2, step, bounds)[0];
        QCOMPARE(s.color, RGBA::bytes(22, 163, 74));
        QCOMPARE(s.text, QStringLiteral("sf:checkmark.circle.fill"));
        // The stamp sits on the target's top right corner, (400, 200), which falls 0.4 across and
        // 0.6 down its side of 68: 27.2 and 40.8.
        QCOMPARE(s.box(), QRectF(400 - 27.2, 200 - 40.8, 68, 68));
        stamp.color = QStringLiteral("#2563eb");
        QCOMPARE(RecipeRenderer::annotations(stamp, r, *model, 2, step, bounds)[0].color, RGBA::bytes(37, 99, 235));
        // Type names are case-sensitive, and an unknown one gives an empty list, so callers can't
        // take the first element unasked.
        QVERIFY(RecipeRenderer::annotations(mark("Box"), r, *model, 2, step, bounds).isEmpty());
        // None of these kinds uses up a step number, though each call is handed the counter.
        QCOMPARE(step, 1);
    }

    void browserFrame() {
        QImage page(2880, 1800, QImage::Format_RGBA8888_Premultiplied);
        page.fill(QColor(10, 20, 30));
        const QImage framed = RecipeRenderer::browserFrame(page, "app.orbitask.example/#/settings", 2);
        // The bar adds 88 rows on top, 44 at scale 2; the page keeps its own size below it.
        QCOMPARE(framed.size(), QSize(2880, 1888));
        QCOMPARE(at(framed, 5, 5), QColor(236, 238, 241));
        // The last two rows of the bar form a darker line, one unit thick at scale 2.
        QCOMPARE(at(framed, 5, 86), QColor(213, 217, 223));
        QCOMPARE(at(framed, 5, 87), QColor(213, 217, 223));
        QCOMPARE(at(framed, 44, 44), QColor(255, 95, 87));    // centre of the first dot
        QCOMPARE(at(framed, 84, 44), QColor(254, 188, 46));
        QCOMPARE(at(framed, 124, 44), QColor(40, 200, 64));
        QCOMPARE(at(framed, 884, 44), QColor(Qt::white));     // inside the field's left end
        QCOMPARE(at(framed, 876, 44), QColor(236, 238, 241)); // just outside it
        QCOMPARE(at(framed, 10, 88), QColor(10, 20, 30));     // the page starts under the bar
        QCOMPARE(at(framed, 2879, 1887), QColor(10, 20, 30));
        // Some grey text in the middle of the field.
        int grey = 0;
        // Counts the pixels darker than the white field. The low bar of 100 out of 7840 keeps the
        // check free of exact letter shapes.
        for (int x = 1300; x < 1580; ++x)
            for (int y = 30; y < 58; ++y) grey += at(framed, x, y).red() < 200;
        QVERIFY(grey > 100);
        QImage narrow(1000, 100, QImage::Format_RGBA8888_Premultiplied);
        narrow.fill(Qt::black);
        const QImage small = RecipeRenderer::browserFrame(narrow, "x", 2);
        // In a picture 1000 wide the field begins between 288 and 291, so its width follows the
        // picture's.
        QCOMPARE(at(small, 291, 44), QColor(Qt::white));
        QCOMPARE(at(small, 288, 44), QColor(236, 238, 241));
        // An infinite scale would ask for a bar of endless height; the picture keeps its size
        // instead.
        QCOMPARE(RecipeRenderer::browserFrame(narrow, "x", qInf()).size(), narrow.size());
    }

    void samePixels() {
        QImage a(7, 5, QImage::Format_RGBA8888_Premultiplied);
        a.fill(QColor(40, 80, 120, 200));
        const QByteArray fast = *Files::encodePng(a);
        // The inner block ends the buffer's life before the bytes it wrote are compared.
        QByteArray packed;
        {
            QBuffer buffer(&packed);
            buffer.open(QIODevice::WriteOnly);
            a.save(&buffer, "PNG", 0);  // other compression, same pixels
        }
        // Guards the next check: with equal bytes it could pass without the pixels ever being
        // looked at.
        QVERIFY(fast != packed);
        QVERIFY(RecipeRunner::samePixels(fast, packed));
        QImage alpha = a;
        // Alpha is lowered by one in the very last pixel, so the comparison has to cover alpha and
        // run to the end.
        alpha.setPixelColor(6, 4, QColor(40, 80, 120, 199));
        QVERIFY(!RecipeRunner::samePixels(fast, *Files::encodePng(alpha)));
        // Again 35 pixels of one colour, so nothing but the width and height tells the two apart.
        QImage turned(5, 7, QImage::Format_RGBA8888_Premultiplied);
        turned.fill(QColor(40, 80, 120, 200));
        QVERIFY(!RecipeRunner::samePixels(fast, *Files::encodePng(turned)));
        QVERIFY(!RecipeRunner::samePixels(fast, QByteArray()));
        // Equal bytes are not enough: data that can't be read as a picture never counts as the
        // same.
        QVERIFY(!RecipeRunner::samePixels("not a picture", "not a picture"));
    }

    // The time limit: the operation's own result or error when it ends first;
    // else the time-out, and a reply that comes later is dropped.
    void timeLimit() {
        PageDriver r{QString()};
        QList<QString> outcomes;
        auto record = [&](Result<int> result) {
            outcomes << (result.ok() ? QString::number(result.value()) : result.error().description);
        };
        r.timed<int>("quick", 5, [](Done<int> d) { QTimer::singleShot(10, [d] { d(7); }); }, record);
        // Answers before timed() returns, so it is recorded first although it was started second.
        r.timed<int>("failing", 5, [](Done<int> d) { d(RecipeError{"nothing matches Save"}); }, record);
        // Keeps the slow operation's callback beyond its time limit, so that the test can answer
        // when it likes.
        Done<int> late;
        r.timed<int>("slow", 0.05, [&](Done<int> d) { late = d; }, record);
        QTRY_COMPARE(outcomes.size(), 3);
        late(1);  // the slow operation answers after all
        // Lets the event loop run on, so that a late answer passed on through it would still show
        // up in the list.
        QTest::qWait(50);
        QCOMPARE(outcomes, (QList<QString>{"nothing matches Save", "7", "timed out: slow"}));
    }
};

QTEST_MAIN(RecipeMarksTest)
#include "RecipeMarksTest.moc"
