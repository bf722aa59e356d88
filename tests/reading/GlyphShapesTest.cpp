// Telling glyphs apart that the recogniser reads alike, by their ink.

#include "platform/Fonts.h"
#include "reading/GlyphShapes.h"
#include "reading/TextContrast.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;

namespace {

struct Fixture {
    QImage stretched;
    OCR::Line line;
};

// One word read as `read`, each glyph a solid block of ink 12 pixels high:
// digits 7 pixels wide, letters 3 to 11 by turns, and the glyph at `at`
// `width` pixels wide, 2 pixels apart; with `even` each glyph stands in the
// middle of a cell 10 pixels wide, as in a monospace font, letters 5 to 8
// pixels wide.
Fixture drawn(const QString& read, qsizetype at, int width, bool even = false) {
    Fixture f;
    f.stretched = QImage(40 + 12 * int(read.size()), 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    double x = 10;
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QChar c = read.at(i);
        const int w = i == at ? width : c.isDigit() ? 7 : even ? 5 + int(i % 4) : 3 + int(i * 5 % 9);
        const double left = even ? x + (10 - w) / 2.0 : x;
        p.fillRect(QRectF(left, 14, w, 12), Qt::black);
        f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(left, 14, w, 12)});
        x += even ? 10 : w + 2;
    }
    p.end();
    f.line.text = read;
    f.line.box = QRectF(10, 14, x - 10, 12);
    f.line.words = {OCR::Word{0, read.size(), f.line.box, 0.9}};
    return f;
}

// `drawnText` drawn in `font` at (20, px) on a light or a dark page, made
// grey with dark text on light paper and stretched as the reader sees it.
QImage stretchedLine(const QString& drawnText, const QFont& font, int px, bool dark) {
    const QFontMetricsF metrics(font);
    QImage picture = testing::page(int(metrics.horizontalAdvance(drawnText)) + 40, 3 * px, dark);
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    testing::text(p, drawnText, QPointF(20, px), font, testing::inkOf(dark));
    p.end();
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (dark) grey.invertPixels();
    return TextContrast::stretchedLocally(grey);
}

}  // namespace

class GlyphShapesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A thin stroke as tall as the letters at the end of an underscore's
    // box, paper after it, is a letter the box swallowed: an l before small
    // letters, a 1 before digits. The stem of a letter whose foot runs on
    // to the next glyph, or an underscore alone, adds nothing.
    void mendUnderscoreStems_data() {
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an l joined to the underscore") << "stem" << "sk_ive" << "sk_live";
        QTest::newRow("a one before digits") << "stem" << "id_234" << "id_1234";
        QTest::newRow("an L's stem") << "foot" << "sk_Live" << "sk_Live";
        QTest::newRow("an underscore alone") << "none" << "sk_ive" << "sk_ive";
    }
    void mendUnderscoreStems() {
        QFETCH(QString, ink);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        // Letters 6 wide every 8 pixels from x = 10, from y = 12 to the
        // baseline at y = 24; the underscore's box from x = 26 to 40 with its
        // stroke on y = 25..26, the glyph after it from x = 42.
        QImage stretched(120, 36, QImage::Format_Grayscale8);
        stretched.fill(255);
        QPainter p(&stretched);
        OCR::Line line;
        line.text = read;
        const qsizetype under = read.indexOf(QLatin1Char('_'));
        double x = 10;
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (i == under) {
                p.fillRect(QRect(26, 25, 12, 2), Qt::black);
                if (ink == QLatin1String("stem")) p.fillRect(QRect(37, 12, 2, 15), Qt::black);
                line.glyphs.append(OCR::Glyph{i, 1, QRectF(26, 10, 14, 18)});
                x = 42;
                continue;
            }
            if (i == under + 1 && ink == QLatin1String("foot")) {
                // The L: its stem inside the underscore's box, its foot on to the next place.
                p.fillRect(QRect(38, 12, 2, 13), Qt::black);
                p.fillRect(QRect(38, 23, 7, 2), Qt::black);
                line.glyphs.append(OCR::Glyph{i, 1, QRectF(42, 10, 4, 18)});
                x = 50;
                continue;
            }
            p.fillRect(QRect(int(x), 12, 6, 13), Qt::black);
            line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 10, 7, 18)});
            x += 8;
        }
        p.end();
        line.box = QRectF(10, 10, x - 10, 18);
        line.words = {OCR::Word{0, read.size(), line.box, 0.9}};
        GlyphShapes::mendUnderscoreStems(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.front().length, expected.size());
        QCOMPARE(line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) QCOMPARE(line.glyphs[k].start, k);
        if (expected != read) QVERIFY(line.glyphs[under + 1].box.left() >= 36 && line.glyphs[under + 1].box.right() <= 40);
    }

    void initTestCase() { Fonts::registerAll(); }

    // In a key, a zero or an O is the one its width shows beside the line's
    // digits (7 pixels here): an O is wider, a zero as wide. A hexadecimal
    // number has no O. Where the width can't tell, the reading stays.
    void zeroesAndOsByTheirWidth_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("even");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a wide O read as a zero") << "Xk3Lm5Pq07Rz" << 8 << 9 << false << "Xk3Lm5PqO7Rz";
        QTest::newRow("a narrow zero read as O") << "Xk3Lm5PqO7Rz" << 8 << 7 << false << "Xk3Lm5Pq07Rz";
        QTest::newRow("a zero read right") << "Xk3Lm5Pq07Rz" << 8 << 7 << false << "Xk3Lm5Pq07Rz";
        QTest::newRow("hexadecimal, wide or not") << "4cb7cdaO5c9e" << 7 << 9 << false << "4cb7cda05c9e";
        QTest::newRow("monospace") << "Xk3Lm5Pq07Rz" << 8 << 9 << true << "Xk3Lm5Pq07Rz";
        QTest::newRow("no key: too short") << "Xk3m05P" << 4 << 9 << false << "Xk3m05P";
        QTest::newRow("no key: one digit") << "PORTLAND0Xkq" << 8 << 9 << false << "PORTLAND0Xkq";
    }
    void zeroesAndOsByTheirWidth() {
        QFETCH(QString, read);
        QFETCH(int, at);
        QFETCH(int, width);
        QFETCH(bool, even);
        QFETCH(QString, expected);
        Fixture f = drawn(read, at, width, even);
        GlyphShapes::settleZeroes(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
    }

    // In evenly spaced text a ring marked inside is a zero, whatever it was
    // read as; where the line's zeros are marked, an unmarked ring is an O.
    // Without a marked ring on the line, the reading stays. Each mark is
    // "" (none), "dot" (in the middle) or "side" (low, run into the left
    // side), per glyph read 0 or O, in order.
    void zeroesByTheirMark_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a dotted zero read as O") << "Xk3Lm5PqO7RzWb2V" << QStringList{"dot"} << "Xk3Lm5Pq07RzWb2V";
        QTest::newRow("a zero marked at its side") << "Xk3Lm5PqO7RzWb2V" << QStringList{"side"} << "Xk3Lm5Pq07RzWb2V";
        QTest::newRow("an O beside a dotted zero") << "Xk3Lm5Pq07Rz0b2V" << QStringList{"", "dot"} << "Xk3Lm5PqO7Rz0b2V";
        QTest::newRow("no marks on the line") << "Xk3Lm5Pq07RzOb2V" << QStringList{"", ""} << "Xk3Lm5Pq07RzOb2V";
    }
    void zeroesByTheirMark() {
        QFETCH(QString, read);
        QFETCH(QStringList, marks);
        QFETCH(QString, expected);
        Fixture f = drawn(read, -1, 0, true);
        QPainter p(&f.stretched);
        qsizetype next = 0;
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) {
            const QChar c = read.at(g.start);
            if (c != QLatin1Char('0') && c != QLatin1Char('O')) continue;
            // A ring one pixel thick over the glyph's cell, 7 by 12.
            const QRectF ring(g.box.center().x() - 3.5, g.box.top(), 7, 12);
            p.fillRect(ring.adjusted(-1, 0, 1, 0), Qt::white);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRect(QRectF(ring.left(), ring.top(), 7, 1));
            p.drawRect(QRectF(ring.left(), ring.bottom() - 1, 7, 1));
            p.drawRect(QRectF(ring.left(), ring.top(), 1, 12));
            p.drawRect(QRectF(ring.right() - 1, ring.top(), 1, 12));
            const QString mark = marks.value(next++);
            if (mark == QLatin1String("dot")) p.drawRect(QRectF(ring.left() + 3, ring.top() + 5, 1, 2));
            if (mark == QLatin1String("side")) p.drawRect(QRectF(ring.left() + 1, ring.top() + 6, 3, 2));
        }
        p.end();
        GlyphShapes::settleZeroes(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
    }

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
        GlyphShapes::mendDollarSigns(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
    }

    // In a long hexadecimal run an l or an i is a one; runs with other
    // letters, few digits or too short, and words, stay as read.
    void hexOnes_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("request id") << "trace_id=fa0l733c9be2 status=200" << "trace_id=fa01733c9be2 status=200";
        QTest::newRow("secret in quotes") << "HOOK=\"d3ie07bcl9a4f58e2c6b\"" << "HOOK=\"d31e07bc19a4f58e2c6b\"";
        QTest::newRow("after a prefix") << "batch_id=bt_c7lfa94dle2" << "batch_id=bt_c71fa94d1e2";
        QTest::newRow("another letter") << "slot=deadline2026a" << "slot=deadline2026a";
        QTest::newRow("few digits") << "tag=facadebeadl1" << "tag=facadebeadl1";
        QTest::newRow("too short") << "id=cafe1l0" << "id=cafe1l0";
        QTest::newRow("capitals") << "key=A1lCE9D0B3F2" << "key=A1lCE9D0B3F2";
        QTest::newRow("a path") << "path=/api/vl/list" << "path=/api/vl/list";
    }
    void hexOnes() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        GlyphShapes::mendHexOnes(line);
        QCOMPARE(line.text, expected);
    }

    // Two periods read between letters: one where the ink holds a single
    // dot, both where it holds two.
    void doubledPeriods_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("dots");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one dot") << "payroll..toml" << 1 << "payroll.toml";
        QTest::newRow("two dots") << "range 1..10" << 2 << "range 1..10";
    }
    void doubledPeriods() {
        QFETCH(QString, read);
        QFETCH(int, dots);
        QFETCH(QString, expected);
        // The letters as blocks 6 pixels wide, 2 apart; the periods' place 8
        // pixels wide, both glyph boxes over all of it.
        Fixture f;
        f.stretched = QImage(40 + 8 * int(read.size()), 40, QImage::Format_Grayscale8);
        f.stretched.fill(255);
        QPainter p(&f.stretched);
        double x = 10;
        const qsizetype at = read.indexOf(QStringLiteral(".."));
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (i == at || i == at + 1) {
                f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 23, 8, 3)});
                if (i == at + 1) x += 8;
                continue;
            }
            if (read.at(i) != QLatin1Char(' ')) {
                p.fillRect(QRectF(x, 14, 6, 12), Qt::black);
                f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 14, 6, 12)});
            }
            x += 8;
        }
        const double gap = f.line.glyphs[at].box.left();
        if (dots == 1) p.fillRect(QRectF(gap + 3, 23, 2, 3), Qt::black);
        else p.fillRect(QRectF(gap + 1, 23, 2, 3), Qt::black), p.fillRect(QRectF(gap + 5, 23, 2, 3), Qt::black);
        p.end();
        f.line.text = read;
        f.line.box = QRectF(10, 14, x - 10, 12);
        f.line.words = {OCR::Word{0, read.size(), f.line.box, 0.9}};
        GlyphShapes::mendDoubledPeriods(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), read.size() - read.count(QLatin1Char(' ')) - (read.size() - expected.size()));
    }

    // A line of capitals drawn in a font, read with each I as a T: the I's
    // (with bars at top and foot in the programming fonts, a bare stem in
    // DejaVu Sans) come back as I's, and the T's, among them the typewriter
    // T of Nimbus Mono PS on its foot serif, stay T's. Light text on a dark
    // page is drawn as such and turned over, and the ink stretched, as the
    // reading does.
    void capitalIsReadAsT_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        for (const char* family : {"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS", "DejaVu Sans"}) {
            for (int px : {12, 13, 14, 16}) {
                for (bool dark : {false, true}) {
                    QTest::addRow("%s %d, %s", family, px, dark ? "dark" : "light") << QString::fromLatin1(family) << px << dark;
                }
            }
        }
    }
    void capitalIsReadAsT() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QString drawnText = QStringLiteral("AKIA7QTX EMAIL_TTL TIDE ID"), read = QString(drawnText).replace(QLatin1Char('I'), QLatin1Char('T'));
        const QFont font = testing::fontOf(family, px);
        const QFontMetricsF metrics(font);
        Fixture f;
        f.stretched = stretchedLine(drawnText, font, px, dark);
        // Each glyph's box is its own ink's, as the recogniser gives it.
        const double baseline = px + metrics.ascent();
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (read.at(i) == QLatin1Char(' ')) continue;
            const QRectF ink = metrics.tightBoundingRect(drawnText.at(i));
            f.line.glyphs.append(OCR::Glyph{i, 1, ink.translated(20 + metrics.horizontalAdvance(drawnText.left(i)), baseline)});
        }
        f.line.text = read;
        f.line.box = QRectF(20, baseline - metrics.capHeight(), metrics.horizontalAdvance(drawnText), metrics.capHeight());
        GlyphShapes::mendCapitalIsReadAsT(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawnText);
    }
    // A key drawn in a font and read with a bar or a bracket among its
    // letters, as the recogniser reads it now and then: a J or j read as the
    // mark, a j read twice (the mark over its stem), the stem of the letter
    // after a J read again, a J read as a j over its hook and a bar over its
    // stem. The key comes back as drawn. A one read as a bar (its foot
    // reaches both ways), a bracket that closes an index or a time stamp
    // and a table's border stay as read.
    void keyBars_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("drawnText");
        QTest::addColumn<int>("at");  // the character read otherwise
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        const QString capital = QStringLiteral("ghp_KH3Amb2OLaTPJm9Zeo8hsdeyk4"), small = QStringLiteral("sk_live_tEDMj5A9nZxNLyOgop");
        const QString one = QStringLiteral("AKIAW7Q2XbH1NcZ4R8M5TL");
        const QString index = QStringLiteral("rows[i2]AbC9dEf3GhK7mN"), table = QStringLiteral("A1b2C3d4E5 | f6G7h8K9");
        const QString stamp = QStringLiteral("[2026-04-22 16:43:17] 2c09ecf557afb41e uploaded");
        for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "DejaVu Sans"}) {
            for (int px : {13, 15}) {
                for (bool dark : {false, true}) {
                    auto row = [&](const char* name, const QString& drawnText, int at, const char* how, const QString& expected) {
                        QTest::addRow("%s: %s %d, %s", name, family, px, dark ? "dark" : "light")
                            << QString::fromLatin1(family) << px << dark << drawnText << at << QString::fromLatin1(how) << expected;
                    };
                    row("J as a bar", capital, int(capital.indexOf(QLatin1Char('J'))), "|", capital);
                    row("J as a bracket", capital, int(capital.indexOf(QLatin1Char('J'))), "]", capital);
                    row("j as a bracket", small, int(small.indexOf(QLatin1Char('j'))), "]", small);
                    row("j read twice", small, int(small.indexOf(QLatin1Char('j'))), "twice", small);
                    row("the next stem read again", capital, int(capital.indexOf(QLatin1Char('J'))), "next", capital);
                    row("J as j and a bar", capital, int(capital.indexOf(QLatin1Char('J'))), "hook", capital);
                    row("a one as a bar", one, int(one.indexOf(QLatin1Char('1'))), "|", QString(one).replace(QLatin1Char('1'), QLatin1Char('|')));
                    row("an index", index, -1, "", index);
                    row("a table", table, -1, "", table);
                    row("a time stamp", stamp, -1, "", stamp);
                }
            }
        }
    }
    void keyBars() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        QFETCH(QString, drawnText);
        QFETCH(int, at);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const QFont font = testing::fontOf(family, px);
        const QFontMetricsF metrics(font);
        Fixture f;
        f.stretched = stretchedLine(drawnText, font, px, dark);
        // Each glyph's box is its own ink's, as the recogniser gives it; the
        // glyph at `at` is read as `how` says.
        const double baseline = px + metrics.ascent();
        auto inkOf = [&](qsizetype i) {
            return metrics.tightBoundingRect(drawnText.at(i)).translated(20 + metrics.horizontalAdvance(drawnText.left(i)), baseline);
        };
        QString read;
        for (qsizetype i = 0; i < drawnText.size(); ++i) {
            const QChar c = drawnText.at(i);
            if (c == QLatin1Char(' ')) {
                read += c;
                continue;
            }
            const QRectF box = inkOf(i);
            auto add = [&](QChar as, const QRectF& r) {
                f.line.glyphs.append(OCR::Glyph{read.size(), 1, r});
                read += as;
            };
            if (i != at) {
                add(c, box);
            } else if (how.size() == 1) {
                add(how.front(), box);
            } else if (how == QLatin1String("twice")) {
                // The mark over the stem, at the letter's right.
                add(c, box);
                add(QLatin1Char(']'), QRectF(box.right() - 0.4 * box.width(), box.top(), 0.4 * box.width() + 1, box.height()));
            } else if (how == QLatin1String("next")) {
                // The mark over the first stem of the letter after it.
                const QRectF next = inkOf(i + 1);
                add(c, box);
                add(QLatin1Char(']'), QRectF(next.left(), box.top(), 0.3 * next.width(), box.height()));
            } else if (how == QLatin1String("hook")) {
                add(QLatin1Char('j'), QRectF(box.left(), box.center().y(), 0.45 * box.width(), box.height() / 2));
                add(QLatin1Char('|'), QRectF(box.left() + 0.45 * box.width(), box.top(), 0.55 * box.width(), box.height()));
            }
        }
        f.line.text = read;
        qsizetype start = 0;
        for (const QString& word : read.split(QLatin1Char(' '))) {
            f.line.words.append(OCR::Word{start, word.size(), QRectF(), 0.9});
            start += word.size() + 1;
        }
        f.line.box = QRectF(20, baseline - metrics.ascent(), metrics.horizontalAdvance(drawnText), metrics.height());
        GlyphShapes::mendKeyBars(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
        qsizetype letters = 0;
        for (const OCR::Word& w : std::as_const(f.line.words)) letters += w.length;
        QCOMPARE(letters, expected.size() - expected.count(QLatin1Char(' ')));
    }
};

QTEST_MAIN(GlyphShapesTest)
#include "GlyphShapesTest.moc"
