#include "platform/Fonts.h"
#include "reading/Marks.h"
#include "reading/OCR.h"
#include "reading/TextContrast.h"

#include <QFontInfo>
#include <QtTest>

#include "support/DrawnText.h"
#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

const QString kMono = QStringLiteral("DejaVu Sans Mono");

// A line "55" + drawn, read as "55?": each glyph's box over its own cell.
OCR::Line readAsQuestionMark(const QString& drawn, QImage& stretched) {
    const QFont font = fontOf(kMono, 16);
    const QFontMetricsF m(font);
    QImage picture = page(120, 30, false);
    QPainter p(&picture);
    text(p, QStringLiteral("55") + drawn, QPointF(4, 4), font, inkOf(false));
    p.end();
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    stretched = TextContrast::stretchedLocally(grey);
    OCR::Line line;
    line.text = QStringLiteral("55?");
    const double step = m.horizontalAdvance(QLatin1Char('5'));
    for (int i = 0; i < 3; ++i) line.glyphs.append(OCR::Glyph{i, 1, QRectF(4 + i * step, 4 + m.ascent() - m.capHeight(), step, m.capHeight())});
    line.words.append(OCR::Word{0, 3, QRectF(4, 4, 3 * step, m.height()), 0.9});
    line.box = line.words.front().box;
    return line;
}

// Draws the rows one under another, 40 pixels apart, on a light page.
QImage drawnRows(const QStringList& rows, const QFont& font) {
    QImage picture = page(520, 40 * int(rows.size()) + 20, false);
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(16, 16 + 40 * i), font, inkOf(false));
    p.end();
    return picture;
}

// Glyphs of a small terminal bitmap font, one pixel a dot, 5 x 9.
const QStringList kBitmapSeven = {"#####", "....#", "...#.", "...#.", "..#..", "..#..", ".#...", ".#...", ".#..."};
const QStringList kBitmapQuestion = {".###.", "#...#", "....#", "....#", "...#.", "..#..", "..#..", ".....", "..#.."};
const QStringList kBitmapNumberSign = {".....", ".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#.", "....."};
const QStringList kBitmapFive = {"#####", "#....", "#....", "####.", "....#", "....#", "....#", "#...#", ".###."};

// A line of bitmap glyphs, one every 6 pixels from x = 4, y = 4, read as
// `read`: one glyph box over each cell, and where `read` has one character
// more than there are cells, the extra one (at `twice`) over the same cell
// as the character after it.
OCR::Line bitmapLine(const QList<QStringList>& cells, const QString& read, int twice, QImage& stretched) {
    stretched = QImage(8 + 6 * int(cells.size()), 20, QImage::Format_Grayscale8);
    stretched.fill(255);
    for (int c = 0; c < cells.size(); ++c)
        for (int y = 0; y < cells[c].size(); ++y)
            for (int x = 0; x < cells[c][y].size(); ++x)
                if (cells[c][y].at(x) == QLatin1Char('#')) stretched.setPixel(4 + 6 * c + x, 4 + y, 0);
    OCR::Line line;
    line.text = read;
    for (int i = 0, cell = 0; i < read.size(); ++i) {
        const double left = 4 + 6 * cell;
        line.glyphs.append(OCR::Glyph{i, 1, i == twice ? QRectF(left, 4, 3, 9) : QRectF(left, 4, 5, 9)});
        if (i != twice) ++cell;
    }
    line.words.append(OCR::Word{0, read.size(), QRectF(4, 4, 6 * cells.size(), 9), 0.9});
    line.box = line.words.front().box;
    return line;
}

}  // namespace

class MarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QCOMPARE(QFontInfo(fontOf(kMono, 16)).family(), kMono);
    }

    // A question mark read after digits is a seven where its ink is one
    // stroke; a real question mark, its dot apart, stays.
    void sevensAmongDigits_data() {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven") << QStringLiteral("7") << QStringLiteral("557");
        QTest::newRow("question mark") << QStringLiteral("?") << QStringLiteral("55?");
    }
    void sevensAmongDigits() {
        QFETCH(QString, drawn);
        QFETCH(QString, expected);
        QImage stretched;
        OCR::Line line = readAsQuestionMark(drawn, stretched);
        Marks::mendSevens(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
    }

    // The same in a small bitmap font, where a question mark's dot is a
    // single pixel and the recogniser reads a seven as a number sign too,
    // or reads it twice, as a number sign and as itself.
    void sevensOfABitmapFont_data() {
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("twice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven read as a question mark") << QList<QStringList>{kBitmapFive, kBitmapFive, kBitmapSeven} << "55?" << -1 << "557";
        QTest::newRow("question mark") << QList<QStringList>{kBitmapFive, kBitmapFive, kBitmapQuestion} << "55?" << -1 << "55?";
        QTest::newRow("seven read as a number sign") << QList<QStringList>{kBitmapSeven, kBitmapFive} << "#5" << -1 << "75";
        QTest::newRow("number sign") << QList<QStringList>{kBitmapNumberSign, kBitmapFive} << "#5" << -1 << "#5";
        QTest::newRow("seven read twice") << QList<QStringList>{kBitmapSeven, kBitmapSeven} << "#77" << 0 << "77";
        QTest::newRow("question mark beside a seven") << QList<QStringList>{kBitmapSeven, kBitmapQuestion} << "7?" << -1 << "7?";
    }
    void sevensOfABitmapFont() {
        QFETCH(QList<QStringList>, cells);
        QFETCH(QString, read);
        QFETCH(int, twice);
        QFETCH(QString, expected);
        QImage stretched;
        OCR::Line line = bitmapLine(cells, read, twice, stretched);
        Marks::mendSevens(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
    }

    // After a letter or a space a question mark ends a sentence, whatever its ink.
    void questionsStay() {
        QImage stretched;
        OCR::Line line = readAsQuestionMark(QStringLiteral("7"), stretched);
        line.text = QStringLiteral("5 ?");
        Marks::mendSevens(line, stretched, QPoint());
        QCOMPARE(line.text, QStringLiteral("5 ?"));
    }

    // A period or an underscore run into the letters beside it is put back
    // where its ink lies (a period only in words of addresses and numbers);
    // a hyphen read over a period's ink becomes the period.
    void restoreMarks_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a period after an initial") << "rsharma@acme.io" << 0 << "period" << "r.sharma@acme.io";
        QTest::newRow("a period between digits") << "152.11143" << 5 << "period" << "152.11.143";
        QTest::newRow("a period in a word of prose") << "rosemary" << 0 << "period" << "rosemary";
        QTest::newRow("nothing drawn") << "rsharma@acme.io" << 0 << "" << "rsharma@acme.io";
        QTest::newRow("a hyphen over a period") << "y-garcia@acme.io" << -1 << "dot" << "y.garcia@acme.io";
        QTest::newRow("a hyphen drawn") << "y-garcia@acme.io" << -1 << "stroke" << "y-garcia@acme.io";
        QTest::newRow("an underscore") << "livehob7" << 3 << "underscore" << "live_hob7";
        QTest::newRow("an underscore read") << "live_hob7" << 4 << "underscore" << "live_hob7";
        QTest::newRow("an underscore under the next box") << "expiresat" << 6 << "swallowed" << "expires_at";
        QTest::newRow("an underscore under the box before") << "rotatedat" << 6 << "stretched" << "rotated_at";
        QTest::newRow("an underscore just under the baseline") << "VAULTDB" << 4 << "high" << "VAULT_DB";
        QTest::newRow("an underscore read, its box astray") << "rotated_at" << 6 << "read astray" << "rotated_at";
    }

    void restoreMarks() {
        QFETCH(QString, read);
        QFETCH(int, after);
        QFETCH(QString, ink);
        QFETCH(QString, expected);
        Fixture f = oneWord(read, after, ink);
        Marks::restoreMarks(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), 1);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < f.line.glyphs.size(); ++k) QCOMPARE(f.line.glyphs[k].start, k);
        // The mark put in has its own glyph, over its ink.
        if (expected.size() > read.size()) {
            const QRectF drawn = ink == QLatin1String("period") ? QRectF(10 + 10 * after + 7, 24, 2, 2)
                                                                  : QRectF(10 + 10 * after + 6, 27, 4, 2);
            QCOMPARE(f.line.boxFor(after + 1, 1), std::optional<QRectF>(drawn));
            // and the glyph after it starts beyond it.
            QVERIFY(f.line.glyphs[after + 2].box.left() >= drawn.right());
        }
    }

    // The middle dots are read before the periods are put back: a hyphen
    // read over a period's ink stays for that, however high the line's
    // letters reach above and below it, and becomes the period.
    void middleDotsLeavePeriods() {
        Fixture f = oneWord(QStringLiteral("y-garcia@acme.io"), -1, QStringLiteral("dot"));
        // The y, the g and the @ reach below the baseline, the i's dot above.
        f.line.box.adjust(0, -4, 0, 4);
        Marks::mendMiddleDots(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, QStringLiteral("y-garcia@acme.io"));
        Marks::restoreMarks(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, QStringLiteral("y.garcia@acme.io"));
    }

    // A curly quote paired with a straight one is straight; curly pairs,
    // lone quotes and apostrophes stay.
    void mendQuotePairs_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opening") << "password: \u201CduaBLOfYijEp\"," << "password: \"duaBLOfYijEp\",";
        QTest::newRow("closing") << "region = \"eu-west-2\u201D) {" << "region = \"eu-west-2\") {";
        QTest::newRow("second pair") << "{\"status\": \"ok\", \u201Cuptime\":2}" << "{\"status\": \"ok\", \"uptime\":2}";
        QTest::newRow("single") << "secret: \u2018361d8e6e',"
                                << "secret: '361d8e6e',";
        QTest::newRow("curly pair") << "she said \u201Chello\u201D" << "she said \u201Chello\u201D";
        QTest::newRow("lone") << "\u201CQuoted text" << "\u201CQuoted text";
        QTest::newRow("apostrophe") << "don\u2019t 'touch'" << "don\u2019t 'touch'";
    }

    void mendQuotePairs() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        line.words = {OCR::Word{0, read.size(), QRectF(0, 0, 100, 20), 0.9}};
        Marks::mendQuotePairs(line);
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
        Marks::mendDoubledPeriods(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), read.size() - read.count(QLatin1Char(' ')) - (read.size() - expected.size()));
    }

    // Small triangles and middle dots that part the steps of a path or the
    // words of a byline, which the recogniser reads as guillemets, arrows,
    // hyphens and colons, are read as themselves, with the spaces around
    // them; hyphens, pluses and colons stay.
    // Each row names the texts that come back exactly.
    void trianglesAndMiddleDots_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<QStringList>("exact");
        const QString steps = QString::fromUtf8("Step 1 \u25B8 Step 2 \u25B8 Done"), files = QString::fromUtf8("Files \u25B8 Reports \u25B8 2026");
        const QString dots = QString::fromUtf8("Home \u00B7 Settings \u00B7 Account");
        QTest::newRow("Inter 13") << "Inter" << 13 << QStringList{steps, files, dots};
        QTest::newRow("Inter 16") << "Inter" << 16 << QStringList{steps, files, dots};
        // The proportional face sets the spaces around its dots narrow, and
        // the recogniser's box of the first dot strays over the letter
        // before it or over the line's whole height.
        QTest::newRow("DejaVu Sans 12") << "DejaVu Sans" << 12 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans 13") << "DejaVu Sans" << 13 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans 14") << "DejaVu Sans" << 14 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans 15") << "DejaVu Sans" << 15 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans 16") << "DejaVu Sans" << 16 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans 18") << "DejaVu Sans" << 18 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans Mono 13") << "DejaVu Sans Mono" << 13 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans Mono 16") << "DejaVu Sans Mono" << 16 << QStringList{steps, files, dots};
        QTest::newRow("Liberation Sans 13") << "Liberation Sans" << 13 << QStringList{steps, files, dots};
    }
    void trianglesAndMiddleDots() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(QStringList, exact);
        const QFont font = fontOf(family, px);
        QCOMPARE(QFontInfo(font).family(), family);
        const QStringList rows = {
            QString::fromUtf8("Home \u00B7 Settings \u00B7 Account"),
            QString::fromUtf8("Step 1 \u25B8 Step 2 \u25B8 Done"),
            QString::fromUtf8("Files \u25B8 Reports \u25B8 2026"),
            QStringLiteral("name ---- value"),
            QStringLiteral("call +44 20 7946 0958 at 10:30 -> x > y"),
        };
        QStringList read;
        for (const OCR::Line& line : OCR::read(drawnRows(rows, font), false)) read << line.text;
        const QString all = read.join(QLatin1Char('\n'));
        for (const QString& t : exact) QVERIFY2(all.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + all));
        // Each mark once, and none made of the hyphens, the plus, the colon
        // or the arrows of the last rows.
        QVERIFY2(all.count(QChar(0x25B8)) == 4, qPrintable(all));
        QVERIFY2(all.count(QChar(0x00B7)) <= 2, qPrintable(all));
        QVERIFY2(read.last().contains(QStringLiteral("+44 20 7946 0958 at 10:30")), qPrintable(all));
    }

    // A line whose ink is a row of short flat bars, as hinted faces draw
    // hyphens, is read as one hyphen per bar, a space where a gap is wider
    // than a bar. A rule, a dashed line whose gaps are as wide as its
    // dashes, bars of mixed lengths and a line with letters are left as read.
    void rowsOfHyphens_data() {
        QTest::addColumn<QString>("drawn");  // "bars:w,pitch,groups" or a text
        QTest::addColumn<QString>("expected");  // empty: the line stays as read
        QTest::newRow("a rule of hyphens") << "bars:5,7,24" << QString(24, QLatin1Char('-'));
        QTest::newRow("groups of hyphens") << "bars:5,7,4 7 4" << "---- ------- ----";
        QTest::newRow("large hyphens") << "bars:9,12,3 5" << "--- -----";
        QTest::newRow("a solid rule") << "rule" << QString();
        QTest::newRow("a dashed line") << "bars:5,10,12" << QString();
        QTest::newRow("bars of mixed lengths") << "mixed" << QString();
        QTest::newRow("two hyphens") << "bars:5,7,2" << QString();
        QTest::newRow("hyphens after a word") << "name ---- value" << QString();
    }
    void rowsOfHyphens() {
        QFETCH(QString, drawn);
        QFETCH(QString, expected);
        QImage picture = page(360, 40, false);
        QPainter p(&picture);
        const int middle = 20;
        if (drawn.startsWith(QLatin1String("bars:"))) {
            const QStringList f = drawn.mid(5).split(QLatin1Char(','));
            const int width = f[0].toInt(), pitch = f[1].toInt();
            int x = 10;
            for (const QString& group : f[2].split(QLatin1Char(' '))) {
                for (int i = 0; i < group.toInt(); ++i, x += pitch) p.fillRect(QRect(x, middle, width, 2), Qt::black);
                x += 2 * pitch;
            }
        } else if (drawn == QLatin1String("rule")) {
            p.fillRect(QRect(10, middle, 200, 2), Qt::black);
        } else if (drawn == QLatin1String("mixed")) {
            int x = 10;
            for (int i = 0; i < 8; ++i) {
                const int width = i % 2 ? 5 : 14;
                p.fillRect(QRect(x, middle, width, 2), Qt::black);
                x += width + 2;
            }
        } else {
            const QFont font = fontOf(kMono, 16);
            QCOMPARE(QFontInfo(font).family(), kMono);
            text(p, drawn, QPointF(10, 10), font, inkOf(false));
        }
        p.end();
        const QImage stretched = TextContrast::stretchedLocally(picture.convertToFormat(QImage::Format_Grayscale8));
        OCR::Line line;
        line.text = QStringLiteral("as read");
        line.box = QRectF(6, 6, 340, 28);
        line.words = {OCR::Word{0, 2, QRectF(6, 6, 100, 28), 0.5}, OCR::Word{3, 4, QRectF(120, 6, 100, 28), 0.5}};
        for (qsizetype i = 0; i < line.text.size(); ++i)
            if (line.text.at(i) != QLatin1Char(' ')) line.glyphs.append(OCR::Glyph{i, 1, QRectF(6 + 14 * i, 6, 12, 28)});
        Marks::readRowsOfHyphens(line, stretched, QPoint());
        if (expected.isEmpty()) {
            QCOMPARE(line.text, QStringLiteral("as read"));
            return;
        }
        QCOMPARE(line.text, expected);
        QCOMPARE(line.glyphs.size(), expected.count(QLatin1Char('-')));
        QCOMPARE(line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QCOMPARE(int(g.box.top()), middle);
    }
};

QTEST_MAIN(MarksTest)
#include "MarksTest.moc"
