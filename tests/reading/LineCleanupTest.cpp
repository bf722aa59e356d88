// Mending what the recogniser makes of one line by the ink of the line.

#include "reading/GlyphShapes.h"
#include "reading/LineCleanup.h"
#include "reading/LineLetters.h"
#include "reading/NumberSpacing.h"

#include <QPainter>
#include <QtTest>

#include <numeric>

using namespace pictova;

namespace {

// A line read as two words, "latency" and "ms=415", with one space between,
// over a stretched picture (dark ink on white) where `between` is drawn in
// the gap: two blocks of letter ink, 20 pixels high, 8 pixels apart.
struct Fixture {
    QImage stretched;
    OCR::Line line;
};

Fixture twoWords(const QString& between) {
    Fixture f;
    f.stretched = QImage(200, 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    p.fillRect(QRect(10, 10, 70, 16), Qt::black);   // the letters of "latency", down to the baseline
    p.fillRect(QRect(88, 10, 60, 16), Qt::black);   // and of "ms=415"
    if (between == QLatin1String("underscore")) p.fillRect(QRect(78, 28, 12, 2), Qt::black);  // low, below the baseline
    if (between == QLatin1String("hyphen")) p.fillRect(QRect(78, 18, 12, 2), Qt::black);      // at the middle
    if (between == QLatin1String("underscore apart")) p.fillRect(QRect(81, 28, 6, 2), Qt::black);  // a pixel off each letter
    if (between == QLatin1String("low dot")) p.fillRect(QRect(83, 28, 2, 2), Qt::black);
    // The underscore drawn, and the box of the letter before run on over it.
    const bool overrun = between == QLatin1String("underscore under the box before");
    if (overrun) p.fillRect(QRect(78, 28, 12, 2), Qt::black);
    p.end();
    const QString first = QStringLiteral("latency"), second = QStringLiteral("ms=415");
    f.line.text = first + QLatin1Char(' ') + second;
    f.line.box = QRectF(10, 10, 138, 20);
    f.line.words = {OCR::Word{0, first.size(), QRectF(10, 10, 70, 20), 0.9},
                    OCR::Word{first.size() + 1, second.size(), QRectF(88, 10, 60, 20), 0.9}};
    for (qsizetype i = 0; i < f.line.text.size(); ++i) {
        if (f.line.text.at(i) == QLatin1Char(' ')) continue;
        const double x = i < first.size() ? 10 + 10 * i : 88 + 10 * (i - first.size() - 1);
        f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 10, 10, 20)});
    }
    if (overrun) {
        f.line.words[0].box.setRight(90);
        f.line.glyphs[first.size() - 1].box.setRight(90);
    }
    return f;
}

// One word read as `text`, its glyphs as blocks of letter ink 6 pixels wide
// every 10 pixels, from y = 16 down to the baseline at y = 26, with ink that
// was not read: "period" a small round piece on the baseline between glyphs
// `after` and `after` + 1, "underscore" a low flat stroke there; for a glyph
// read as "-", "dot" or "stroke" draws a period or a hyphen's stroke there
// instead of a block; "swallowed" draws the underscore and stretches the box
// of the glyph after it back over it.
Fixture oneWord(const QString& text, int after, const QString& ink) {
    Fixture f;
    f.stretched = QImage(20 + 10 * int(text.size()), 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int x = 10 + 10 * int(i);
        if (text.at(i) != QLatin1Char('-')) p.fillRect(QRect(x, 16, 6, 10), Qt::black);
        else if (ink == QLatin1String("dot")) p.fillRect(QRect(x + 2, 24, 2, 2), Qt::black);
        else p.fillRect(QRect(x, 20, 6, 2), Qt::black);
        f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 16, 7, 10)});
    }
    if (ink == QLatin1String("period")) p.fillRect(QRect(10 + 10 * after + 7, 24, 2, 2), Qt::black);
    if (ink == QLatin1String("underscore") || ink == QLatin1String("swallowed") || ink == QLatin1String("stretched"))
        p.fillRect(QRect(10 + 10 * after + 6, 27, 4, 2), Qt::black);
    // The boxes read two pixels below the ink, so the underscore's top lies
    // above the baseline that they give.
    if (ink == QLatin1String("high")) {
        p.fillRect(QRect(10 + 10 * after + 6, 27, 4, 2), Qt::black);
        for (OCR::Glyph& g : f.line.glyphs) g.box.setBottom(28);
    }
    // The box of the glyph after the underscore reaches back over it.
    if (ink == QLatin1String("swallowed")) f.line.glyphs[after + 1].box.setLeft(10 + 10 * after + 5);
    // The box of the glyph before it reaches over it and two letters beyond.
    if (ink == QLatin1String("stretched") || ink == QLatin1String("read astray")) f.line.glyphs[after].box.setRight(10 + 10 * after + 30);
    // The underscore was read, after the glyph before it, but its box lies at the word's end.
    if (ink == QLatin1String("read astray")) {
        p.fillRect(QRect(10 + 10 * after + 6, 27, 4, 2), Qt::black);
        f.line.glyphs[after + 1].box = QRectF(10 + 10 * text.size(), 16, 7, 10);
    }
    p.end();
    f.line.text = text;
    f.line.box = QRectF(10, 16, 10 * text.size(), 10);
    f.line.words = {OCR::Word{0, text.size(), f.line.box, 0.9}};
    return f;
}

