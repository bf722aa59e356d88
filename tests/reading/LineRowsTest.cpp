// Putting back together a line that page layout cut into pieces.

#include "reading/LineRows.h"

#include <QtTest>

using namespace pictova;

namespace {

// A line as the recogniser gives it: monospace glyphs `advance` wide from
// `left`, `height` high from `top`; words and glyphs with their boxes.
OCR::Line piece(const QString& text, double left, double top, double height = 15, double advance = 7) {
    OCR::Line line;
    line.text = text;
    // Both the line and, below, its words get this confidence, so a joined line can be checked
    // against one known value.
    line.confidence = 0.9;
    line.box = QRectF(left, top, advance * text.size(), height);
    qsizetype start = 0;
    // The loop runs one step past the last character, so the end of the text closes the last word
    // just as a space does.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(' ')) {
            line.glyphs.append(OCR::Glyph{i, 1, QRectF(left + advance * i, top, advance, height)});
            continue;
        }
        // The test skips empty words where spaces lead, trail or stand side by side. A word from
        // character 4 to 7 gets start 4, length 3 and a box 21 pixels wide at the default advance.
        if (i > start) line.words.append(OCR::Word{start, i - start, QRectF(left + advance * start, top, advance * (i - start), height), 0.9});
        start = i + 1;
    }
    return line;
}

// A gutter beside code: one stretch per row, 20 pixels apart, 14 high,
// glyphs 8 wide, on a shared left edge (or right edge, for numbers set to
// the right) at x 20..52; "~" is a row without one (a hunk header). With
// code, every row also holds a line of code from x 100. Stretches where
// nothing was read are two glyphs wide.
struct Column {
    // Boxes and texts run in parallel and are what the code under test is given. The rows list
    // covers the gutter stretches alone, so its size is also the index of the first line of code.
    QList<QRectF> boxes;
    QStringList texts;
    QList<int> rows;  // of each gutter stretch
};

// Gutter stretches are added before the code, which the tests rely on to tell the two apart by
// index. The index in the input is the row: "101" as item 4 lies at y 180, from x 20 to 44 when
// set to the left and from 28 to 52 when set to the right.
Column gutterOf(const QStringList& numbers, bool toTheRight, bool code) {
    Column c;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == QLatin1String("~")) continue;
        const double width = 8.0 * std::max<qsizetype>(2, numbers[i].size());
        c.boxes.append(QRectF(toTheRight ? 52 - width : 20, 100 + 20 * i, width, 14));
        c.texts.append(numbers[i]);
        c.rows.append(int(i));
    }
    // Rows marked "~" get their line of code too, so a row without a number still has text beside
    // it. Without code, the column stands alone on the page.
    if (code) {
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            c.boxes.append(QRectF(100, 100 + 20 * i, 240, 14));
            c.texts.append(QStringLiteral("  retries: 3"));
        }
    }
    return c;
}

QStringList texts(const QList<OCR::Line>& lines) {
    QStringList out;
    for (const OCR::Line& l : lines) out << l.text;
    return out;
}

}  // namespace

