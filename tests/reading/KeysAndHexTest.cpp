// Mending keys, tokens and hexadecimal runs as read: marks that the font
// does not draw there, thin letters swallowed or read twice, zeros, ones and
// letters taken for others.

#include "platform/Fonts.h"
#include "reading/KeysAndHex.h"
#include "reading/OCR.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include "support/DrawnText.h"
#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// Rows drawn with a line step of 1.6 line heights, so that hanging letters
// stay apart from the row under them.
QImage tallRows(const QStringList& rows, const QFont& font, bool dark) {
    const QFontMetricsF m(font);
    int width = 0;
    for (const QString& row : rows) width = std::max(width, int(m.horizontalAdvance(row)));
    const int step = int(m.height() * 1.6);
    QImage picture = page(width + 40, step * int(rows.size()) + 30, dark);
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(16, 16 + step * i), font, inkOf(dark));
    p.end();
    return picture;
}

}  // namespace

class KeysAndHexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(OCR::available(), "the English recognition data is missing");
    }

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
        KeysAndHex::mendUnderscoreStems(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.front().length, expected.size());
        QCOMPARE(line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) QCOMPARE(line.glyphs[k].start, k);
        if (expected != read) QVERIFY(line.glyphs[under + 1].box.left() >= 36 && line.glyphs[under + 1].box.right() <= 40);
    }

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
        KeysAndHex::settleZeroes(f.line, f.stretched, QPoint());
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
        KeysAndHex::settleZeroes(f.line, f.stretched, QPoint());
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
        KeysAndHex::mendHexOnes(line);
        QCOMPARE(line.text, expected);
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
        KeysAndHex::mendKeyBars(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
        qsizetype letters = 0;
        for (const OCR::Word& w : std::as_const(f.line.words)) letters += w.length;
        QCOMPARE(letters, expected.size() - expected.count(QLatin1Char(' ')));
    }

    // A pound sign inside a run mostly of digits is the f of a hexadecimal
    // key; before an amount, or in a word of letters, it stays.
    // A closing bracket read inside a word, none open before it, is the
    // letter drawn there where its foot reaches right of its stem; a
    // bracket's ink, or one that closes an opened one, stays.
    void mendBracketStems_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QChar>("drawn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an l after an underscore") << "KEY=sk_]ive_XSqm96d" << QChar(u'l') << "KEY=sk_live_XSqm96d";
        QTest::newRow("a one before digits") << "build_]234 done" << QChar(u'1') << "build_1234 done";
        QTest::newRow("a bracket drawn") << "KEY=sk_]ive_XSqm96d" << QChar(u']') << "KEY=sk_]ive_XSqm96d";
        QTest::newRow("a bracket closed") << "a[sk_]ive_X" << QChar(u'l') << "a[sk_]ive_X";
        QTest::newRow("after a mark") << "x=(]ive)" << QChar(u'l') << "x=(]ive)";
    }

    void mendBracketStems() {
        QFETCH(QString, read);
        QFETCH(QChar, drawn);
        QFETCH(QString, expected);
        const int at = int(read.indexOf(QLatin1Char(']')));
        Fixture f = monospaceLine(read, at, drawn == QLatin1Char(']') ? QLatin1Char('x') : drawn);
        if (drawn == QLatin1Char(']')) {
            // A stem at the right with bars to its left at top and foot.
            QPainter p(&f.stretched);
            const int x = 10 + 10 * at;
            p.fillRect(QRect(x, 10, 10, 20), Qt::white);
            p.fillRect(QRect(x + 5, 13, 2, 13), Qt::black);
            p.fillRect(QRect(x + 2, 13, 4, 1), Qt::black);
            p.fillRect(QRect(x + 2, 25, 4, 1), Qt::black);
        }
        // The glyph's box holds the whole stroke.
        f.line.glyphs[at].box = QRectF(10 + 10 * at + 2, 13, 6, 13);
        KeysAndHex::mendBracketStems(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
    }

    // A question mark read inside a key is the seven drawn there where its
    // ink is one stroke; one with its dot apart under it, and one outside a
    // key, stay.
    void mendKeySevens_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a key") << "KEY=sk_live_fAwSwVHF3YnAju?fazVVOXEX" << "stroke" << "KEY=sk_live_fAwSwVHF3YnAju7fazVVOXEX";
        QTest::newRow("before a slash") << "SECRET=c2134ba?/3dad2bOb25d5" << "stroke" << "SECRET=c2134ba7/3dad2bOb25d5";
        QTest::newRow("a mark with its dot") << "KEY=sk_live_fAwSwVHF3YnAju?fazVVOXEX" << "mark" << "KEY=sk_live_fAwSwVHF3YnAju?fazVVOXEX";
        QTest::newRow("a link") << "see https://example.com/page?id=42" << "stroke" << "see https://example.com/page?id=42";
        QTest::newRow("letters only") << "whatisthisabout?really" << "stroke" << "whatisthisabout?really";
        QTest::newRow("after a word") << "is build 42 ready? yes" << "stroke" << "is build 42 ready? yes";
    }

    void mendKeySevens() {
        QFETCH(QString, read);
        QFETCH(QString, ink);
        QFETCH(QString, expected);
        const int at = int(read.indexOf(QLatin1Char('?')));
        Fixture f = monospaceLine(read, at, QLatin1Char('x'));
        if (ink == QLatin1String("mark")) {
            // The hook, then paper, then the dot on the baseline.
            QPainter p(&f.stretched);
            const int x = 10 + 10 * at;
            p.fillRect(QRect(x, 10, 10, 20), Qt::white);
            p.fillRect(QRect(x + 2, 13, 6, 2), Qt::black);
            p.fillRect(QRect(x + 6, 13, 2, 5), Qt::black);
            p.fillRect(QRect(x + 4, 17, 2, 4), Qt::black);
            p.fillRect(QRect(x + 4, 24, 2, 2), Qt::black);
        }
        KeysAndHex::mendKeySevens(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.glyphs.size(), read.size() - read.count(QLatin1Char(' ')));
    }

    void mendCurrencySigns_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("webhook secret") << "WEBHOOK_SECRET=\"e1dca317e025e6c862b7\u00a3343dc0c92f6d9d91bad\""
                                        << "WEBHOOK_SECRET=\"e1dca317e025e6c862b7f343dc0c92f6d9d91bad\"";
        QTest::newRow("request id") << "request_id=b\u00a393127263e3 method=POST" << "request_id=bf93127263e3 method=POST";
        QTest::newRow("an amount") << "Total \u00a3343.20 due" << "Total \u00a3343.20 due";
        QTest::newRow("an amount after a code") << "INV20260319 \u00a3343" << "INV20260319 \u00a3343";
        QTest::newRow("among letters") << "abcdef\u00a3ghijk1" << "abcdef\u00a3ghijk1";
        QTest::newRow("a short run") << "a1\u00a32b" << "a1\u00a32b";
        QTest::newRow("a key of both cases") << "DEPLOY_TOKEN: HFCihHYEE\u00a33jEYOTW\u00a3ePgSQ" << "DEPLOY_TOKEN: HFCihHYEEf3jEYOTWfePgSQ";
        QTest::newRow("a word of both cases") << "SubTotal\u00a3Price" << "SubTotal\u00a3Price";
        QTest::newRow("a euro sign before a key") << "secret: '\u20ac3248dc92652e1c2a729f'," << "secret: 'e3248dc92652e1c2a729f',";
        QTest::newRow("a euro amount") << "Total \u20ac3248.00 due" << "Total \u20ac3248.00 due";
        QTest::newRow("a yen sign in a token") << "GITHUB_TOKEN=ghp_4rSCAUo4\u00a52kgmPkHThE2yo4anZNxKQ2R3BNq"
                                               << "GITHUB_TOKEN=ghp_4rSCAUo4Y2kgmPkHThE2yo4anZNxKQ2R3BNq";
        QTest::newRow("a yen amount") << "Total \u00a51200 due" << "Total \u00a51200 due";
        QTest::newRow("a yen amount after a code") << "INV20260319X\u00a51200" << "INV20260319X\u00a51200";
        QTest::newRow("a euro amount glued to a word") << "Total:\u20ac1250000000eur" << "Total:\u20ac1250000000eur";
    }

    void mendCurrencySigns() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        line.words = {OCR::Word{0, read.size(), QRectF(0, 0, 100, 20), 0.9}};
        KeysAndHex::mendCurrencySigns(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.text.size(), read.size());
    }

    // A zero read as an at sign inside a key, or as a letter O among the
    // groups of a phone number, is a zero; addresses, logins at hosts and
    // names keep their letters.
    void mendKeyZeros_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a key") << "api_key=sk_live_@E3qcLUXdtj06A7eMUsvjL24 scope=all" << "api_key=sk_live_0E3qcLUXdtj06A7eMUsvjL24 scope=all";
        QTest::newRow("an address") << "user=Jane.Doe42@Mail9.example.org" << "user=Jane.Doe42@Mail9.example.org";
        QTest::newRow("a login at a host") << "jenkins@buildhost12:~$ ls" << "jenkins@buildhost12:~$ ls";
        QTest::newRow("a password before an address") << "postgres://orders:hYXeY11BWUvGH5@214.165.70.2:5432" << "postgres://orders:hYXeY11BWUvGH5@214.165.70.2:5432";
        QTest::newRow("a phone number") << "SUPPORT_PHONE=\"+33 6 O7 60 42 35\"" << "SUPPORT_PHONE=\"+33 6 07 60 42 35\"";
        QTest::newRow("a name after a number") << "+33 6 12 34 56 78 Omar" << "+33 6 12 34 56 78 Omar";
    }

    void mendKeyZeros() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line = tenPixelWords(read, true);
        KeysAndHex::mendKeyZeros(line, QImage(), QPoint());
        QCOMPARE(line.text, expected);
    }

    // A password before an address whose host lost a period reads as a key
    // with an at sign in it; the "@" its ink shows stays, a small round zero
    // (no ring round a bowl) becomes a zero.
    void keyZerosByTheirInk_data() {
        QTest::addColumn<QStringList>("ink");
        QTest::addColumn<QString>("expected");
        const QString read = QStringLiteral("postgres://orders:Kq7RmZ2xPw9LtN@105 189.223.67:5432");
        QTest::newRow("an @") << QStringList{"..XXXX..", ".X....X.", "X..XX.X.", "X.X..XX.", "X.X..XX.", "X..XX.X.", "X.....X.", ".X......", "..XXXXX."}
                              << read;
        QTest::newRow("a small zero") << QStringList{"........", "........", "........", "..XXX...", ".X...X..", ".X...X..", ".X...X..", ".X...X..", "..XXX..."}
                                      << QString(read).replace(QLatin1Char('@'), QLatin1Char('0'));
    }
    void keyZerosByTheirInk() {
        QFETCH(QStringList, ink);
        QFETCH(QString, expected);
        const QString read = QStringLiteral("postgres://orders:Kq7RmZ2xPw9LtN@105 189.223.67:5432");
        // Cells 8 pixels wide, the line's baseline at y 24; capitals and
        // digits 9 pixels high, small letters 6, each drawn as a block but
        // the at sign, drawn dot by dot.
        QImage stretched(8 * int(read.size()) + 16, 40, QImage::Format_Grayscale8);
        stretched.fill(255);
        QPainter p(&stretched);
        OCR::Line line = tenPixelWords(read, true);
        for (OCR::Glyph& g : line.glyphs) {
            const QChar c = read.at(g.start);
            const double top = c.isLower() ? 18 : 15;
            g.box = QRectF(8 * g.start + 1, top, 6, 24 - top);
            if (c == QLatin1Char('@')) {
                g.box = QRectF(8 * g.start, 15, 8, 9);
                for (int y = 0; y < ink.size(); ++y) {
                    for (int x = 0; x < ink[y].size(); ++x) {
                        if (ink[y].at(x) == QLatin1Char('X')) stretched.setPixel(8 * int(g.start) + x, 15 + y, 0);
                    }
                }
            } else if (c.isLetterOrNumber()) {
                p.fillRect(g.box, Qt::black);
            }
        }
        p.end();
        for (OCR::Word& w : line.words) w.box = QRectF(8 * w.start, 15, 8 * w.length, 9);
        line.box = QRectF(0, 15, 8 * read.size(), 9);
        KeysAndHex::mendKeyZeros(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
    }

    // In evenly spaced text a narrow glyph read inside the place of the letter
    // beside it goes; a narrow letter in a place of its own stays.
    void dropSharedPlaces_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QList<int>>("squeezed");  // the glyphs read inside their neighbours' places
        QTest::addColumn<QList<int>>("stretched");  // glyphs whose boxes reach over the place before them
        QTest::addColumn<QString>("expected");
        QTest::newRow("a key") << "AKIA2ZQSE4KF776EAA6WC" << QList<int>{5} << QList<int>{} << "AKIA2QSE4KF776EAA6WC";
        QTest::newRow("a key with stretched boxes") << "AKIA2ZQSE4KF776EAA6WC" << QList<int>{5} << QList<int>{0, 17} << "AKIA2QSE4KF776EAA6WC";
        QTest::newRow("a narrow letter in its place") << "AKIA2IQSE4KF776EAA6WC" << QList<int>{} << QList<int>{} << "AKIA2IQSE4KF776EAA6WC";
        QTest::newRow("a short line") << "AKIA2ZQSE4" << QList<int>{5} << QList<int>{} << "AKIA2ZQSE4";
        // Digits step evenly in interface fonts too: their own step tells.
        QTest::newRow("a digit in a short address") << "777.246.174.201" << QList<int>{1} << QList<int>{} << "77.246.174.201";
        // So many that the steps around them are no longer even.
        QTest::newRow("five in a key") << "AKIAQO7HXMZ2ZVUvWNBKDl3R5TLTE" << QList<int>{5, 10, 15, 21, 27} << QList<int>{}
                                       << "AKIAQ7HXM2ZVUWNBKD3R5TLE";
    }

    void dropSharedPlaces() {
        QFETCH(QString, read);
        QFETCH(QList<int>, squeezed);
        QFETCH(QList<int>, stretched);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        double x = 10;
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (squeezed.contains(int(i))) {
                line.glyphs.append(OCR::Glyph{i, 1, QRectF(x - 6, 16, 4, 10)});  // over the place before it
                continue;
            }
            const bool narrow = read.at(i) == QLatin1Char('I');
            if (stretched.contains(int(i))) line.glyphs.append(OCR::Glyph{i, 1, QRectF(x - 8, 16, 15, 10)});
            else line.glyphs.append(OCR::Glyph{i, 1, QRectF(narrow ? x + 2 : x, 16, narrow ? 4 : 7, 10)});
            x += 8;
        }
        line.box = QRectF(10, 16, x - 10, 10);
        line.words = {OCR::Word{0, read.size(), line.box, 0.9}};
        KeysAndHex::dropSharedPlaces(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.glyphs.size(), expected.size());
        QCOMPARE(line.words.front().length, expected.size());
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) QCOMPARE(line.glyphs[k].start, k);
    }

    // A line laid out in a real face, each glyph's box over its ink, with
    // one place read as the recogniser reads it now and then: a narrow
    // second glyph inside the place of a letter (a "Z" in a key), or the
    // box of a letter stretched over the next one, whose own box is left
    // narrow at its end (the "i" and "a" of "Sofia"). In a monospace face
    // the second glyph goes; in an interface face, whose digits are tabular
    // but whose letters are not, the narrow letter is a letter of its own and
    // stays, however evenly the digits of the line step.
    void sharedPlacesByTheFace_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("at");  // the character whose place is read so
        QTest::addColumn<bool>("readTwice");  // a second glyph in its place, or its box over the next letter
        QTest::addColumn<QString>("expected");
        const QString person = QStringLiteral("Sofia Brown +39 347 684 3865");
        const QString key = QStringLiteral("AKIA2QSE4KF776EAA6WC ok=1 region=eu-west-1");
        for (const QString& face : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans")}) {
            QTest::newRow(qPrintable(face + QStringLiteral(", a box over the next letter"))) << face << person << 3 << false << person;
        }
        QTest::newRow("DejaVu Sans Mono, a second glyph") << "DejaVu Sans Mono" << key << 4 << true << key;
        QTest::newRow("Liberation Mono, a second glyph") << "Liberation Mono" << key << 4 << true << key;
    }
    void sharedPlacesByTheFace() {
        QFETCH(QString, family);
        QFETCH(QString, shown);
        QFETCH(int, at);
        QFETCH(bool, readTwice);
        QFETCH(QString, expected);
        const QFont font = fontOf(family, 13);
        QCOMPARE(QFontInfo(font).family(), family);
        const QFontMetricsF m(font);
        OCR::Line line;
        double x = 10;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QChar c = shown.at(i);
            const QRectF ink = m.boundingRect(c).translated(x, 30);
            x += m.horizontalAdvance(c);
            if (c == QLatin1Char(' ')) {
                line.text += c;
                continue;
            }
            if (!line.words.isEmpty() && line.words.last().start + line.words.last().length == line.text.size()) ++line.words.last().length;
            else line.words.append(OCR::Word{line.text.size(), 1, QRectF(), 0.9});
            line.glyphs.append(OCR::Glyph{line.text.size(), 1, ink});
            line.text += c;
            if (i == at && readTwice) {
                ++line.words.last().length;
                line.glyphs.append(OCR::Glyph{line.text.size(), 1, QRectF(ink.center().x() - 1, ink.top(), 2.5, ink.height())});
                line.text += QLatin1Char('Z');
            }
        }
        if (!readTwice) {
            // The box of the letter at `at` reaches over the next one, whose
            // box keeps only the last three pixels of its ink.
            QRectF& stretchedBox = line.glyphs[at].box;
            QRectF& next = line.glyphs[at + 1].box;
            stretchedBox.setRight(next.right());
            next.setLeft(next.right() - 3);
        }
        for (OCR::Word& w : line.words) {
            for (const OCR::Glyph& g : std::as_const(line.glyphs))
                if (g.start >= w.start && g.start < w.start + w.length) w.box = w.box.united(g.box);
            line.box = line.box.united(w.box);
        }
        KeysAndHex::dropSharedPlaces(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
    }

    // Keys that hold both zeros and capital O's, in programming fonts that
    // mark their zeros (DejaVu Sans Mono, Liberation Mono), one that doesn't
    // (Nimbus Mono PS) and interface fonts, where the O is the wider. Each
    // row names the keys that come back exactly; the others hold misreadings
    // of other kinds.
    void zeroesAndOsInKeys_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("exact");
        const QString relay = QStringLiteral("Tq0iw7KzO4mPb0Nx2cV9rJ"), deploy = QStringLiteral("ghp_k3Ov8QsW1fZ0eHdT6yR0uLp");
        const QString token = QStringLiteral("f7O2xK0wzQm5Oa3Dv0Nh8eG"), live = QStringLiteral("sk_live_Wd4O8hT0ncR2vXy0P5ajGz");
        const QString access = QStringLiteral("AKIAQ7DHUG0XNCRWTB3M");
        QTest::newRow("DejaVu Sans Mono 13, light") << "DejaVu Sans Mono" << 13 << false << QStringList{relay};
        QTest::newRow("DejaVu Sans Mono 13, dark") << "DejaVu Sans Mono" << 13 << true << QStringList{relay};
        QTest::newRow("Liberation Mono 13, light") << "Liberation Mono" << 13 << false << QStringList{live};
        QTest::newRow("Liberation Mono 14, dark") << "Liberation Mono" << 14 << true << QStringList{relay, access};
        QTest::newRow("Nimbus Mono PS 13, light") << "Nimbus Mono PS" << 13 << false << QStringList{relay, deploy};
        QTest::newRow("Inter 13, light") << "Inter" << 13 << false << QStringList{token, access};
        QTest::newRow("Inter 14, dark") << "Inter" << 14 << true << QStringList{relay, token};
        QTest::newRow("Liberation Sans 14, light") << "Liberation Sans" << 14 << false << QStringList{relay, deploy, access};
    }

    void zeroesAndOsInKeys() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        QFETCH(QStringList, exact);
        const QStringList rows = {
            QStringLiteral("RELAY_SECRET=\"Tq0iw7KzO4mPb0Nx2cV9rJ\""),
            QStringLiteral("export DEPLOY_KEY=ghp_k3Ov8QsW1fZ0eHdT6yR0uLp"),
            QStringLiteral("token: \"f7O2xK0wzQm5Oa3Dv0Nh8eG\""),
            QStringLiteral("secret_key: sk_live_Wd4O8hT0ncR2vXy0P5ajGz"),
            QStringLiteral("const token = \"ghp_HcUDqNwGtrBvkOyzJ5eLmPaX7sDuNO\";"),
            QStringLiteral("API key: AKIAQ7DHUG0XNCRWTB3M"),
        };
        const QString all = readAll(drawn(rows, fontOf(family, px), dark));
        for (const QString& key : exact) QVERIFY2(all.contains(key), qPrintable(key + QStringLiteral(" not in:\n") + all));
    }

    // Ones in hexadecimal secrets and ids, which the recogniser reads as l or
    // i in monospace fonts.
    void onesInHexadecimal_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("exact");
        const QString secret = QStringLiteral("e1d9b41c07af1e53d2c81b6f4a09e1d7c3b5f812");
        const QString job = QStringLiteral("1fa7c10e91bd"), trace = QStringLiteral("7c1e0b91d4f1");
        QTest::newRow("Liberation Mono, dark") << "Liberation Mono" << true << QStringList{secret, job, trace};
        QTest::newRow("DejaVu Sans Mono, light") << "DejaVu Sans Mono" << false << QStringList{secret, trace};
        QTest::newRow("Nimbus Mono PS, light") << "Nimbus Mono PS" << false << QStringList{secret, job};
    }

    void onesInHexadecimal() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        QFETCH(QStringList, exact);
        const QStringList rows = {
            QStringLiteral("SIGNING_SECRET=\"e1d9b41c07af1e53d2c81b6f4a09e1d7c3b5f812\""),
            QStringLiteral("[09:14:22] job 1fa7c10e91bd finished, trace 7c1e0b91d4f1"),
        };
        const QString all = readAll(drawn(rows, fontOf(family, 13), dark));
        for (const QString& hex : exact) QVERIFY2(all.contains(hex), qPrintable(hex + QStringLiteral(" not in:\n") + all));
    }

    // Code-hosting tokens with capital J's among their letters and digits,
    // in a proportional face whose J hangs below the line in a hook.
    void capitalJInTokens_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::newRow("DejaVu Sans 16, light") << "DejaVu Sans" << 16 << false;
        QTest::newRow("DejaVu Sans 16, dark") << "DejaVu Sans" << 16 << true;
        QTest::newRow("DejaVu Sans 14, light") << "DejaVu Sans" << 14 << false;
    }
    void capitalJInTokens() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QStringList tokens = {
            QStringLiteral("ghp_7Jq2mWx9LkJ4vTzR8aNcJ3pYdF6sHbEuJ8wQ"),
            QStringLiteral("ghp_Ja81kQw3ZrT7mJyVb2NcL6xJdP7sE4fUhG9J"),
        };
        const QStringList rows = {
            QStringLiteral("token=") + tokens[0],
            QStringLiteral("export TOKEN=") + tokens[1],
            QStringLiteral("fetch(url, ghp_Ja81kQw3ZrT7mJyVb2NcL6x)"),
            QStringLiteral("print(value) and {key} stay as they are"),
        };
        QCOMPARE(QFontInfo(fontOf(family, px)).family(), family);
        const QString all = readAll(tallRows(rows, fontOf(family, px), dark));
        const QStringList lines = all.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), rows.size());
        // Each key is read as one run of its 40 characters, so that a secret
        // found in the line covers all of it, and each J as a J (the case of
        // other letters aside).
        for (int i = 0; i < 2; ++i) {
            const QString prefix = rows[i].left(rows[i].size() - tokens[i].size());
            QVERIFY2(lines[i].startsWith(prefix), qPrintable(lines[i]));
            const QString key = lines[i].mid(prefix.size());
            QVERIFY2(QRegularExpression(QStringLiteral("^ghp_[A-Za-z0-9]{36}$")).match(key).hasMatch(), qPrintable(key));
            for (qsizetype c = 0; c < tokens[i].size(); ++c)
                if (tokens[i].at(c) == QLatin1Char('J')) QVERIFY2(key.at(c).toUpper() == QLatin1Char('J'), qPrintable(key));
        }
        // A bracket that closes a call after a key is no letter.
        QVERIFY2(lines[2].endsWith(QLatin1Char(')')), qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("print(value) and {key}")), qPrintable(lines[3]));
    }
};

QTEST_MAIN(KeysAndHexTest)
#include "KeysAndHexTest.moc"
