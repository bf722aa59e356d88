// Mending numbers and phone numbers as read: the spaces inside a run of
// digits, and a symbol (a handset, a mobile) drawn close before the number
// as address books show it, on lines drawn with real fonts.
// The recogniser's boxes are loose: the box of the number's first word
// reaches over the symbol, and the box of a lone digit may reach far below
// its ink.

#include "common/Faces.h"
#include "platform/Fonts.h"
#include "reading/LineCleanup.h"
#include "reading/Numbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"
#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// `drawn` in `font`, black on white from x = 20 + the symbol's room, baseline
// at y = 10 + ascent, after a handset of the font's size `gap` pixels before
// it (none when `symbol` is 0). Characters are set one by one at the font's
// advances; `closer` moves every character from that index on two pixels to
// the left, so that two digits touch. The line is read as `read`: each
// character read has the box of its place in the drawing, and the first
// word's box and first glyph's box reach back over the symbol; characters
// read that are not drawn (the symbol read as marks) get the symbol's box.
// `tall` is the
// index of a character read alone whose box the recogniser made reach far
// below the line (-1 for none).
Fixture numberLine(const QString& drawn, const QString& read, const QFont& font, char16_t symbol, int gap,
                   qsizetype closer = -1, qsizetype tall = -1) {
    Fixture f;
    const QFontMetricsF m(font);
    const double symbolSize = font.pixelSize();
    const double start = 20 + (symbol ? symbolSize + gap : 0);
    std::vector<double> x;
    double at = start;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        x.push_back(at - (closer >= 0 && i >= closer ? 2 : 0));
        at += m.horizontalAdvance(drawn.at(i));
    }
    f.stretched = QImage(int(at) + 40, 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    if (symbol) {
        QFont icons = pictova::testing::namedFont(Fonts::symbolFamily());
        icons.setPixelSize(int(symbolSize));
        const QFontMetricsF im(icons);
        p.setFont(icons);
        p.drawText(QPointF(20, 10 + (m.height() - symbolSize) / 2 + im.ascent()), QString(QChar(symbol)));
    }
    p.setFont(font);
    for (qsizetype i = 0; i < drawn.size(); ++i) p.drawText(QPointF(x[size_t(i)], 10 + m.ascent()), QString(drawn.at(i)));
    p.end();

    OCR::Line& line = f.line;
    line.text = read;
    qsizetype from = 0, wordStart = 0;
    for (qsizetype i = 0; i <= read.size(); ++i) {
        if (i == read.size() || read.at(i) == QLatin1Char(' ')) {
            line.words.append(OCR::Word{wordStart, i - wordStart, QRectF(), 0.9});
            wordStart = i + 1;
            continue;
        }
        const qsizetype found = drawn.indexOf(read.at(i), from);
        if (found < 0) {
            // A mark read over the symbol.
            line.glyphs.append(OCR::Glyph{i, 1, QRectF(20, 10 + (m.height() - symbolSize) / 2, symbolSize, symbolSize)});
            continue;
        }
        from = found;
        QRectF box(x[size_t(from)], 10 + m.ascent() - m.capHeight() - 1, m.horizontalAdvance(drawn.at(from)), m.capHeight() + 2);
        if (i == 0) box.setLeft(20);
        if (i == tall) box.setBottom(box.bottom() + box.height());
        line.glyphs.append(OCR::Glyph{i, 1, box});
        ++from;
    }
    for (OCR::Word& w : line.words) {
        for (const OCR::Glyph& g : std::as_const(line.glyphs))
            if (g.start >= w.start && g.start < w.start + w.length) w.box = w.box.united(g.box);
    }
    for (const OCR::Word& w : std::as_const(line.words)) line.box = line.box.united(w.box);
    return f;
}

constexpr char16_t kHandset = 0xe0cd;

}  // namespace

class NumbersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    // A single character whose box alone is tall is no field's side when its
    // ink is as tall as the line's letters: the "7" of "+33 7 61 67 02 62"
    // stays. The side of a field, as tall in ink as in its box, goes.
    void lettersWithTallBoxes_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<int>("tall");
        QTest::addColumn<bool>("border");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a lone digit, Inter") << "Inter" << 13 << "+33 7 61 67 02 62" << 4 << false << "+33 7 61 67 02 62";
        QTest::newRow("a lone digit, DejaVu Sans") << "DejaVu Sans" << 14 << "+33 7 44 66 60 13" << 4 << false
                                                   << "+33 7 44 66 60 13";
        QTest::newRow("a field's side") << "Noto Sans" << 13 << "| Amount 42" << 0 << true << "Amount 42";
    }
    void lettersWithTallBoxes() {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(QString, drawn);
        QFETCH(int, tall);
        QFETCH(bool, border);
        QFETCH(QString, expected);
        Fixture f = numberLine(drawn, drawn, fontOf(family, size), 0, 0, -1, tall);
        if (border) {
            // The side of a field: a rule as tall as the glyph's box.
            const QRectF box = f.line.glyphs[tall].box;
            QPainter p(&f.stretched);
            p.fillRect(QRectF(box.left() + 1, box.top(), 1, box.height()), Qt::black);
        }
        LineCleanup::dropBorders(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
    }

    // The groups of a number read after a handset drawn close before it: the
    // handset's ink, inside the first word's box, is no character of the
    // number. Spaces lost in the reading come back; a reading that was right
    // stays right, also where two digits touch.
    void spacingAfterASymbol_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("closer");
        QTest::newRow("spaces lost, Noto Sans") << "Noto Sans" << 13 << 2 << "+33 7 78 01 99 31" << "+33 778 01 99 31" << -1;
        QTest::newRow("spaces lost, Inter") << "Inter" << 14 << 1 << "+49 170 123 4567" << "+49 1701234567" << -1;
        QTest::newRow("spaces lost, Liberation Sans")
            << "Liberation Sans" << 13 << 3 << "+46 70 415 31 36" << "+4670 415 3136" << -1;
        QTest::newRow("read right, two digits touching")
            << "Inter" << 13 << 3 << "+33 7 69 35 95 34" << "+33 7 69 35 95 34" << 7;
        QTest::newRow("read right, Noto Sans")
            << "Noto Sans" << 14 << 2 << "+353 87 499 0427" << "+353 87 499 0427" << -1;
    }
    void spacingAfterASymbol() {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(int, gap);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(int, closer);
        Fixture f = numberLine(drawn, read, fontOf(family, size), kHandset, gap, closer);
        Numbers::mendSpacing(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
        // Where the groups were made anew, every glyph lies on the number's
        // ink, none over the handset.
        if (read != drawn) {
            for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(g.box.left() >= 20 + size);
        }
    }

    // A symbol before an international number read as marks goes; a bullet
    // or a dash drawn there, lower than the digits, stays.
    void symbolBeforeANumber_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("symbol");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("handset") << "Inter" << 13 << int(kHandset) << "+351 912 760 103" << "&. +351 912 760 103"
                                 << "+351 912 760 103";
        QTest::newRow("mobile") << "Noto Sans" << 14 << 0xe325 << "+44 20 7946 0123" << "\\ +44 20 7946 0123"
                                << "+44 20 7946 0123";
        QTest::newRow("bullet") << "DejaVu Sans" << 13 << 0 << "\u2022 +49 170 123 4567" << "\u2022 +49 170 123 4567"
                                << "\u2022 +49 170 123 4567";
        QTest::newRow("dash") << "Liberation Sans" << 13 << 0 << "- +49 170 123 4567" << "- +49 170 123 4567"
                              << "- +49 170 123 4567";
        QTest::newRow("a word before") << "Inter" << 13 << int(kHandset) << "+351 912 760 103" << "Tel +351 912 760 103"
                                       << "Tel +351 912 760 103";
    }
    void symbolBeforeANumber() {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(int, symbol);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        Fixture f = numberLine(drawn, read, fontOf(family, size), char16_t(symbol), 2);
        Numbers::dropLeadingSymbol(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(g.start >= 0 && g.start < f.line.text.size());
    }

    // Without a symbol before it the number is spaced as before.
    void spacingWithoutASymbol() {
        const QString drawn = QStringLiteral("+31 6 4417 2086");
        Fixture f = numberLine(drawn, QStringLiteral("+3164417 2086"), fontOf(QStringLiteral("Inter"), 13), 0, 0);
        Numbers::mendSpacing(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
    }

    // The spaces inside a number written in groups follow its ink: the
    // advance from one digit to the next, not the gap between their ink.
    void numberSpacing_data() {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a space missed") << "+33 6 11 13 26 18" << "+33 611 13 26 18" << "+33 6 11 13 26 18";
        QTest::newRow("spaces missed after the code") << "+44 7700 900355" << "+447700900355" << "+44 7700 900355";
        QTest::newRow("a space read inside 11") << "+33 6 11 13 26 18" << "+33 6 1 1 13 26 18" << "+33 6 11 13 26 18";
        QTest::newRow("a space read in a group") << "06 12 34 56 78" << "06 12 3 4 56 78" << "06 12 34 56 78";
        QTest::newRow("read right") << "+33 6 11 13 26 18" << "+33 6 11 13 26 18" << "+33 6 11 13 26 18";
        QTest::newRow("a digit lost") << "+33 6 16 67 70 52" << "+33 16 67 70 52" << "+33 16 67 70 52";
        QTest::newRow("too short for a phone number") << "20 24" << "2024" << "2024";
    }

    void numberSpacing() {
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        Fixture f = number(drawn, read);
        Numbers::mendSpacing(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        // One word per group and one glyph per character, each over its own cell.
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Word& w : std::as_const(f.line.words)) {
            QVERIFY(w.start >= 0 && w.start + w.length <= f.line.text.size());
            QVERIFY(!f.line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
        }
        QCOMPARE(f.line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
        if (expected != read) {
            for (qsizetype k = 0; k < f.line.glyphs.size(); ++k) {
                const OCR::Glyph& g = f.line.glyphs[k];
                QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
                const int cell = 10 + 10 * int(k) + 5 * int(expected.left(g.start).count(QLatin1Char(' ')));
                QVERIFY2(g.box.left() >= cell && g.box.right() <= cell + 10, qPrintable(QString::number(k)));
            }
        }
    }

    // A capital O inside a number is its zero; words that are no number, or
    // too short to tell, keep their O's.
    void mendZeros_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zeros") << "Row OO1 item 1 of the list" << "Row 001 item 1 of the list";
        QTest::newRow("one leading zero") << "Row O61 item 61" << "Row 061 item 61";
        QTest::newRow("zeros inside") << "since 2OO5, 1O0 left" << "since 2005, 100 left";
        QTest::newRow("a date") << "2O26-04-22" << "2026-04-22";
        QTest::newRow("too short") << "O2 and 1O" << "O2 and 1O";
        QTest::newRow("no digit but zero") << "OO0 and OOO" << "OO0 and OOO";
        QTest::newRow("letters in the word") << "CO2 GO42 O1a3" << "CO2 GO42 O1a3";
        QTest::newRow("small o") << "o61 and 1o1" << "o61 and 1o1";
    }
    void mendZeros() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        Numbers::mendZeros(line);
        QCOMPARE(line.text, expected);
    }
};

QTEST_MAIN(NumbersTest)
#include "NumbersTest.moc"