// Words "w1", "w2", ... read with a space between each two, their glyphs
// blocks of ink 6 pixels wide every 8 pixels, 10 pixels high; gaps[i] is
// the width of the gap in the ink between word i + 1 and word i + 2.
Fixture spacedWords(const QList<int>& gaps, QStringList words = {}) {
    for (qsizetype w = words.size(); w <= gaps.size(); ++w) words << QStringLiteral("w%1").arg(w + 1);
    qsizetype letters = 0;
    for (const QString& word : std::as_const(words)) letters += word.size();
    Fixture f;
    f.stretched = QImage(40 + 8 * int(letters) + std::accumulate(gaps.begin(), gaps.end(), 0), 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    int x = 10;
    for (qsizetype w = 0; w <= gaps.size(); ++w) {
        if (w > 0) f.line.text += QLatin1Char(' ');
        const QString word = words[w];
        const qsizetype start = f.line.text.size();
        f.line.text += word;
        const int left = x;
        for (qsizetype i = 0; i < word.size(); ++i, x += 8) {
            p.fillRect(QRect(x, 16, 6, 10), Qt::black);
            f.line.glyphs.append(OCR::Glyph{start + i, 1, QRectF(x, 16, 6, 10)});
        }
        f.line.words.append(OCR::Word{start, word.size(), QRectF(left, 16, x - 2 - left, 10), 0.9});
        if (w < gaps.size()) x += gaps[w] - 2;
    }
    p.end();
    f.line.box = QRectF(10, 16, x - 12, 10);
    return f;
}

// A number drawn in tabular digits: each character in a cell 10 pixels wide,
// a space 5 pixels wide, from y = 10 down to y = 24. A digit is a block 7
// pixels wide, a 1 a stroke 2 pixels wide in the middle of its cell (so the
// gap inside "11" is wider than a space between other digits), a "+" a
// cross. The line is read as `read`, its glyphs over the cells in turn and
// its words over their glyphs, the last one to the end of the ink.
Fixture number(const QString& drawn, const QString& read) {
    Fixture f;
    f.stretched = QImage(40 + 10 * int(drawn.size()), 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    QList<int> cells;
    int x = 10;
    for (QChar c : drawn) {
        if (c == QLatin1Char(' ')) {
            x += 5;
            continue;
        }
        if (c == QLatin1Char('1')) p.fillRect(QRect(x + 4, 10, 2, 14), Qt::black);
        else if (c == QLatin1Char('+')) p.fillRect(QRect(x + 1, 16, 7, 2), Qt::black), p.fillRect(QRect(x + 4, 13, 2, 8), Qt::black);
        else p.fillRect(QRect(x + 1, 10, 7, 14), Qt::black);
        cells.append(x);
        x += 10;
    }
    p.end();
    f.line.text = read;
    qsizetype cell = 0;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (read.at(i) == QLatin1Char(' ')) continue;
        const QRectF box(cells.value(cell++, x), 10, 10, 14);
        f.line.glyphs.append(OCR::Glyph{i, 1, box});
        if (i == 0 || read.at(i - 1) == QLatin1Char(' ')) f.line.words.append(OCR::Word{i, 0, box, 0.9});
        f.line.words.last().length = i + 1 - f.line.words.last().start;
        f.line.words.last().box = f.line.words.last().box.united(box);
        f.line.box = f.line.box.united(box);
    }
    // The words reach over all the ink, as they do once snapped to it.
    f.line.words.last().box.setRight(x);
    f.line.box.setRight(x);
    return f;
}

// A monospace word read as `read`, one letter every 10 pixels: glyphs as
// blocks of letter ink 6 pixels wide from y = 16 down to the baseline at
// y = 26, except the `runLength` glyphs from `runStart`, which were read over
// the ink of one letter: "at" draws there a ring that reaches 3 pixels below
// the baseline (a small "@"), "letter" a tall block on the baseline, "hook"
// the ring open at its right (no counter inside), "ring on the line" a
// smaller ring that stays above the baseline; "at, next box over it" draws
// the "@" with the box of the glyph after the run reaching back over the
// whole run. An "@" read in the run has the whole place's box.
Fixture monospaceWord(const QString& read, int runStart, int runLength, const QString& ink) {
    Fixture f;
    const int cells = int(read.size()) - runLength + 1;
    f.stretched = QImage(20 + 10 * cells, 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    for (int i = 0; i < int(read.size()); ++i) {
        const bool inRun = i >= runStart && i < runStart + runLength;
        const int cell = i < runStart ? i : std::max(runStart, i - runLength + 1);
        const int x = 10 + 10 * cell;
        QRectF box(x, 16, 7, 10);
        if (!inRun) {
            p.fillRect(QRect(x, 16, 6, 10), Qt::black);
        } else {
            // The run's glyphs share the letter's place.
            const double width = 8.0 / runLength;
            box = QRectF(x + width * (i - runStart), 13, width, 13);
            if (read.at(i) == QLatin1Char('@')) box = QRectF(x, 13, 8, 13);
        }
        if (i == runStart + runLength && ink == QLatin1String("at, next box over it")) box.setLeft(x - 12);
        f.line.glyphs.append(OCR::Glyph{i, 1, box});
    }
    const int x = 10 + 10 * runStart;
    p.setPen(QPen(Qt::black, 2));
    if (ink.startsWith(QLatin1String("at"))) {
        p.drawEllipse(QRect(x + 1, 14, 6, 14));
    } else if (ink == QLatin1String("letter")) {
        p.fillRect(QRect(x + 1, 13, 5, 13), Qt::black);
    } else if (ink == QLatin1String("hook")) {
        p.drawArc(QRect(x + 1, 14, 6, 14), 60 * 16, 240 * 16);
    } else if (ink == QLatin1String("ring on the line")) {
        p.drawEllipse(QRect(x + 1, 14, 6, 10));
    }
    p.end();
    f.line.text = read;
    f.line.box = QRectF(10, 13, 10 * cells, 17);
    f.line.words = {OCR::Word{0, read.size(), f.line.box, 0.9}};
    return f;
}

// A word read as `read` with one letter every 10 pixels (or, `even` false,
// alternately 7 and 13 pixels apart): glyphs as blocks of letter ink from
// y = 16 down to the baseline at y = 26, except the letter place of glyph
// `at`, where `drawn` is drawn up to y = 13: "l" a stem in the middle with a
// serif to its top left and a short foot to its right, "L" a stem at the
// left with a long foot. With `pair`, glyphs `at` and `at` + 1 were both read
// over that one place.
Fixture upright(const QString& read, int at, bool pair, const QString& drawn, bool even = true) {
    Fixture f;
    f.stretched = QImage(40 + 10 * int(read.size()), 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    int place = 0;
    for (int i = 0; i < int(read.size()); ++i) {
        if (pair && i == at + 1) --place;
        const int x = 10 + 10 * place + (even || place % 2 == 0 ? 0 : 3);
        ++place;
        if (i == at || (pair && i == at + 1)) {
            const QRectF whole(x + 2, 13, 6, 13);
            f.line.glyphs.append(OCR::Glyph{i, 1, pair ? QRectF(x + 2 + (i - at) * 2, 13, 4, 13) : whole});
            continue;
        }
        p.fillRect(QRect(x + 2, 16, 6, 10), Qt::black);
        f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(x + 2, 16, 6, 10)});
    }
    const QRectF place0 = f.line.glyphs[at].box;
    const int x = int(place0.left()) - 2;
    if (drawn == QLatin1String("l")) {
        p.fillRect(QRect(x + 4, 13, 2, 13), Qt::black);
        p.fillRect(QRect(x + 2, 13, 2, 1), Qt::black);
        p.fillRect(QRect(x + 6, 25, 2, 1), Qt::black);
    } else {
        p.fillRect(QRect(x + 2, 13, 2, 13), Qt::black);
        p.fillRect(QRect(x + 4, 24, 4, 2), Qt::black);
    }
    p.end();
    f.line.text = read;
    f.line.box = QRectF(10, 13, 10 * place + 3, 13);
    f.line.words = {OCR::Word{0, read.size(), f.line.box, 0.9}};
    return f;
}

// A line read as `read` in a monospace font, one letter every 10 pixels from
// y = 13 (a tall letter) or y = 16 (a small one) down to the baseline at
// y = 26: "1" a stem with a flag and a base, "l" a stem with a serif at its
// top left and a short foot, "i" a stem with a dot, anything else a block.
// The glyph at `doubtful` is drawn as `drawn` whatever was read there.
Fixture monospaceLine(const QString& read, int doubtful, QChar drawn) {
    Fixture f;
    f.stretched = QImage(20 + 10 * int(read.size()), 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    qsizetype wordStart = 0;
    for (int i = 0; i <= int(read.size()); ++i) {
        if (i == int(read.size()) || read.at(i) == QLatin1Char(' ')) {
            if (i > wordStart) f.line.words.append(OCR::Word{wordStart, i - wordStart, QRectF(10 + 10 * wordStart, 13, 10 * (i - wordStart), 13), 0.9});
            wordStart = i + 1;
            continue;
        }
        const int x = 10 + 10 * i;
        const QChar c = i == doubtful ? drawn : read.at(i);
        if (c == QLatin1Char('1')) {
            p.fillRect(QRect(x + 4, 13, 2, 13), Qt::black);
            p.fillRect(QRect(x + 2, 15, 2, 1), Qt::black);
            p.fillRect(QRect(x + 3, 14, 1, 1), Qt::black);
            p.fillRect(QRect(x + 2, 25, 6, 1), Qt::black);
        } else if (c == QLatin1Char('l')) {
            p.fillRect(QRect(x + 4, 13, 2, 13), Qt::black);
            p.fillRect(QRect(x + 2, 13, 2, 1), Qt::black);
            p.fillRect(QRect(x + 6, 25, 2, 1), Qt::black);
        } else if (c == QLatin1Char('i')) {
            p.fillRect(QRect(x + 4, 13, 2, 2), Qt::black);
            p.fillRect(QRect(x + 4, 16, 2, 10), Qt::black);
        } else {
            p.fillRect(QRect(x + 2, 16, 6, 10), Qt::black);
        }
        const bool tall = QStringView(u"1li").contains(c);
        f.line.glyphs.append(OCR::Glyph{i, 1, QRectF(x + 2, tall ? 13 : 16, 6, tall ? 13 : 10)});
    }
    p.end();
    f.line.text = read;
    f.line.box = QRectF(10, 13, 10 * read.size(), 13);
    return f;
}

}  // namespace

// A line made of glyphs given one by one, a space where the text is " ":
// its words are the runs of glyphs between spaces.
using GlyphList = QList<QPair<QString, QRectF>>;

OCR::Line lineOfGlyphs(const GlyphList& glyphs) {
    OCR::Line line;
    OCR::Word word;
    auto close = [&] {
        if (word.length > 0) line.words.append(word);
        word = OCR::Word{};
    };
    for (const auto& [text, box] : glyphs) {
        if (text == QLatin1String(" ")) {
            close();
            line.text += text;
            continue;
        }
        if (word.length == 0) {
            word.start = line.text.size();
            word.confidence = 0.9;
        }
        line.glyphs.append(OCR::Glyph{line.text.size(), text.size(), box});
        line.text += text;
        word.length += text.size();
        word.box = word.box.isEmpty() ? box : word.box.united(box);
        line.box = line.box.isEmpty() ? box : line.box.united(box);
    }
    close();
    return line;
}

// A line of words split at its spaces, each character ten pixels wide;
// with `glyphs`, each character a glyph of its own.
OCR::Line tenPixelWords(const QString& text, bool glyphs) {
    OCR::Line line;
    line.text = text;
    qsizetype start = 0;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        line.words.append(OCR::Word{start, word.size(), QRectF(10 * start, 0, 10 * word.size(), 20), 0.9});
        if (glyphs) {
            for (qsizetype k = 0; k < word.size(); ++k) line.glyphs.append(OCR::Glyph{start + k, 1, QRectF(10 * (start + k), 0, 10, 20)});
        }
        start += word.size() + 1;
    }
    return line;
}

