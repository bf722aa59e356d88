#pragma once
// Lines read in code for the tests of the mends: pictures of blocks or text
// drawn as the reader's stretched grey picture, with the words and glyph
// boxes that the recogniser gives for them.

#include "reading/OCR.h"
#include "reading/TextContrast.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <numeric>

#include "support/DrawnText.h"

namespace pictova::testing {

// A stretched picture of a line (dark ink on white) and what the recogniser
// read there.
struct Fixture {
    QImage stretched;
    OCR::Line line;
};

// A line read as two words, "latency" and "ms=415", with one space between,
// over a stretched picture (dark ink on white) where `between` is drawn in
// the gap: two blocks of letter ink, 20 pixels high, 8 pixels apart.
inline Fixture twoWords(const QString& between) {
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
inline Fixture oneWord(const QString& text, int after, const QString& ink) {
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
inline Fixture spacedWords(const QList<int>& gaps, QStringList words = {}) {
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
inline Fixture number(const QString& drawn, const QString& read) {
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
inline Fixture monospaceWord(const QString& read, int runStart, int runLength, const QString& ink) {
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
inline Fixture upright(const QString& read, int at, bool pair, const QString& drawn, bool even = true) {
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
inline Fixture monospaceLine(const QString& read, int doubtful, QChar drawn) {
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

// A line made of glyphs given one by one, a space where the text is " ":
// its words are the runs of glyphs between spaces.
using GlyphList = QList<QPair<QString, QRectF>>;

inline OCR::Line lineOfGlyphs(const GlyphList& glyphs) {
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
inline OCR::Line tenPixelWords(const QString& text, bool glyphs) {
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
inline GlyphList nameAfter(GlyphList before, double left) {
    const QString name = QStringLiteral("Jonah Okafor");
    for (qsizetype i = 0; i < name.size(); ++i) {
        before.append({name.mid(i, 1), name.at(i) == QLatin1Char(' ') ? QRectF() : QRectF(left + 8 * i, 15, 7, 11)});
    }
    return before;
}

// One word read as `read`, each glyph a solid block of ink 12 pixels high:
// digits 7 pixels wide, letters 3 to 11 by turns, and the glyph at `at`
// `width` pixels wide, 2 pixels apart; with `even` each glyph stands in the
// middle of a cell 10 pixels wide, as in a monospace font, letters 5 to 8
// pixels wide.
inline Fixture drawn(const QString& read, qsizetype at, int width, bool even = false) {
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
inline QImage stretchedLine(const QString& drawnText, const QFont& font, int px, bool dark) {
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

// Draws the rows one under another, 22 pixels apart, on a light or dark page.
inline QImage drawn(const QStringList& rows, const QFont& font, bool dark) {
    int width = 0;
    for (const QString& row : rows) width = std::max(width, int(QFontMetricsF(font).horizontalAdvance(row)));
    QImage picture(width + 40, 22 * int(rows.size()) + 30, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(pageOf(dark));
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(inkOf(dark));
    for (int i = 0; i < rows.size(); ++i) p.drawText(QPointF(16, 16 + 22 * i + QFontMetricsF(font).ascent()), rows[i]);
    p.end();
    return picture;
}

// The text of every line read in the picture, a line feed between lines.
inline QString readAll(const QImage& picture) {
    QStringList texts;
    for (const OCR::Line& line : OCR::read(picture, false)) texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace pictova::testing