// The tests build boxes and texts by hand, with no picture and no recogniser, so each expected
// result follows from plain arithmetic on places. Joining changes the list it is given; the two
// number column searches return indexes or boxes that the tests map back to rows.
class LineRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each case places a piece by counting glyphs of 7 pixels from the left edge of the one
    // before. A start at the count of its characters touches it, one more leaves the blank of a
    // space, and one less lays the first glyph over its last. Here the 23 characters up to "+49"
    // are followed at place 24, so a space is due, and the date lies one pixel lower yet belongs
    // to the row.
    void joinsPiecesOfARow_data() {
        QTest::addColumn<QList<OCR::Line>>("lines");
        QTest::addColumn<QStringList>("joined");
        // Layout gives the middle of a log line first and its date last.
        QTest::newRow("log line in three pieces")
            << QList<OCR::Line>{piece(QStringLiteral("05:56:48.442 phone=\"+49"), 95, 100),
                                piece(QStringLiteral("151 53102223\" country=FR"), 95 + 7 * 24, 100),
                                piece(QStringLiteral("2026-03-16"), 18, 101)}
            << QStringList{QStringLiteral("2026-03-16 05:56:48.442 phone=\"+49 151 53102223\" country=FR")};
        // The text runs from left to right, but the place in the list is that of the piece met
        // first: the joined line stands second, where "level=INFO" was, though it begins with the
        // date from the end of the list.
        QTest::newRow("the joined line keeps the first piece's place")
            << QList<OCR::Line>{piece(QStringLiteral("Logs"), 18, 80), piece(QStringLiteral("level=INFO"), 95, 100),
                                piece(QStringLiteral("next row"), 18, 120), piece(QStringLiteral("2026-03-16"), 18, 100)}
            << QStringList{QStringLiteral("Logs"), QStringLiteral("2026-03-16 level=INFO"), QStringLiteral("next row")};
        // Both pieces read the glyph at the cut: the one that goes on from it is kept.
        QTest::newRow("pieces that both read the glyph at the cut")
            << QList<OCR::Line>{piece(QStringLiteral("2026-03-17 level:"), 18, 100), piece(QStringLiteral("=DEBUG method=POST"), 18 + 7 * 16, 100)}
            << QStringList{QStringLiteral("2026-03-17 level=DEBUG method=POST")};
        // The first piece has 14 characters and the second starts at place 13, so both colons lie
        // at x 109 to 116 and one of them has to go.
        QTest::newRow("pieces that both read a colon")
            << QList<OCR::Line>{piece(QStringLiteral("2026-03-27 09:"), 18, 100), piece(QStringLiteral(":18:15.599 level=ERROR"), 18 + 7 * 13, 100)}
            << QStringList{QStringLiteral("2026-03-27 09:18:15.599 level=ERROR")};
        // The overlap is again one glyph wide, but the "=" is a word of its own in the first
        // piece, not the end of one, so both are kept.
        QTest::newRow("a glyph at the cut that stands alone keeps its space")
            << QList<OCR::Line>{piece(QStringLiteral("total ="), 18, 100), piece(QStringLiteral("=42"), 18 + 7 * 6, 100)}
            << QStringList{QStringLiteral("total = =42")};
        // The second row starts just 7 pixels right of where the first ends, as the next word of a
        // line would. What keeps them apart is their height on the page: 15 pixels high and 20
        // apart, they do not overlap.
        QTest::newRow("rows stay apart")
            << QList<OCR::Line>{piece(QStringLiteral("first row"), 10, 100), piece(QStringLiteral("second row"), 80, 120),
                                piece(QStringLiteral("third row"), 10, 140)}
            << QStringList{QStringLiteral("first row"), QStringLiteral("second row"), QStringLiteral("third row")};
        // The name ends at x 66 and the address starts at 90. That gap of 24 pixels is more than
        // three glyphs, where a space takes one.
        QTest::newRow("table cells stay apart")
            << QList<OCR::Line>{piece(QStringLiteral("Jane Doe"), 10, 100), piece(QStringLiteral("jane@example.com"), 10 + 56 + 24, 100)}
            << QStringList{QStringLiteral("Jane Doe"), QStringLiteral("jane@example.com")};
        // The small text lies within the title's height and 6 pixels from its end, so position
        // alone would join them; it is half as high, 14 pixels against 28.
        QTest::newRow("a title beside small text stays apart")
            << QList<OCR::Line>{piece(QStringLiteral("Invoices"), 10, 100, 28, 14), piece(QStringLiteral("3 new"), 10 + 112 + 6, 108, 14)}
            << QStringList{QStringLiteral("Invoices"), QStringLiteral("3 new")};
        // Shifted by 2 pixels, the readings share 82 of their 84 pixels. That is far more than the
        // one glyph two pieces may share at a cut, and joining them would write the amount twice.
        QTest::newRow("two readings over the same ink stay apart")
            << QList<OCR::Line>{piece(QStringLiteral("amount=42.10"), 10, 100), piece(QStringLiteral("amount=42.10"), 12, 100)}
            << QStringList{QStringLiteral("amount=42.10"), QStringLiteral("amount=42.10")};
        // In monospace text a space leaves a whole place blank; pieces cut
        // between two letters of a key are one word again.
        QTest::newRow("a key cut between two letters")
            << QList<OCR::Line>{piece(QStringLiteral("export KEY=\"GYnBGnjZTMt"), 10, 100), piece(QStringLiteral("yL6bbXUC\""), 10 + 7 * 23, 100)}
            << QStringList{QStringLiteral("export KEY=\"GYnBGnjZTMtyL6bbXUC\"")};
        // One place further right than in the case before, at 24 instead of 23, a blank is left
        // and the space must come back.
        QTest::newRow("a cut at a space keeps it")
            << QList<OCR::Line>{piece(QStringLiteral("export KEY=\"GYnBGnjZTMt"), 10, 100), piece(QStringLiteral("yL6bbXUC\""), 10 + 7 * 24, 100)}
            << QStringList{QStringLiteral("export KEY=\"GYnBGnjZTMt yL6bbXUC\"")};
        // These pieces touch as the key's do, but with 7 and 6 characters they are short, and
        // touching alone does not make them one word.
        QTest::newRow("a cut inside a short piece keeps the space")
            << QList<OCR::Line>{piece(QStringLiteral("KEY=GYn"), 10, 100), piece(QStringLiteral("BGnjZT"), 10 + 7 * 7, 100)}
            << QStringList{QStringLiteral("KEY=GYn BGnjZT")};
        QTest::newRow("nothing") << QList<OCR::Line>{} << QStringList{};
    }
    void joinsPiecesOfARow() {
        QFETCH(QList<OCR::Line>, lines);
        QFETCH(QStringList, joined);
        LineRows::joinPieces(lines);
        QCOMPARE(texts(lines), joined);
        // Words and glyphs still point into the text, one word to each run of letters.
        for (const OCR::Line& l : std::as_const(lines)) {
            // This catches a cut word whose text was closed up but whose halves were left as two
            // entries. For the key, the pieces bring two words and one, and the joined line must
            // hold two.
            QCOMPARE(l.words.size(), l.text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
            for (const OCR::Word& w : l.words) QVERIFY(!l.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
            for (const OCR::Glyph& g : l.glyphs) QVERIFY(l.text.at(g.start) != QLatin1Char(' '));
        }
    }

    // Each space put in at a cut is shown to the judge, which may make it
    // what the ink shows there; its word boxes stay as they were.
    void judgesTheSpacesAtCuts() {
        QList<OCR::Line> lines{piece(QStringLiteral("05:56:48.442 phone=\"+49"), 95, 100),
                               piece(QStringLiteral("151 53102223\" country=FR"), 95 + 7 * 24, 100),
                               piece(QStringLiteral("2026-03-16"), 18, 101)};
        QList<QChar> before;
        // The judge gets the line and the index of the space put in. A cut has text before it, so
        // looking one character back is within the line. Swapping one character for another keeps
        // the length, so the starts of words and glyphs stay right.
        LineRows::joinPieces(lines, [&](OCR::Line& line, qsizetype space) {
            before << line.text.at(space - 1);
            QCOMPARE(line.text.at(space), QLatin1Char(' '));
            line.text[space] = QLatin1Char('_');
        });
        // Two cuts give two calls, the one after "+49" before the one after the date. The spaces
        // that the pieces held themselves, as before "phone", are not put to the judge and stay in
        // the text below.
        QCOMPARE(before, (QList<QChar>{QLatin1Char('9'), QLatin1Char('6')}));
        QCOMPARE(texts(lines), QStringList{QStringLiteral("2026-03-16_05:56:48.442 phone=\"+49_151 53102223\" country=FR")});
    }

    // An empty string is a stretch that was found but gave no text, and it counts as a doubt like
    // wrong letters do; "~" has no stretch at all, so it can't be one.
    void findsLineNumbersReadAsLetters_data() {
        QTest::addColumn<QStringList>("gutter");
        QTest::addColumn<bool>("toTheRight");
        QTest::addColumn<bool>("code");
        QTest::addColumn<QList<int>>("doubts");  // rows
        QTest::newRow("letters for digits, and a number not read")
            << QStringList{"97", "98", "a", "LOO", "101", "", "LO3", "104"} << false << true << QList<int>{2, 3, 5, 6};
        QTest::newRow("numbers set to the right")
            << QStringList{"7", "8", "9", "IO", "11", "12"} << true << true << QList<int>{3};
        // The numbers jump from 41 to 56 over the header, so a column need not count up by one
        // from row to row, nor have a stretch on every row.
        QTest::newRow("a hunk header between the numbers")
            << QStringList{"40", "41", "~", "~", "LE", "56", "57"} << false << true << QList<int>{4};
        QTest::newRow("all numbers read") << QStringList{"9", "10", "11", "12"} << false << true << QList<int>{};
        QTest::newRow("no text beside the column") << QStringList{"97", "98", "99", "LOO", "101"} << false << false << QList<int>{};
        QTest::newRow("too few numbers") << QStringList{"12", "13", "LE"} << false << true << QList<int>{};
        QTest::newRow("a column mostly of words")
            << QStringList{"Kim", "Ray", "Max", "Eve", "12", "13", "14", "IO"} << false << true << QList<int>{};
        // Three numbers are enough here to cast doubt on six stretches of letters, while in the
        // case before three numbers among four ordinary words cast none, not even on "IO".
        QTest::newRow("most numbers read as letters")
            << QStringList{"97", "98", "99", "LOO", "LOL", "LO2", "LO3", "LOE", "LOE"} << false << true << QList<int>{3, 4, 5, 6, 7, 8};
        QTest::newRow("a word that is no number")
            << QStringList{"12", "13", "14", "N/A", "15"} << false << true << QList<int>{};
        // Five rows without a stretch part "LO" from the last number, so it is not taken as part
        // of the column; the two rows of the hunk header above did not part it.
        QTest::newRow("far below the column")
            << QStringList{"1", "2", "3", "~", "~", "~", "~", "~", "LO"} << false << true << QList<int>{};
    }
    void findsLineNumbersReadAsLetters() {
        QFETCH(QStringList, gutter);
        QFETCH(bool, toTheRight);
        QFETCH(bool, code);
        QFETCH(QList<int>, doubts);
        const Column c = gutterOf(gutter, toTheRight, code);
        QList<int> found;
        for (qsizetype i : LineRows::numberColumnDoubts(c.boxes, c.texts)) {
            QVERIFY(i < c.rows.size());  // never a line of code
            found.append(c.rows[i]);
        }
        // The order counts as well: doubts are expected from the top row down.
        QCOMPARE(found, doubts);
    }

    // A gap is a row with text beside the column but no stretch in it, lying between numbers that
    // were read. A stretch read as letters has a box already and is left to the search for doubts.
    // Three numbers are too few here, as "7", "9" and "10" show.
    void findsLineNumbersNotFound_data() {
        QTest::addColumn<QStringList>("gutter");
        QTest::addColumn<bool>("toTheRight");
        QTest::addColumn<bool>("code");
        QTest::addColumn<QList<int>>("gaps");  // rows
        QTest::newRow("a number not found") << QStringList{"98", "99", "~", "101", "102"} << false << true << QList<int>{2};
        QTest::newRow("numbers set to the right") << QStringList{"8", "9", "~", "11", "12", "~", "14"} << true << true << QList<int>{2, 5};
        QTest::newRow("all found") << QStringList{"7", "8", "9", "10"} << false << true << QList<int>{};
        QTest::newRow("read as letters, so found") << QStringList{"7", "8", "LO", "10", "11"} << false << true << QList<int>{};
        QTest::newRow("too few numbers") << QStringList{"7", "~", "9", "10"} << false << true << QList<int>{};
        QTest::newRow("rows past the column's ends") << QStringList{"~", "7", "8", "9", "10", "~"} << false << true << QList<int>{};
        QTest::newRow("no text beside the column") << QStringList{"7", "8", "~", "10", "11"} << false << false << QList<int>{};
    }
    void findsLineNumbersNotFound() {
        QFETCH(QStringList, gutter);
        QFETCH(bool, toTheRight);
        QFETCH(bool, code);
        QFETCH(QList<int>, gaps);
        const Column c = gutterOf(gutter, toTheRight, code);
        QList<int> found;
        for (const LineRows::Gap& gap : LineRows::numberColumnGaps(c.boxes, c.texts)) {
            // In the column, on the row of the text it names.
            const int row = qRound((gap.box.center().y() - 107) / 20);
            found.append(row);
            // Rounding to a row would hide a box some pixels off, so its centre must match
            // exactly: stretches are 14 high from y 100, which puts row 2 at 147.
            QCOMPARE(gap.box.center().y(), 107.0 + 20 * row);
            if (toTheRight) QCOMPARE(gap.box.right(), 52.0);
            else QCOMPARE(gap.box.left(), 20.0);
            QVERIFY(gap.box.right() < 100);
            // The index must name a line of code, and these follow the gutter stretches. With 98,
            // 99, 101 and 102 found on five rows, the code has indexes 4 to 8, and the gap on row
            // 2 lies beside index 6.
            QVERIFY(gap.beside >= c.rows.size() && gap.beside < c.boxes.size());
            QCOMPARE(c.boxes[gap.beside].center().y(), gap.box.center().y());
        }
        QCOMPARE(found, gaps);
    }

    // The joined line's words and glyphs point at their own characters and
    // keep their boxes, so an item spanning the cut is hidden whole.
    void joinedLineKeepsItsBoxes() {
        // The pieces are kept unchanged beside the list that is joined, so that each glyph can be
        // traced back to where it was drawn.
        const QList<OCR::Line> pieces{piece(QStringLiteral("phone=\"+49"), 100, 50),
                                      piece(QStringLiteral("151 53102223\""), 177, 50), piece(QStringLiteral("2026-03-16"), 20, 50)};
        QList<OCR::Line> lines = pieces;
        LineRows::joinPieces(lines);
        QCOMPARE(lines.size(), 1);
        const OCR::Line& line = lines.first();
        // The box is the union of the three: from the date's left edge at 20 to 177 + 7 * 13 =
        // 268, which is 248 wide.
        QCOMPARE(line.box, QRectF(20, 50, 248, 15));
        QStringList words;
        for (const OCR::Word& w : line.words) words << line.text.mid(w.start, w.length);
        QCOMPARE(words, (QStringList{"2026-03-16", "phone=\"+49", "151", "53102223\""}));
        // Every glyph names the character drawn in its box.
        QCOMPARE(line.glyphs.size(), 10 + 10 + 12);
        for (const OCR::Glyph& g : line.glyphs) {
            // The pieces do not overlap, so the centre of a glyph's box lies in one of them. Its
            // distance from that piece's left edge, divided by 7, is its place in the piece's
            // text: x 205 in the piece from 177 gives place 4, the "5" after the space.
            const auto drawn = std::find_if(pieces.begin(), pieces.end(), [&](const OCR::Line& p) { return p.box.contains(g.box.center()); });
            QVERIFY(drawn != pieces.end());
            QCOMPARE(line.text.at(g.start), drawn->text.at(qsizetype((g.box.left() - drawn->box.left()) / 7)));
        }
        const qsizetype at = line.text.indexOf(QStringLiteral("+49 151 53102223"));
        QVERIFY(at > 0);
        // The 16 characters run from the first piece into the second, across the space put in at
        // the cut, which has no glyph of its own. The box must reach over both, from 149 to 261.
        const std::optional<QRectF> box = line.boxFor(at, 16);
        QVERIFY(box);
        QCOMPARE(box->left(), 100 + 7 * 7.0);    // the "+"
        QCOMPARE(box->right(), 177 + 7 * 12.0);  // the last "3"
        QCOMPARE(line.confidence, 0.9);
    }
};

// The tests need no fonts and draw nothing, so they run without a GUI application.
QTEST_GUILESS_MAIN(LineRowsTest)
#include "LineRowsTest.moc"
