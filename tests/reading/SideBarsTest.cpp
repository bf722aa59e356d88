#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "reading/SideBars.h"
#include "reading/TextContrast.h"
#include "reading/TextPolarity.h"

#include <QFontInfo>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

const QString kMono = QStringLiteral("DejaVu Sans Mono");

// A terminal's page: a scroll bar on the left (a stippled trough between two
// border lines, a thumb of solid grey), then lines of monospace text.
struct Terminal {
    QImage picture;
    QRect bar;
    QStringList lines;
};

Terminal terminal(const QStringList& lines, bool dark, int barWidth = 14) {
    const QFont font = fontOf(kMono, 12);
    const int lineHeight = 15;
    Terminal t;
    t.lines = lines;
    t.picture = page(320, 8 + lineHeight * int(lines.size()), dark);
    t.bar = QRect(0, 0, barWidth, t.picture.height());
    QPainter p(&t.picture);
    const QColor ink = dark ? QColor(200, 200, 200) : QColor(0, 0, 0);
    if (barWidth == 0) {
        t.bar = QRect();
    }
    for (int y = 0; y < t.bar.height(); ++y)
        for (int x = 1; x < barWidth - 1; ++x)
            if ((x + y) % 2 == 0) t.picture.setPixelColor(x, y, ink);
    if (barWidth > 0) {
        p.fillRect(QRect(1, 10, barWidth - 2, 40), QColor(128, 128, 128));
        p.fillRect(QRect(0, 0, 1, t.bar.height()), ink);
        p.fillRect(QRect(barWidth - 1, 0, 1, t.bar.height()), ink);
    }
    for (int i = 0; i < lines.size(); ++i) text(p, lines[i], QPointF(barWidth + 3, 4 + i * lineHeight), font, inkOf(dark));
    p.end();
    return t;
}

QImage stretchedOf(const QImage& picture) { return TextContrast::stretchedLocally(TextPolarity(picture).grey()); }

QStringList logLines(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QStringLiteral("log line %1").arg(i);
    return out;
}

}  // namespace

class SideBarsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QCOMPARE(QFontInfo(fontOf(kMono, 12)).family(), kMono);
    }

    // The bar is found whole, border lines and thumb with it, and nothing
    // of the text beside it.
    void findsTheBarBesideText_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("light") << false << 14;
        QTest::newRow("dark") << true << 14;
        QTest::newRow("twice the size") << false << 28;
    }
    void findsTheBarBesideText() {
        QFETCH(bool, dark);
        QFETCH(int, barWidth);
        const Terminal t = terminal(logLines(1, 12), dark, barWidth);
        const QList<QRect> bars = SideBars::find(stretchedOf(t.picture));
        QCOMPARE(bars.size(), 1);
        QVERIFY2(bars.front().left() <= 1 && bars.front().right() >= barWidth - 2,
                 qPrintable(QStringLiteral("bar %1..%2").arg(bars.front().left()).arg(bars.front().right())));
        QVERIFY(bars.front().right() < barWidth + 3);  // the text starts there
        QVERIFY(bars.front().height() >= t.picture.height() - 2);
    }

    // Text is never a bar: a column of the same letters one under the
    // other, tall bold letters, a table's rule between cells.
    void textIsNoBar_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("rows");
        QTest::newRow("column of l") << QStringLiteral("llll llll") << 14 << 14;
        QTest::newRow("pipes of a table") << QStringLiteral("| id | name |") << 13 << 14;
        QTest::newRow("heading") << QStringLiteral("Illumination") << 48 << 2;
        QTest::newRow("block letters") << QStringLiteral("HHHH") << 16 << 10;
    }
    void textIsNoBar() {
        QFETCH(QString, line);
        QFETCH(int, px);
        QFETCH(int, rows);
        const QFont font = fontOf(kMono, px, QFont::Bold);
        const int lineHeight = int(QFontMetricsF(font).height());
        QImage picture = page(600, 8 + lineHeight * rows, false);
        QPainter p(&picture);
        for (int i = 0; i < rows; ++i) text(p, line, QPointF(6, 4 + i * lineHeight), font, inkOf(false));
        p.end();
        QCOMPARE(SideBars::find(stretchedOf(picture)), QList<QRect>());
    }

    // Erased, the bar leaves the paper beside it in both pictures.
    void eraseLeavesPaper() {
        const Terminal t = terminal(logLines(1, 10), false);
        QImage grey = TextPolarity(t.picture).grey();
        QImage stretched = TextContrast::stretchedLocally(grey);
        const QImage before = grey;
        SideBars::erase(grey, stretched);
        for (int y = 0; y < grey.height(); y += 7) {
            for (int x = 0; x < t.bar.width(); ++x) {
                QCOMPARE(int(stretched.constScanLine(y)[x]), 255);
                QVERIFY2(qAbs(qGray(grey.pixel(x, y)) - qGray(before.pixel(t.bar.width() + 1, y))) <= 4,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // The text is as it was.
        QCOMPARE(grey.copy(t.bar.width() + 3, 0, 200, grey.height()), before.copy(t.bar.width() + 3, 0, 200, grey.height()));
    }

    // Read, every line comes out whole: no bar read into its first word, and
    // the short number at its end kept (layout analysis cuts such lines set
    // one under the other into columns at their spaces).
    void linesBesideABarReadWhole_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("light") << false << 14 << 40 << 60;
        QTest::newRow("dark") << true << 14 << 40 << 60;
        QTest::newRow("numbers of one digit") << false << 14 << 1 << 12;
        QTest::newRow("no bar") << false << 0 << 40 << 60;
        QTest::newRow("no bar, numbers of one digit") << true << 0 << 1 << 12;
    }
    void linesBesideABarReadWhole() {
        QFETCH(bool, dark);
        QFETCH(int, barWidth);
        QFETCH(int, from);
        QFETCH(int, to);
        const Terminal t = terminal(logLines(from, to), dark, barWidth);
        QStringList read;
        for (const OCR::Line& line : OCR::read(t.picture, false)) read << line.text;
        QCOMPARE(read, t.lines);
    }
};

QTEST_MAIN(SideBarsTest)
#include "SideBarsTest.moc"