// "Jonah Okafor" in letters 7 pixels wide and 11 high from x = `left`, after
// `before`.
GlyphList nameAfter(GlyphList before, double left) {
    const QString name = QStringLiteral("Jonah Okafor");
    for (qsizetype i = 0; i < name.size(); ++i) {
        before.append({name.mid(i, 1), name.at(i) == QLatin1Char(' ') ? QRectF() : QRectF(left + 8 * i, 15, 7, 11)});
    }
    return before;
}

class LineCleanupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A space read where the ink has no gap for one: the words are one, and
    // where the ink between them is a low flat stroke, that is an underscore.
    void joinSplitWords_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an underscore") << "underscore" << "latency_ms=415";
        QTest::newRow("a stroke at the middle") << "hyphen" << "latencyms=415";
        QTest::newRow("a real space") << "nothing" << "latency ms=415";
        QTest::newRow("an underscore a pixel off the letters") << "underscore apart" << "latency_ms=415";
        QTest::newRow("a low dot") << "low dot" << "latency ms=415";
        QTest::newRow("an underscore under the box before") << "underscore under the box before" << "latency_ms=415";
    }
    void joinSplitWords() {
        QFETCH(QString, between);
        QFETCH(QString, expected);
        Fixture f = twoWords(between);
        LineCleanup::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        // Words and glyphs still point into the text.
        for (const OCR::Word& w : std::as_const(f.line.words)) {
            QVERIFY(w.start >= 0 && w.start + w.length <= f.line.text.size());
            QVERIFY(!f.line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
        }
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        QCOMPARE(f.line.words.last().start + f.line.words.last().length, f.line.text.size());
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
        // The underscore has its glyph, where it was drawn.
        if (expected.contains(QLatin1Char('_'))) QCOMPARE(f.line.boxFor(7, 1), std::optional<QRectF>(QRectF(80, 10, 8, 20)));
    }

    // On a line with a few word spaces, a space with less than half of their
    // usual gap is none (a narrow letter of a monospace font in a key);
    // gaps as wide as the line is high part columns and set no measure.
    void spacesAreMeasuredByTheLinesOwn_data() {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a narrow space among wide ones") << QList<int>{8, 8, 3, 8} << "w1 w2 w3w4 w5";
        QTest::newRow("every space narrow") << QList<int>{3, 3, 3, 3} << "w1 w2 w3 w4 w5";
        QTest::newRow("too few spaces to judge") << QList<int>{8, 3} << "w1 w2 w3";
        QTest::newRow("column gaps set no measure") << QList<int>{3, 30, 30, 30} << "w1 w2 w3 w4 w5";
    }
    void spacesAreMeasuredByTheLinesOwn() {
        QFETCH(QList<int>, gaps);
        QFETCH(QString, expected);
        Fixture f = spacedWords(gaps);
        LineCleanup::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
    }

    // Inside a key or token a space must be as wide as a space of the font
    // (a third of the line's height here) and near the line's other word
    // spaces: small text leaves a little room beside some letters, and a key
    // read in two pieces is no key. Words of prose keep their spaces.
    void spacesInsideTokens_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a key alone") << QStringList{"AKIAPST", "JYPMX6NHECFEH"} << QList<int>{2} << "AKIAPSTJYPMX6NHECFEH";
        QTest::newRow("a key between words")
            << QStringList{"Key", "AKIAXHAR4UF", "JKAEPTMVU", "ok"} << QList<int>{5, 3, 5} << "Key AKIAXHAR4UFJKAEPTMVU ok";
        QTest::newRow("a token of both cases") << QStringList{"TkUUwKZct", "zRV6pQ2m"} << QList<int>{2} << "TkUUwKZctzRV6pQ2m";
        QTest::newRow("two keys a space apart")
            << QStringList{"AKIAPST4QX", "JYPMX6NHECFEH"} << QList<int>{5} << "AKIAPST4QX JYPMX6NHECFEH";
        QTest::newRow("a word before a number") << QStringList{"Total", "12345678901"} << QList<int>{2} << "Total 12345678901";
        QTest::newRow("a name before a code") << QStringList{"Invoice", "INV20260319"} << QList<int>{2} << "Invoice INV20260319";
        QTest::newRow("a short code") << QStringList{"AB12", "CD"} << QList<int>{2} << "AB12 CD";
        QTest::newRow("a key in quotes") << QStringList{"KEY=\"9jVGW9W9ky", "ffYwYUV4ir7\""} << QList<int>{2}
                                         << "KEY=\"9jVGW9W9kyffYwYUV4ir7\"";
        QTest::newRow("a key after a name") << QStringList{"secret=GYnBGn", "jZTMt", "ok"} << QList<int>{2, 6}
                                            << "secret=GYnBGnjZTMt ok";
        QTest::newRow("groups of a phone number") << QStringList{"+44", "7700", "900662."} << QList<int>{2, 2}
                                                  << "+44 7700 900662.";
        QTest::newRow("two letters before a code") << QStringList{"ID", "4F2A9C7B3D"} << QList<int>{2} << "ID 4F2A9C7B3D";
    }
    void spacesInsideTokens() {
        QFETCH(QStringList, words);
        QFETCH(QList<int>, gaps);
        QFETCH(QString, expected);
        Fixture f = spacedWords(gaps, words);
        LineCleanup::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
    }

    // Glyphs the recogniser piled up at one place, where a word begins or
    // ends after a space it read, take the places the line's advance gives
    // them; their word reaches as far as they do. A narrow glyph on its own
    // is no pile.
    void settleGlyphBoxes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("piled");  // indices of glyphs piled up
        QTest::addColumn<double>("at");         // their left edge
        QTest::addColumn<QList<double>>("lefts");  // expected left edge of each glyph
        QTest::addColumn<double>("wordLeft");   // of the word holding the pile
        // Glyphs every 8 pixels from x = 10, 6 wide.
        auto places = [](const QString& text) {
            QList<double> lefts;
            for (qsizetype i = 0; i < text.size(); ++i) lefts << 10 + 8.0 * double(i);
            return lefts;
        };
        const QString key = QStringLiteral("live Z8Y6rE40Fyv");
        QTest::newRow("piled where a word begins") << key << QList<int>{5, 6, 7, 8} << 82.0 << places(key) << 50.0;
        const QString tail = QStringLiteral("token ab12cdXY");
        QList<double> tailPlaces = places(tail);
        QTest::newRow("piled where a word ends") << tail << QList<int>{12, 13} << 106.0 << tailPlaces << 58.0;
        QList<double> narrow = places(key);
        narrow[9] = 83.0;
        QTest::newRow("one narrow glyph") << key << QList<int>{9} << 83.0 << narrow << 50.0;
    }
    void settleGlyphBoxes() {
        QFETCH(QString, text);
        QFETCH(QList<int>, piled);
        QFETCH(double, at);
        QFETCH(QList<double>, lefts);
        QFETCH(double, wordLeft);
        GlyphList glyphs;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString c = text.mid(i, 1);
            const QRectF box = piled.contains(int(i)) ? QRectF(at, 10, 0.5, 12) : QRectF(10 + 8.0 * double(i), 10, 6, 12);
            glyphs.append({c, c == QLatin1String(" ") ? QRectF() : box});
        }
        OCR::Line line = lineOfGlyphs(glyphs);
        const QString before = line.text;
        LineCleanup::settleGlyphBoxes(line);
        QCOMPARE(line.text, before);
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QCOMPARE(g.box.left(), lefts[g.start]);
        QCOMPARE(line.words.last().box.left(), wordLeft);
        QCOMPARE(line.words.first().box.left(), 10.0);
    }

    // An avatar before a name, read as tall glyphs glued to it, goes; the
    // name's words and the line keep the height of its letters.
    void dropLeadingShape_data() {
        QTest::addColumn<GlyphList>("glyphs");
        QTest::addColumn<QString>("expected");
        const GlyphList circle = {
            {"(", QRectF(0, 0, 10, 40)}, {"0", QRectF(4, 4, 32, 32)}, {")", QRectF(27, 0, 11, 40)}};
        QTest::newRow("glued to the name") << nameAfter(circle, 46) << "Jonah Okafor";
        QTest::newRow("a word of its own") << nameAfter(circle + GlyphList{{" ", QRectF()}}, 46)
                                          << "Jonah Okafor";
        QTest::newRow("one letter as tall as the circle")
            << nameAfter({{"@", QRectF(0, 0, 34, 36)}}, 46) << "Jonah Okafor";
        QTest::newRow("a tall capital stays") << nameAfter({{"W", QRectF(0, 11, 16, 15)}}, 20) << "WJonah Okafor";
        QTest::newRow("a tall thin mark stays") << nameAfter({{"l", QRectF(0, 0, 3, 40)}}, 8) << "lJonah Okafor";
        QTest::newRow("a wide tall shape stays")
            << nameAfter({{"(", QRectF(0, 0, 40, 38)}, {"m", QRectF(40, 0, 40, 38)}}, 86) << "(mJonah Okafor";
    }
    void dropLeadingShape() {
        QFETCH(GlyphList, glyphs);
        QFETCH(QString, expected);
        OCR::Line line = lineOfGlyphs(glyphs);
        LineCleanup::dropLeadingShape(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), 2);
        QCOMPARE(line.text.mid(line.words.last().start, line.words.last().length), QStringLiteral("Okafor"));
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QVERIFY(g.start >= 0 && line.text.at(g.start) != QLatin1Char(' '));
        if (expected.startsWith(QLatin1String("Jonah"))) {
            QCOMPARE(line.words.first().start, 0);
            QCOMPARE(line.words.first().length, 5);
            QCOMPARE(line.words.first().box.height(), 11.0);
            QCOMPARE(line.box.height(), 11.0);
            QCOMPARE(line.boxFor(0, 1), std::optional<QRectF>(QRectF(46, 15, 7, 11)));
        }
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
        LineLetters::restoreMarks(f.line, f.stretched, QPoint());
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
        NumberSpacing::mend(f.line, f.stretched, QPoint());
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

    // Letters read over the ink of an "@" between an address's name and its
    // host are the "@", where that ink reaches below the line and encloses a
    // counter; drawn as a letter, or where the word is no address, they stay.
    // A letter read over a piece of an "@" read after it goes.
    void mendAtSigns_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("runStart");
        QTest::addColumn<int>("runLength");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fi after a key") << "user=jane.martinfiacme.io" << 16 << 2 << "at" << "user=jane.martin@acme.io";
        QTest::newRow("f") << "noah.wilsonfexample.com" << 11 << 1 << "at" << "noah.wilson@example.com";
        QTest::newRow("l before a long host") << "sofia.rossilcorp.example.net" << 11 << 1 << "at" << "sofia.rossi@corp.example.net";
        QTest::newRow("a letter drawn") << "user=jane.martinfiacme.io" << 16 << 2 << "letter" << "user=jane.martinfiacme.io";
        QTest::newRow("no host") << "user=jane.martinfiacme" << 16 << 2 << "at" << "user=jane.martinfiacme";
        QTest::newRow("an @ read already") << "jane@martinfiacme.io" << 11 << 2 << "at" << "jane@martinfiacme.io";
        QTest::newRow("G") << "jane.doeGexample.co.uk" << 8 << 1 << "at" << "jane.doe@example.co.uk";
        QTest::newRow("ft") << "omar.tanakaftexample.co.uk" << 11 << 2 << "at" << "omar.tanaka@example.co.uk";
        QTest::newRow("G in quotes") << "\"jane.doeGexample.co.uk\")" << 9 << 1 << "at" << "\"jane.doe@example.co.uk\")";
        QTest::newRow("the next box over the ring") << "omar.fischerfmail.example.org" << 12 << 1 << "at, next box over it"
                                                    << "omar.fischer@mail.example.org";
        QTest::newRow("a hook with no counter") << "jane.doeGexample.co.uk" << 8 << 1 << "hook" << "jane.doeGexample.co.uk";
        QTest::newRow("a ring on the line") << "jane.doeGexample.co.uk" << 8 << 1 << "ring on the line" << "jane.doeGexample.co.uk";
        QTest::newRow("a letter over a piece of the @") << "jane.sharmaf@example.com" << 11 << 2 << "at" << "jane.sharma@example.com";
        QTest::newRow("a letter before the @") << "wolf@example.com" << 4 << 1 << "at" << "wolf@example.com";
    }
    void mendAtSigns() {
        QFETCH(QString, read);
        QFETCH(int, runStart);
        QFETCH(int, runLength);
        QFETCH(QString, ink);
        QFETCH(QString, expected);
        Fixture f = monospaceWord(read, runStart, runLength, ink);
        LineLetters::mendAtSigns(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), 1);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < f.line.glyphs.size(); ++k) QCOMPARE(f.line.glyphs[k].start, k);
        // The "@" has one glyph, over the ink of the letter place it takes.
        if (expected != read) QCOMPARE(f.line.boxFor(runStart, 1), std::optional<QRectF>(QRectF(10 + 10 * runStart, 13, 8, 13)));
    }

    // A glyph read as L, or an l and an L read over one letter's place, is
    // the letter its ink shows: a small l where the stem stands in the middle
    // of its place, a capital L where it stands at the left. Unevenly spaced
    // letters, whose places are not known, stay as they were read.
    void mendSmallL_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("pair");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<bool>("even");
        QTest::addColumn<QString>("expected");
        QTest::newRow("L inside a key") << "sk_Live_ab7" << 3 << false << "l" << true << "sk_live_ab7";
        QTest::newRow("L drawn") << "sk_Live_ab7" << 3 << false << "L" << true << "sk_Live_ab7";
        QTest::newRow("L first in the word") << "Level=DEBUG" << 0 << false << "l" << true << "level=DEBUG";
        QTest::newRow("L last in the word") << "request_url=L" << 12 << false << "l" << true << "request_url=l";
        QTest::newRow("both over an l") << "sk_lLive_ab7" << 3 << true << "l" << true << "sk_live_ab7";
        QTest::newRow("both over an L") << "sk_lLive_ab7" << 3 << true << "L" << true << "sk_Live_ab7";
        QTest::newRow("uneven letters") << "sk_Live_ab7" << 3 << false << "l" << false << "sk_Live_ab7";
    }
    void mendSmallL() {
        QFETCH(QString, read);
        QFETCH(int, at);
        QFETCH(bool, pair);
        QFETCH(QString, drawn);
        QFETCH(bool, even);
        QFETCH(QString, expected);
        Fixture f = upright(read, at, pair, drawn, even);
        const QRectF place = f.line.glyphs[at].box.united(f.line.glyphs[pair ? at + 1 : at].box);
        LineLetters::mendSmallL(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), 1);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < f.line.glyphs.size(); ++k) QCOMPARE(f.line.glyphs[k].start, k);
        QCOMPARE(f.line.boxFor(at, 1), std::optional<QRectF>(place));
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
        GlyphShapes::mendVersionOnes(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.glyphs.size(), read.size() - read.count(QLatin1Char(' ')));
    }

    // E-mail addresses in small letters get the l that a capital I or a bar
    // stands for; other text, and addresses with other capitals, stay.
    void mendAddresses_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capital I at the start") << "I.moreau@acme.io" << "l.moreau@acme.io";
        QTest::newRow("a bar at the start") << "|.moreau@acme.io" << "l.moreau@acme.io";
        QTest::newRow("in the host") << "jane@maiI.example.org" << "jane@mail.example.org";
        QTest::newRow("in a sentence") << "I wrote to I.wilson@example.org, as I said"
                                       << "I wrote to l.wilson@example.org, as I said";
        QTest::newRow("other capitals") << "Ines.Iyer@Example.com" << "Ines.Iyer@Example.com";
        QTest::newRow("capitals only") << "IT@ACME.IO" << "IT@ACME.IO";
        QTest::newRow("no address") << "Invoice I-1|2" << "Invoice I-1|2";
    }
    void mendAddresses() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        line.words = {OCR::Word{0, read.size(), QRectF(0, 0, 100, 20), 0.9}};
        LineLetters::mendAddresses(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), 1);
        QCOMPARE(line.words.first().length, expected.size());
    }

    // A pound sign inside a run mostly of digits is the f of a hexadecimal
    // key; before an amount, or in a word of letters, it stays.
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
        QTest::newRow("a euro amount glued to a word") << "Total:\u20ac1250000000eur" << "Total:\u20ac1250000000eur";
    }
    void mendCurrencySigns() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        line.words = {OCR::Word{0, read.size(), QRectF(0, 0, 100, 20), 0.9}};
        LineLetters::mendCurrencySigns(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.text.size(), read.size());
    }

    // The marks of addresses read wrong are mended; lists, schemes, logins
    // and amounts keep theirs. Words and glyphs follow the text.
    void mendAddressMarks_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a comma for a period") << "from 44,12.190.172 at noon" << "from 44.12.190.172 at noon";
        QTest::newRow("a space before a period") << "from 153.1 .254.57" << "from 153.1.254.57";
        QTest::newRow("a space after a period") << "connect (\"93.247.162. 101\", 34455);" << "connect (\"93.247.162.101\", 34455);";
        QTest::newRow("a list of numbers") << "sizes 12, 40, 16, 24" << "sizes 12, 40, 16, 24";
        QTest::newRow("numbered items") << "steps 1. 2. 3. 4" << "steps 1. 2. 3. 4";
        QTest::newRow("a group past 255") << "code 44,12.190.972" << "code 44,12.190.972";
        QTest::newRow("an amount") << "Total 1,234.50 EUR" << "Total 1,234.50 EUR";
        QTest::newRow("an initial with a comma") << "user=e,wilson@acme.io" << "user=e.wilson@acme.io";
        QTest::newRow("an initial with a colon") << "i:sharma@acme.io" << "i.sharma@acme.io";
        QTest::newRow("a scheme") << "mailto:jane@acme.io" << "mailto:jane@acme.io";
        QTest::newRow("a login") << "postgres://orders:x@db.example.com" << "postgres://orders:x@db.example.com";
        QTest::newRow("a bracket before the at sign") << "alice.sharma(@mail.example.org" << "alice.sharma@mail.example.org";
        QTest::newRow("a bracket closed") << "(ops(@acme.io)" << "(ops(@acme.io)";
    }
    void mendAddressMarks() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        // Each word's glyphs ten pixels apart.
        OCR::Line line = tenPixelWords(read, true);
        LineLetters::mendAddressMarks(line);
        LineLetters::mendDottedNumbers(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), expected.split(QLatin1Char(' ')).size());
        for (const OCR::Word& w : std::as_const(line.words)) QVERIFY(!line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
        QCOMPARE(line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QVERIFY(line.text.at(g.start) != QLatin1Char(' '));
        QCOMPARE(line.words.last().start + line.words.last().length, line.text.size());
    }

    // Of two readings of the same ink, the less confident one's words go,
    // but for a reading that ends inside a word that the other read whole on
    // its row: that word is the other reading's. Each line's letters are ten
    // pixels apart from its place (in letters) on the row.
    void dropRereadings_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstPlace");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondPlace");
        QTest::addColumn<int>("secondHeight");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the surer cut at its end") << "code=none user=sotia" << 0 << "user=sofia.fischer@mail.example.org" << 10 << 20
                                                  << QStringList{"code=none", "user=sofia.fischer@mail.example.org"};
        QTest::newRow("the less sure reaching further back") << "a.fischer@mail.example.org code=none" << 9
                                                             << "user=sofia.fischer@mail.example.org" << 0 << 20
                                                             << QStringList{"a.fischer@mail.example.org code=none"};
        QTest::newRow("the whole word reaching lower") << "code=none user=sotia" << 0 << "user=sofia.fischer@mail.example.org" << 10
                                                       << 26 << QStringList{"code=none", "user=sofia.fischer@mail.example.org"};
        QTest::newRow("both whole") << "code=none user=sofia" << 0 << "user=sotia" << 10 << 20 << QStringList{"code=none user=sofia"};
        QTest::newRow("the less sure cut") << "user=sofia.fischer@mail.example.org" << 10 << "code=none user=sotia" << 0 << 20
                                           << QStringList{"user=sofia.fischer@mail.example.org", "code=none"};
        QTest::newRow("a much taller word") << "code=none user=sotia" << 0 << "user=sofia.fischer@mail.example.org" << 10 << 50
                                            << QStringList{"code=none user=sotia"};
    }
    void dropRereadings() {
        QFETCH(QString, first);
        QFETCH(int, firstPlace);
        QFETCH(QString, second);
        QFETCH(int, secondPlace);
        QFETCH(int, secondHeight);
        QFETCH(QStringList, expected);
        // The first reading is the surer; its words are 20 pixels high.
        auto placed = [](const QString& text, int place, double confidence, int height) {
            OCR::Line line = tenPixelWords(text, true);
            for (OCR::Word& w : line.words) {
                w.box.translate(10 * place, 0);
                w.box.setHeight(height);
                w.confidence = confidence;
                line.box = line.box.united(w.box);
            }
            for (OCR::Glyph& g : line.glyphs) g.box.translate(10 * place, 0);
            return line;
        };
        QList<OCR::Line> lines{placed(first, firstPlace, 0.9, 20), placed(second, secondPlace, 0.6, secondHeight)};
        LineCleanup::dropRereadings(lines);
        QStringList texts;
        for (const OCR::Line& line : std::as_const(lines)) {
            texts.append(line.text);
            // Each word's glyphs and text stay together.
            for (const OCR::Word& w : line.words) QVERIFY(!line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
            QCOMPARE(line.glyphs.size(), line.text.size() - line.text.count(QLatin1Char(' ')));
        }
        QCOMPARE(texts, expected);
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
        LineLetters::mendKeyZeros(line);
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
        LineLetters::dropSharedPlaces(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.glyphs.size(), expected.size());
        QCOMPARE(line.words.front().length, expected.size());
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) QCOMPARE(line.glyphs[k].start, k);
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
        LineLetters::mendQuotePairs(line);
        QCOMPARE(line.text, expected);
    }

    // A small l standing alone before a word is the pronoun I; other l's stay.
    void mendPronounI_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in a sentence") << "Hello, l was charged twice" << "Hello, I was charged twice";
        QTest::newRow("first word") << "l have sent it" << "I have sent it";
        QTest::newRow("before an apostrophe") << "Thanks, l'm away" << "Thanks, I'm away";
        QTest::newRow("after a number") << "add 5 l of water" << "add 5 l of water";
        QTest::newRow("before a capital") << "column l Total" << "column l Total";
        QTest::newRow("last word") << "press l" << "press l";
        QTest::newRow("inside a word") << "lower level" << "lower level";
    }
    void mendPronounI() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line = tenPixelWords(read, false);
        LineLetters::mendPronounI(line);
        QCOMPARE(line.text, expected);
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
        LineLetters::mendHunkHeaders(line);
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

QTEST_MAIN(LineCleanupTest)
#include "LineCleanupTest.moc"
