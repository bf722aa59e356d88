// The stretches of text that are read one by one: pieces of one row that a
// mark left out by layout analysis joins become one stretch, and so does a
// piece of a few characters a word space from the piece beside it; other
// pieces that nothing joins stay apart.

#include "common/Faces.h"
#include "platform/Fonts.h"
#include "reading/LayoutStretches.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include <numeric>

using namespace pictova;

namespace {

QFont mono() {
    QFont f = pictova::testing::namedFont(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(13);
    return f;
}

}  // namespace

class LayoutStretchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    // A row of monospace text and the pieces that layout analysis gave for
    // it, as ranges of characters (whole places, or only their ink, as
    // layout analysis gives it); how many stretches are left.
    void piecesOfARow_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<int>>("pieces");  // first and last character of each
        QTest::addColumn<bool>("inkOnly");
        QTest::addColumn<int>("expected");
        QTest::newRow("a mark between") << "const TOKEN = process.env.TOKEN" << QList<int>{0, 10, 14, 30} << false << 1;
        QTest::newRow("the mark found apart") << "export const config = {" << QList<int>{0, 18, 20, 20, 22, 22} << false << 1;
        QTest::newRow("nothing between") << "Name  Email" << QList<int>{0, 3, 6, 10} << false << 2;
        QTest::newRow("a mark far from both") << "Total    =    42" << QList<int>{0, 4, 14, 15} << false << 2;
        QTest::newRow("pieces overlapping") << "retries: 4" << QList<int>{0, 8, 7, 9} << false << 1;
        QTest::newRow("a mark before a quote") << "connect(region = \"eu-west-1\") {" << QList<int>{0, 13, 17, 31} << true << 1;
        QTest::newRow("a mark two spaces from both") << "Total  =  \"42\"" << QList<int>{0, 4, 10, 13} << true << 2;
        QTest::newRow("words a space apart, a short one among them") << "log line 71" << QList<int>{0, 2, 4, 7, 9, 10} << true << 1;
        QTest::newRow("a lone digit a space on") << "log line 7" << QList<int>{0, 7, 9, 9} << false << 1;
        QTest::newRow("a short number two spaces on") << "Rows  42" << QList<int>{0, 3, 6, 7} << true << 2;
        QTest::newRow("two long pieces a space apart") << "LOG_LEVEL: ${LOG_LEVEL:-info}" << QList<int>{0, 9, 11, 28} << true << 2;
    }
    void piecesOfARow() {
        QFETCH(QString, row);
        QFETCH(QList<int>, pieces);
        QFETCH(bool, inkOnly);
        QFETCH(int, expected);
        const QFont font = mono();
        const QFontMetricsF m(font);
        QImage ink(600, 60, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setFont(font);
        p.setPen(Qt::black);
        const QPointF origin(20, 20);
        p.drawText(origin + QPointF(0, m.ascent()), row);
        p.end();
        // Pieces in picture pixels, the picture lying at (100, 50) in a larger one.
        const QPoint offset(100, 50);
        const double advance = m.horizontalAdvance(QLatin1Char('M'));
        QList<QRectF> stretches;
        for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
            double left = origin.x() + advance * pieces[i], right = origin.x() + advance * (pieces[i + 1] + 1);
            if (inkOnly) {
                // The first and last columns of ink in the piece's places.
                auto inkIn = [&](int x) {
                    for (int y = 0; y < ink.height(); ++y) {
                        if (ink.pixelColor(x, y).lightness() < 128) return true;
                    }
                    return false;
                };
                int from = int(std::floor(left)), to = int(std::ceil(right)) - 1;
                while (from < to && !inkIn(from)) ++from;
                while (to > from && !inkIn(to)) --to;
                left = from;
                right = to + 1;
            }
            stretches.append(QRectF(left, origin.y() + 1, right - left, m.ascent()).translated(offset));
        }
        const QRectF all = std::accumulate(stretches.begin(), stretches.end(), QRectF(), [](QRectF a, const QRectF& b) { return a.united(b); });
        LayoutStretches::tidy(stretches, ink, offset);
        QCOMPARE(stretches.size(), expected);
        if (expected == 1) QCOMPARE(stretches.front(), all);
    }

    // Pieces on two rows with a mark between are not joined.
    void piecesOnTwoRows() {
        const QFont font = mono();
        const QFontMetricsF m(font);
        QImage ink(400, 80, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(20, 20 + m.ascent()), QStringLiteral("alpha ="));
        p.drawText(QPointF(20, 44 + m.ascent()), QStringLiteral("        beta"));
        p.end();
        const double advance = m.horizontalAdvance(QLatin1Char('M'));
        QList<QRectF> stretches = {QRectF(20, 21, 5 * advance, m.ascent()), QRectF(20 + 8 * advance, 45, 4 * advance, m.ascent())};
        LayoutStretches::tidy(stretches, ink, QPoint());
        QCOMPARE(stretches.size(), 2);
    }
};

QTEST_MAIN(LayoutStretchesTest)
#include "LayoutStretchesTest.moc"
