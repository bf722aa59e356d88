// Mending code, paths and diffs as read: versions in paths, dollar signs
// and hunk headers.

#include "platform/Fonts.h"
#include "reading/CodeAndDiffs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"
#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

class CodeAndDiffsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    // A glyph read S whose middle runs on below the line's feet in a stroke,
    // and above its capitals or not, is a dollar sign; an S over a line drawn
    // under the word, or one of the capitals' own height, stays.
    void dollarSignsByTheirStroke_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a stroke through") << "through" << "~/HIRES$ TIX";
        QTest::newRow("a stroke below") << "below" << "~/HIRES$ TIX";
        QTest::newRow("no stroke") << "none" << "~/HIRESS TIX";
        QTest::newRow("an underline") << "underline" << "~/HIRESS TIX";
        QTest::newRow("a stroke above only") << "above" << "~/HIRESS TIX";
    }

    void dollarSignsByTheirStroke() {
        QFETCH(QString, mark);
        QFETCH(QString, expected);
        const QString read = QStringLiteral("~/HIRESS TIX");
        const qsizetype at = read.indexOf(QLatin1Char(' ')) - 1;
        Fixture f = drawn(read, at, 7, true);
        const QRectF s = f.line.glyphs[at].box;
        QPainter p(&f.stretched);
        if (mark == QLatin1String("through")) p.fillRect(QRectF(s.center().x() - 1, s.top() - 3, 2, s.height() + 6), Qt::black);
        if (mark == QLatin1String("below")) p.fillRect(QRectF(s.center().x() - 1, s.top(), 2, s.height() + 3), Qt::black);
        if (mark == QLatin1String("above")) p.fillRect(QRectF(s.center().x() - 1, s.top() - 3, 2, s.height()), Qt::black);
        if (mark == QLatin1String("underline")) p.fillRect(QRectF(s.left() - 12, s.bottom() + 1, 30, 2), Qt::black);
        p.end();
        CodeAndDiffs::mendDollarSigns(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
    }

    // The l or i of a version in a path is the digit 1 where its ink is like
    // the line's own ones rather than its own l's or i's; without ones on
    // the line to compare with, or outside a version, it stays as read.
    void mendVersionOnes_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a one read as l") << "id=2011 path=/api/vl/list" << "1" << "id=2011 path=/api/v1/list";
        QTest::newRow("a one read as i") << "id=2011 path=/api/vi/list" << "1" << "id=2011 path=/api/v1/list";
        QTest::newRow("an l drawn") << "id=2011 path=/api/vl/list" << "l" << "id=2011 path=/api/vl/list";
        QTest::newRow("no ones to compare with") << "id=2000 path=/api/vl/list" << "1" << "id=2000 path=/api/vl/list";
        QTest::newRow("not a version") << "id=2011 path=/api/xl/list" << "1" << "id=2011 path=/api/xl/list";
    }

    void mendVersionOnes() {
        QFETCH(QString, read);
        QFETCH(QString, drawn);
        QFETCH(QString, expected);
        const int doubtful = int(read.indexOf(QLatin1String("/list"))) - 1;
        Fixture f = monospaceLine(read, doubtful, drawn.at(0));
        CodeAndDiffs::mendVersionOnes(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.glyphs.size(), read.size() - read.count(QLatin1Char(' ')));
    }

    // A hunk header's pair of at signs read as one gets its second sign
    // back, with a glyph of its own; other lines keep their signs.
    void mendHunkHeaders_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closing pair") << "@@ -47,9 +47,12 @ jobs:" << "@@ -47,9 +47,12 @@ jobs:";
        QTest::newRow("opening pair") << "@ -12,7 +12,9 @@ payments:" << "@@ -12,7 +12,9 @@ payments:";
        QTest::newRow("both, at the line's end") << "@ -3 +3,2 @" << "@@ -3 +3,2 @@";
        QTest::newRow("whole") << "@@ -100,6 +103,8 @@ deploy:" << "@@ -100,6 +103,8 @@ deploy:";
        QTest::newRow("an address") << "mail @ -12,7 +12,9 @ home" << "mail @ -12,7 +12,9 @ home";
        QTest::newRow("no ranges") << "@ +12 @ x" << "@ +12 @ x";
    }

    void mendHunkHeaders() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line = tenPixelWords(read, true);
        CodeAndDiffs::mendHunkHeaders(line);
        QCOMPARE(line.text, expected);
        // Every word and glyph still names its own characters, left to right.
        QStringList words;
        for (const OCR::Word& w : line.words) words << line.text.mid(w.start, w.length);
        QCOMPARE(words.join(QLatin1Char(' ')), expected);
        QCOMPARE(line.glyphs.size(), QString(expected).remove(QLatin1Char(' ')).size());
        for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
            QVERIFY(line.glyphs[k].start > line.glyphs[k - 1].start);
            QVERIFY(line.glyphs[k].box.left() >= line.glyphs[k - 1].box.right() - 0.001);
        }
        for (const OCR::Glyph& g : line.glyphs) QVERIFY(line.text.at(g.start) != QLatin1Char(' '));
    }
};

QTEST_MAIN(CodeAndDiffsTest)
#include "CodeAndDiffsTest.moc"
