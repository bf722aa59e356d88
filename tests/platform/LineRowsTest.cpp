// Putting back together a line that page layout cut into pieces.

#include "platform/ocr/LineRows.h"

#include <QtTest>

using namespace pictova;

namespace {

// A line as the recogniser gives it: monospace glyphs `advance` wide from
// `left`, `height` high from `top`; words and glyphs with their boxes.
OCR::Line piece(const QString& text, double left, double top, double height = 15, double advance = 7) {
    // Each character takes one cell of `advance`, spaces included, so the character at index i has
    // its left edge at left + advance * i. The expected boxes below rest on this arithmetic.
    OCR::Line line;
    line.text = text;
    line.confidence = 0.9;
    line.box = QRectF(left, top, advance * text.size(), height);
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the text closes the last word just
    // as a space does. "3 new" closes a word at index 1 (start 0, length 1) and another at index 5
    // (start 2, length 3).
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(' ')) {
            // Spaces get no glyph, so a glyph's place in this list is not its place in the text;
            // the index stored in it is.
            line.glyphs.append(OCR::Glyph{i, 1, QRectF(left + advance * i, top, advance, height)});
            continue;
        }
        // Without this test, a leading space or two spaces in a row would add a word of length
        // zero.
        if (i > start) line.words.append(OCR::Word{start, i - start, QRectF(left + advance * start, top, advance * (i - start), height), 0.9});
        start = i + 1;
    }
    return line;
}

QStringList texts(const QList<OCR::Line>& lines) {
    QStringList out;
    for (const OCR::Line& l : lines) out << l.text;
    return out;
}

}  // namespace

class LineRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsPiecesOfARow_data() {
        QTest::addColumn<QList<OCR::Line>>("lines");
        QTest::addColumn<QStringList>("joined");
        // Layout gives the middle of a log line first and its date last.
        QTest::newRow("log line in three pieces")
            << QList<OCR::Line>{piece(QStringLiteral("05:56:48.442 phone=\"+49"), 95, 100),
                                piece(QStringLiteral("151 53102223\" country=FR"), 95 + 7 * 24, 100),
                                piece(QStringLiteral("2026-03-16"), 18, 101)}
            << QStringList{QStringLiteral("2026-03-16 05:56:48.442 phone=\"+49 151 53102223\" country=FR")};
        // The date stands leftmost but comes last in the list. Text is ordered by position on the
        // row, while the result takes the list place of "level=INFO", between its neighbours.
        QTest::newRow("the joined line keeps the first piece's place")
            << QList<OCR::Line>{piece(QStringLiteral("Logs"), 18, 80), piece(QStringLiteral("level=INFO"), 95, 100),
                                piece(QStringLiteral("next row"), 18, 120), piece(QStringLiteral("2026-03-16"), 18, 100)}
            << QStringList{QStringLiteral("Logs"), QStringLiteral("2026-03-16 level=INFO"), QStringLiteral("next row")};
        // The first piece has 17 characters and ends at 137, the second starts at 130: they
        // overlap by one glyph. Both readings of it stay, with a space between them.
        QTest::newRow("pieces that both read the glyph at the cut")
            << QList<OCR::Line>{piece(QStringLiteral("2026-03-17 level:"), 18, 100), piece(QStringLiteral("=DEBUG method=POST"), 18 + 7 * 16, 100)}
            << QStringList{QStringLiteral("2026-03-17 level: =DEBUG method=POST")};
        // The first row ends at 73 and the second starts at 80, close enough sideways to join.
        // Only the height tells them apart: 100 to 115 against 120 to 135.
        QTest::newRow("rows stay apart")
            << QList<OCR::Line>{piece(QStringLiteral("first row"), 10, 100), piece(QStringLiteral("second row"), 80, 120),
                                piece(QStringLiteral("third row"), 10, 140)}
            << QStringList{QStringLiteral("first row"), QStringLiteral("second row"), QStringLiteral("third row")};
        // The gap is 24, more than three glyphs, where the pieces that join have one glyph between
        // them.
        QTest::newRow("table cells stay apart")
            << QList<OCR::Line>{piece(QStringLiteral("Jane Doe"), 10, 100), piece(QStringLiteral("jane@example.com"), 10 + 56 + 24, 100)}
            << QStringList{QStringLiteral("Jane Doe"), QStringLiteral("jane@example.com")};
        // The gap is only 6 and the small text lies within the title's height, so the size of the
        // text has to keep them apart: 28 high against 14.
        QTest::newRow("a title beside small text stays apart")
            << QList<OCR::Line>{piece(QStringLiteral("Invoices"), 10, 100, 28, 14), piece(QStringLiteral("3 new"), 10 + 112 + 6, 108, 14)}
            << QStringList{QStringLiteral("Invoices"), QStringLiteral("3 new")};
        // These overlap by 82 of their 84 units, unlike the single shared glyph above. Joining
        // them would double the text.
        QTest::newRow("two readings over the same ink stay apart")
            << QList<OCR::Line>{piece(QStringLiteral("amount=42.10"), 10, 100), piece(QStringLiteral("amount=42.10"), 12, 100)}
            << QStringList{QStringLiteral("amount=42.10"), QStringLiteral("amount=42.10")};
        QTest::newRow("nothing") << QList<OCR::Line>{} << QStringList{};
    }
    void joinsPiecesOfARow() {
        QFETCH(QList<OCR::Line>, lines);
        QFETCH(QStringList, joined);
        LineRows::joinPieces(lines);
        QCOMPARE(texts(lines), joined);
    }

    // The joined line's words and glyphs point at their own characters and
    // keep their boxes, so an item spanning the cut is hidden whole.
    void joinedLineKeepsItsBoxes() {
        // Given in the order middle, right, left. The pieces cover 100 to 170, 177 to 268 and 20
        // to 90, so the joined box runs from 20 to 268, which is 248 wide. The list stays
        // unchanged as the reference for the glyph check.
        const QList<OCR::Line> pieces{piece(QStringLiteral("phone=\"+49"), 100, 50),
                                      piece(QStringLiteral("151 53102223\""), 177, 50), piece(QStringLiteral("2026-03-16"), 20, 50)};
        QList<OCR::Line> lines = pieces;
        LineRows::joinPieces(lines);
        QCOMPARE(lines.size(), 1);
        const OCR::Line& line = lines.first();
        QCOMPARE(line.box, QRectF(20, 50, 248, 15));
        QStringList words;
        for (const OCR::Word& w : line.words) words << line.text.mid(w.start, w.length);
        QCOMPARE(words, (QStringList{"2026-03-16", "phone=\"+49", "151", "53102223\""}));
        // Every glyph names the character drawn in its box.
        QCOMPARE(line.glyphs.size(), 10 + 10 + 12);
        // Finds the piece a glyph came from by the centre of its box, which lies in one piece only
        // as these don't overlap. The distance from that piece's left edge, divided by 7, is the
        // index of the character there.
        for (const OCR::Glyph& g : line.glyphs) {
            const auto drawn = std::find_if(pieces.begin(), pieces.end(), [&](const OCR::Line& p) { return p.box.contains(g.box.center()); });
            QVERIFY(drawn != pieces.end());
            QCOMPARE(line.text.at(g.start), drawn->text.at(qsizetype((g.box.left() - drawn->box.left()) / 7)));
        }
        // The 16 characters begin in one piece and end in another, and stop short of the closing
        // quote.
        const qsizetype at = line.text.indexOf(QStringLiteral("+49 151 53102223"));
        QVERIFY(at > 0);
        const std::optional<QRectF> box = line.boxFor(at, 16);
        QVERIFY(box);
        QCOMPARE(box->left(), 100 + 7 * 7.0);    // the "+"
        QCOMPARE(box->right(), 177 + 7 * 12.0);  // the last "3"
        // All three pieces have this confidence, so joining must neither raise nor lower it.
        QCOMPARE(line.confidence, 0.9);
    }
};

QTEST_GUILESS_MAIN(LineRowsTest)
#include "LineRowsTest.moc"
