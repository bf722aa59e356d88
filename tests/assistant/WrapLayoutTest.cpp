// The wrap layout: its size and placement as plain geometry, and a row of
// widgets laid out by it.

#include "assistant/FlowRow.h"
#include "assistant/WrapLayout.h"

#include <QTest>

using namespace pictova;

using Sizes = QList<QSizeF>;
using Rects = QList<QRectF>;

// The rule behind all the numbers: a child joins the row if its right edge, after the spacing,
// does not pass the available width; otherwise it starts a new row. The same spacing separates
// children and rows.
class WrapLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizeThatFits_data() {
        QTest::addColumn<double>("width");  // below 0: no width offered
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QSizeF>("expected");
        // Without children the offered width is still taken, with no height and no stray spacing.
        QTest::newRow("no children") << 300.0 << Sizes{} << 6.0 << QSizeF(300, 0);
        // 100 + 6 + 120 + 6 + 140 = 372, which fits in 380.
        QTest::newRow("one row: full width, tallest child")
            << 380.0 << Sizes{{100, 20}, {120, 30}, {140, 24}} << 6.0 << QSizeF(380, 30);
        // The third child would end at 382, so it wraps. The height is 30 + 6 + 24 = 60.
        QTest::newRow("second row below the tallest plus spacing")
            << 380.0 << Sizes{{100, 20}, {120, 30}, {150, 24}} << 6.0 << QSizeF(380, 60);
        QTest::newRow("ends exactly at the edge: same row")
            << 200.0 << Sizes{{94, 10}, {100, 10}} << 6.0 << QSizeF(200, 10);
        QTest::newRow("one past the edge: next row") << 200.0 << Sizes{{94, 10}, {101, 10}} << 6.0
                                                      << QSizeF(200, 26);
        // The middle child fits in no row, so it gets its own and the last child starts a third.
        // The reported width stays 100 and does not grow to 250.
        QTest::newRow("wider than the layout: alone in its row")
            << 100.0 << Sizes{{30, 10}, {250, 12}, {30, 14}} << 4.0 << QSizeF(100, 10 + 4 + 12 + 4 + 14);
        // The first two end at 356, and a third would end at 372, past 360. In the next row the
        // children end exactly at 360 and stay together.
        QTest::newRow("open width wraps at 360")
            << -1.0 << Sizes{{200, 10}, {150, 10}, {10, 10}} << 6.0 << QSizeF(360, 26);
        QTest::newRow("open width, all fit") << -1.0 << Sizes{{200, 10}, {154, 10}} << 6.0 << QSizeF(360, 10);
    }
    void sizeThatFits() {
        QFETCH(double, width);
        QFETCH(Sizes, sizes);
        QFETCH(double, spacing);
        QFETCH(QSizeF, expected);
        // The column is a plain double, so a negative number stands for the missing width and is
        // turned into an empty optional here.
        const std::optional<double> offered = width < 0 ? std::nullopt : std::optional<double>(width);
        QCOMPARE(WrapLayout::sizeThatFits(offered, sizes, spacing), expected);
    }

    void place_data() {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<Rects>("expected");
        QTest::newRow("nothing placed") << QRectF(0, 0, 380, 100) << Sizes{} << 6.0 << Rects{};
        QTest::newRow("three chips in one row")
            << QRectF(0, 0, 380, 40) << Sizes{{100, 22}, {120, 22}, {140, 22}} << 6.0
            << Rects{{0, 0, 100, 22}, {106, 0, 120, 22}, {232, 0, 140, 22}};
        QTest::newRow("a chip ending at 382 wraps")
            << QRectF(0, 0, 380, 40) << Sizes{{100, 22}, {120, 22}, {150, 22}} << 6.0
            << Rects{{0, 0, 100, 22}, {106, 0, 120, 22}, {0, 28, 150, 22}};
        // Positions start from the corner of the bounds, and the edge is 16 + 200 = 216. The
        // second child ends exactly there, so only the third wraps, to x 16 and y 50 + 10 + 6 =
        // 66.
        QTest::newRow("bounds away from the origin")
            << QRectF(16, 50, 200, 40) << Sizes{{94, 10}, {100, 10}, {10, 10}} << 6.0
            << Rects{{16, 50, 94, 10}, {116, 50, 100, 10}, {16, 66, 10, 10}};
        // The next row starts at 30 + 6 = 36, measured from the tallest child and not from the
        // last one placed.
        QTest::newRow("rows top-aligned, next row below the tallest")
            << QRectF(0, 0, 100, 100) << Sizes{{40, 10}, {40, 30}, {40, 5}} << 6.0
            << Rects{{0, 0, 40, 10}, {46, 0, 40, 30}, {0, 36, 40, 5}};
        // The wide child keeps its full 250 and is not clipped to the bounds. The rows start at 0,
        // 10 + 4 = 14 and 14 + 12 + 4 = 30.
        QTest::newRow("too wide: alone, past the edge, then a new row")
            << QRectF(0, 0, 100, 100) << Sizes{{30, 10}, {250, 12}, {30, 14}} << 4.0
            << Rects{{0, 0, 30, 10}, {0, 14, 250, 12}, {0, 30, 30, 14}};
        // A child at the start of a row never wraps, however wide; otherwise an empty row would
        // appear above it.
        QTest::newRow("too wide first: stays in the first row")
            << QRectF(0, 0, 100, 100) << Sizes{{250, 12}, {30, 14}} << 4.0 << Rects{{0, 0, 250, 12}, {0, 16, 30, 14}};
    }
    void place() {
        QFETCH(QRectF, bounds);
        QFETCH(Sizes, sizes);
        QFETCH(double, spacing);
        QFETCH(Rects, expected);
        QCOMPARE(WrapLayout::place(bounds, sizes, spacing), expected);
    }

    // A row of fixed-size widgets: placed as the geometry says, hidden ones
    // skipped, and the height asked for the width it gets.
    void flowRowLaysOutWidgets() {
        const QList<int> widths{100, 120, 150, 60};
        QList<QWidget*> made;
        // The row calls this once per value while it is being built. Keeping the pointers lets the
        // test check and hide single children later.
        FlowRow<int> row(widths, [&made](const int& w) {
            auto* child = new QWidget;
            child->setFixedSize(w, 22);
            made.append(child);
            return child;
        });
        QCOMPARE(made.size(), 4);
        QVERIFY(row.hasHeightForWidth());
        // The third child would end at 382, so 380 gives two rows of 22 with 6 between. At 1000
        // all four fit, as they need 448.
        QCOMPARE(row.heightForWidth(380), 22 + 6 + 22);
        QCOMPARE(row.heightForWidth(1000), 22);
        // The size hint has no width to go by, so it uses the open width of 360, where the
        // children also take two rows.
        QCOMPARE(row.sizeHint(), QSize(360, 22 + 6 + 22));

        row.resize(380, 50);
        row.show();
        // Runs the pending layout now, so the geometry can be read without waiting for the event
        // loop.
        row.layout()->activate();
        QCOMPARE(made[0]->geometry(), QRect(0, 0, 100, 22));
        QCOMPARE(made[1]->geometry(), QRect(106, 0, 120, 22));
        QCOMPARE(made[2]->geometry(), QRect(0, 28, 150, 22));
        QCOMPARE(made[3]->geometry(), QRect(156, 28, 60, 22));

        // A hidden child takes neither its width nor its spacing. The rest move up into one row,
        // at 100 + 6 = 106 and 106 + 150 + 6 = 262, ending at 322, and the height for 380 drops to
        // a single row.
        made[1]->hide();
        row.layout()->activate();
        QCOMPARE(made[2]->geometry(), QRect(106, 0, 150, 22));
        QCOMPARE(made[3]->geometry(), QRect(262, 0, 60, 22));
        QCOMPARE(row.heightForWidth(380), 22);
    }
};

QTEST_MAIN(WrapLayoutTest)
#include "WrapLayoutTest.moc"
