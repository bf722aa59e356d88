// Simplify on synthetic pictures: flat blocks, colours and word bars.

#include "model/Simplifier.h"

#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "support/Drawing.h"

#include <QtTest>

using namespace pictova;
using testing::canvas;
using testing::drawText;
using testing::fill;
using testing::holds;

namespace {

bool near(const RGBA& a, const RGBA& b, double tolerance = 1.5 / 255) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           a.a == b.a;
}

void checkCommonFields(const QList<Annotation>& marks) {
    for (const Annotation& a : marks) {
        QCOMPARE(a.kind, Annotation::Kind::rect);
        QVERIFY(a.filled);
        QCOMPARE(a.lineWidth, 0.0);
        QCOMPARE(a.fontSize, 32.0);
        QCOMPARE(a.number, 1);
        QVERIFY(a.radius.has_value());
        QCOMPARE(a.tag, std::optional<QString>(QStringLiteral("simplify")));
        QVERIFY(a.points.isEmpty() && a.text.isEmpty());
        QCOMPARE(a.color.a, 1.0);
    }
}

const QColor kPaper(246, 246, 248);
const QColor kPanel(52, 120, 246);

}  // namespace

class SimplifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(OCR::available(), "the English recognition data is missing");
    }

    void flatPictureIsOneBackground() {
        const QImage picture = canvas(500, 300, kPaper);
        const QList<Annotation> marks = Simplifier::simplify(picture, {true, false});
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].start, QPointF(0, 0));
        QCOMPARE(marks[0].end, QPointF(500, 300));
        QCOMPARE(*marks[0].radius, 0.0);
        QVERIFY(near(marks[0].color, RGBA(QColor(kPaper))));
        checkCommonFields(marks);

        QVERIFY(Simplifier::simplify(picture, {false, true}).isEmpty());
        QVERIFY(Simplifier::simplify(QImage(), {true, true}).isEmpty());
        QCOMPARE(Simplifier::findBlocks(QImage()).background, RGBA(1, 1, 1, 1));
    }

    // Where the background was removed the picture shows what lies beneath it:
    // white in every finished picture. Simplify reads it so: the background
    // and the paper of a line are white, never the black that the transparent
    // pixels' colour bytes hold, and partly transparent areas are their
    // colour laid on white.
    void transparentAreasReadAsWhite() {
        QImage picture = canvas(300, 200, Qt::transparent);
        fill(picture, QRect(40, 30, 150, 90), kPanel);
        fill(picture, QRect(200, 130, 80, 50), QColor(0, 0, 0, 128));  // a shadow-like wash
        const Simplifier::Blocks found = Simplifier::findBlocks(picture);
        QVERIFY(near(found.background, RGBA(1, 1, 1, 1)));
        QCOMPARE(found.blocks.size(), 2);
        QCOMPARE(found.blocks[0].rect, QRect(40, 30, 150, 90));
        QVERIFY(near(found.blocks[0].color, RGBA(QColor(kPanel))));
        QCOMPARE(found.blocks[1].rect, QRect(200, 130, 80, 50));
        QVERIFY(near(found.blocks[1].color, RGBA(127 / 255.0, 127 / 255.0, 127 / 255.0, 1)));

        const QList<Annotation> marks = Simplifier::simplify(picture, {true, false});
        QVERIFY(!marks.isEmpty());
        QVERIFY(near(marks[0].color, RGBA(1, 1, 1, 1)));

        const std::optional<Simplifier::Colors> paper = Simplifier::colors(picture, QRectF(0, 150, 100, 40));
        QVERIFY(paper);
        QVERIFY(near(paper->paper, RGBA(1, 1, 1, 1)));
        QVERIFY(!paper->ink);
    }

    // A panel in a large picture is found on the reduced copy and mapped back
    // to whole pixels of the picture that cover it.
    void blocksMapBackToThePicture_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<int>("slack");
        QTest::newRow("300 x 200 at its own size") << QSize(300, 200) << QRect(40, 30, 150, 90) << 0;
        QTest::newRow("1000 x 500 at 420 x 210") << QSize(1000, 500) << QRect(100, 100, 300, 200) << 3;
        QTest::newRow("tall 600 x 2400") << QSize(600, 2400) << QRect(50, 400, 500, 700) << 6;
    }
    void blocksMapBackToThePicture() {
        QFETCH(QSize, size);
        QFETCH(QRect, panel);
        QFETCH(int, slack);
        QImage picture = canvas(size.width(), size.height(), kPaper);
        fill(picture, panel, kPanel);
        const Simplifier::Blocks found = Simplifier::findBlocks(picture);
        QVERIFY(near(found.background, RGBA(QColor(kPaper))));
        QCOMPARE(found.blocks.size(), 1);
        const QRect r = found.blocks[0].rect;
        QVERIFY(holds(QRectF(r).adjusted(-1, -1, 1, 1), QRectF(panel).adjusted(slack, slack, -slack, -slack)));
        QVERIFY(holds(QRectF(panel).adjusted(-slack, -slack, slack, slack), r));
        if (slack == 0) QCOMPARE(r, panel);
        QVERIFY(near(found.blocks[0].color, RGBA(QColor(kPanel)), slack ? 4.0 / 255 : 1.5 / 255));
    }

    void cornerRadiusFollowsTheBorder() {
        QImage picture = canvas(400, 300, kPaper);
        fill(picture, QRect(0, 0, 120, 80), kPanel);                    // touches the border
        fill(picture, QRect(200, 150, 150, 100), QColor(250, 180, 40));  // well inside
        fill(picture, QRect(10, 200, 60, 60), QColor(40, 160, 90));      // 10 px from the left edge
        const QList<Annotation> marks = Simplifier::simplify(picture, {true, false});
        QCOMPARE(marks.size(), 4);
        checkCommonFields(marks);
        // Largest first after the background.
        QCOMPARE(marks[1].box(), QRectF(200, 150, 150, 100));
        QCOMPARE(*marks[1].radius, 12.0);  // 0.12 × 100
        QCOMPARE(marks[2].box(), QRectF(0, 0, 120, 80));
        QCOMPARE(*marks[2].radius, 0.0);
        QCOMPARE(marks[3].box(), QRectF(10, 200, 60, 60));
        QCOMPARE(*marks[3].radius, 0.12 * 60);

        QImage big = canvas(1000, 800, kPaper);
        fill(big, QRect(300, 200, 500, 400), kPanel);
        const QList<Annotation> bigMarks = Simplifier::simplify(big, {true, false});
        QCOMPARE(bigMarks.size(), 2);
        QCOMPARE(*bigMarks[1].radius, 24.0);  // 0.12 × 400 capped at 24
    }

    // Areas that are too small, too thin, too hollow or too close to the
    // background never become blocks; a solid one beside them does.
    void onlySolidDistinctAreasAreBlocks() {
        QImage picture = canvas(160, 120, kPaper);  // 19,200 pixels: the minimum size is 24
        fill(picture, QRect(5, 5, 23, 1), Qt::black);          // 23 pixels
        fill(picture, QRect(5, 20, 2, 60), Qt::black);         // 2 wide
        fill(picture, QRect(30, 20, 40, 40), Qt::black);       // a ring 2 px thick: 30% of its box
        fill(picture, QRect(32, 22, 36, 36), kPaper);
        fill(picture, QRect(90, 10, 50, 40), QColor(246, 246, 250));  // difference 2/255 from the paper
        fill(picture, QRect(90, 70, 5, 5), QColor(200, 30, 30));       // 25 pixels: a block
        const Simplifier::Blocks found = Simplifier::findBlocks(picture);
        QCOMPARE(found.blocks.size(), 1);
        QCOMPARE(found.blocks[0].rect, QRect(90, 70, 5, 5));
    }

    void atMost120BlocksLargestFirst() {
        QImage picture = canvas(400, 400, kPaper);
        // 160,000 pixels: the minimum size is 100. 140 squares, 11 to 16
        // pixels on a side (121 to 256 pixels), in a grid.
        QList<int> sides;
        for (int i = 0; i < 140; ++i) {
            const int side = 11 + (i * 7) % 6;
            const QRect square((i % 14) * 28 + 4, (i / 14) * 38 + 4, side, side);
            fill(picture, square, QColor(20 + i, 60, 200 - i));
            sides << side;
        }
        const Simplifier::Blocks found = Simplifier::findBlocks(picture);
        QCOMPARE(found.blocks.size(), 120);
        std::sort(sides.begin(), sides.end(), std::greater<int>());
        for (int i = 0; i < 120; ++i) {
            QCOMPARE(found.blocks[i].rect.width(), sides[i]);
            if (i > 0) QVERIFY(found.blocks[i].rect.width() <= found.blocks[i - 1].rect.width());
        }
    }

    // Neighbours are compared with the seed: a smooth gradient is cut into
    // bands instead of creeping into one region.
    void gradientsDoNotCreep() {
        QImage picture = canvas(256, 60, Qt::white);
        for (int x = 0; x < 256; ++x) fill(picture, QRect(x, 0, 1, 60), QColor(x, x, x));
        const Simplifier::Blocks found = Simplifier::findBlocks(picture);
        QVERIFY(found.blocks.size() >= 30);
        for (const Simplifier::Block& b : found.blocks) QVERIFY(b.rect.width() <= 8);
    }

    void colorsInARectangle() {
        QImage picture = canvas(200, 100, Qt::white);
        fill(picture, QRect(20, 20, 60, 8), QColor(200, 20, 20));  // "ink" on white
        fill(picture, QRect(120, 20, 1, 3), Qt::black);            // 3 dark pixels
        QVERIFY(!Simplifier::colors(picture, QRectF(300, 300, 20, 20)));
        QVERIFY(!Simplifier::colors(QImage(), QRectF(0, 0, 10, 10)));

        const auto flat = Simplifier::colors(picture, QRectF(150, 50, 30, 30));
        QVERIFY(flat && !flat->ink);
        QVERIFY(near(flat->paper, RGBA(1, 1, 1, 1)));

        const auto text = Simplifier::colors(picture, QRectF(10, 10, 80, 30));
        QVERIFY(text && text->ink);
        QVERIFY(near(*text->ink, RGBA(QColor(200, 20, 20))));
        QVERIFY(near(text->paper, RGBA(1, 1, 1, 1)));

        const auto few = Simplifier::colors(picture, QRectF(110, 10, 20, 20));
        QVERIFY(few && !few->ink);

        // Half inside the picture: only the inside part counts.
        const auto edge = Simplifier::colors(picture, QRectF(-50.5, -50, 100, 100));
        QVERIFY(edge && edge->ink);

        // Lumas 0, 30, ... 240: the median (120) is the only paper pixel, the
        // pixels 30 to 60 away count for neither, the rest are ink.
        QImage ramp = canvas(1, 9, Qt::white);
        for (int y = 0; y < 9; ++y) fill(ramp, QRect(0, y, 1, 1), QColor(y * 30, y * 30, y * 30));
        const auto rampColors = Simplifier::colors(ramp, QRectF(0, 0, 1, 9));
        QVERIFY(rampColors && rampColors->ink);
        QVERIFY(near(rampColors->paper, RGBA::bytes(120, 120, 120)));
        QVERIFY(near(*rampColors->ink, RGBA::bytes(120, 120, 120)));  // mean of 0, 30, 210, 240
    }

    void wordBarsOverTextRectangles() {
        QImage picture = canvas(720, 200, kPaper);
        const QRectF ink = drawText(picture, QStringLiteral("Export your capture as PDF"), QPointF(40, 90), 28,
                                    QColor(200, 30, 40));
        for (bool match : {false, true}) {
            const QList<Annotation> marks = Simplifier::textBars(picture, match);
            checkCommonFields(marks);
            QCOMPARE(marks.size(), 1 + 5);  // one line, five words
            const Annotation& line = marks[0];
            QCOMPARE(*line.radius, 0.0);
            QVERIFY(holds(line.box(), ink.adjusted(1, 1, -1, -1)));
            QVERIFY(near(line.color, RGBA(QColor(kPaper))));
            double lastLeft = -1;
            for (int i = 1; i < marks.size(); ++i) {
                const Annotation& bar = marks[i];
                const QRectF box = bar.box();
                QVERIFY(box.height() >= 3);
                QCOMPARE(*bar.radius, box.height() / 2);
                QVERIFY(holds(line.box(), box));
                QVERIFY(box.left() > lastLeft);
                lastLeft = box.left();
                if (match) {
                    QVERIFY2(bar.color.r > 0.6 && bar.color.g < 0.35, "the bar takes the word's red ink");
                } else {
                    QCOMPARE(bar.color, Simplifier::neutralBarColor());
                }
            }
        }
        // Simplify puts the blocks first, then the text marks.
        const QList<Annotation> all = Simplifier::simplify(picture, {true, false});
        QVERIFY(all.size() >= 7);
        QCOMPARE(all[0].box(), QRectF(0, 0, 720, 200));
        QCOMPARE(all.last().color, Simplifier::neutralBarColor());
    }

    // A line of symbols holds no word; it still gets one bar for the whole string.
    void symbolLineGetsOneBar() {
        QImage picture = canvas(500, 120);
        const QRectF ink = drawText(picture, QStringLiteral("<<< >>>"), QPointF(40, 80), 40);
        const QList<Annotation> marks = Simplifier::textBars(picture, false);
        QCOMPARE(marks.size(), 2);
        const QRectF bar = marks[1].box();
        QVERIFY(std::abs(bar.left() - ink.left()) <= 3 && std::abs(bar.right() - ink.right()) <= 3);
    }

    void noTextNoBars() {
        QImage picture = canvas(400, 300, kPaper);
        fill(picture, QRect(50, 50, 200, 100), kPanel);
        QVERIFY(Simplifier::textBars(picture, true).isEmpty());
        QCOMPARE(Simplifier::simplify(picture, {true, true}).size(), 2);
    }
};

QTEST_MAIN(SimplifierTest)
#include "SimplifierTest.moc"
