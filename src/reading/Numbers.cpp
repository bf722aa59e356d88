#include "reading/Numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace pictova::Numbers {

namespace {

// How many rows from the first to the last hold ink in the columns of `box`,
// looking a quarter of the box's height above and below it (the
// recogniser's box may cut a symbol's ink).
int inkHeight(const QImage& stretched, QPoint offset, const QRectF& box) {
    const QRect r = box.adjusted(0, -0.25 * box.height(), 0, 0.25 * box.height()).toAlignedRect().translated(-offset)
                        .intersected(stretched.rect());
    int first = -1, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = stretched.constScanLine(y);
        if (!std::any_of(row + r.left(), row + r.right() + 1, [](uchar v) { return v < 128; })) continue;
        if (first < 0) first = y;
        last = y;
    }
    return first < 0 ? 0 : last - first + 1;
}

// A piece of a run's ink: neighbouring columns with ink, without an empty
// column between them. Picture pixels; `right` is the last column.
struct Piece {
    int left = 0, right = 0;
    double centre = 0;  // of its ink, weighted by darkness
};

// The darkness of each column of `area` (picture pixels), summed over its rows.
struct Columns {
    int left = 0;
    std::vector<double> darkness;
    std::vector<bool> ink;

    double at(int x) const { return darkness[size_t(x - left)]; }
    Piece piece(int from, int to) const {
        double weight = 0, moment = 0;
        for (int x = from; x <= to; ++x) weight += at(x), moment += at(x) * (x + 0.5);
        return Piece{from, to, weight > 0 ? moment / weight : (from + to + 1) / 2.0};
    }
};

Columns columnsOf(const QImage& stretched, QPoint offset, const QRectF& area) {
    const QRect r = area.toAlignedRect().translated(-offset).intersected(stretched.rect());
    Columns c;
    c.left = r.left() + offset.x();
    for (int x = r.left(); x <= r.right(); ++x) {
        bool ink = false;
        double darkness = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int v = stretched.constScanLine(y)[x];
            ink = ink || v < 128;
            darkness += 255 - v;
        }
        c.darkness.push_back(darkness);
        c.ink.push_back(ink);
    }
    return c;
}

// The run's ink as one piece per character: pieces that touch (two digits
// drawn close) are cut where their ink is thinnest, into as many characters
// as their width holds.
std::vector<Piece> piecesOf(const Columns& c, qsizetype characters) {
    std::vector<Piece> pieces;
    const int end = c.left + int(c.ink.size());
    for (int x = c.left; x < end; ++x) {
        if (!c.ink[size_t(x - c.left)]) continue;
        int to = x;
        while (to + 1 < end && c.ink[size_t(to + 1 - c.left)]) ++to;
        pieces.push_back(c.piece(x, to));
        x = to;
    }
    if (qsizetype(pieces.size()) >= characters || pieces.size() < 3) return pieces;
    std::vector<int> widths, gaps;
    for (size_t k = 0; k < pieces.size(); ++k) {
        widths.push_back(pieces[k].right + 1 - pieces[k].left);
        if (k > 0) gaps.push_back(pieces[k].left - pieces[k - 1].right - 1);
    }
    std::sort(widths.begin(), widths.end());
    std::sort(gaps.begin(), gaps.end());
    const double gap = gaps[(gaps.size() - 1) / 4];
    // The width of one character: the middle of the pieces' widths, or a
    // narrower one where most pieces hold two (the narrowest is taken only
    // when nothing else makes the count).
    std::vector<int> holds;
    for (size_t w = widths.size() / 2 + 1; w-- > 0;) {
        const double single = widths[w];
        holds.clear();
        qsizetype total = 0;
        for (const Piece& p : pieces) {
            holds.push_back(std::max(1, int(std::lround((p.right + 1 - p.left + gap) / (single + gap)))));
            total += holds.back();
        }
        if (total == characters) break;
        holds.clear();
    }
    if (holds.empty()) return pieces;
    std::vector<Piece> cut;
    for (size_t k = 0; k < pieces.size(); ++k) {
        int from = pieces[k].left;
        const double step = double(pieces[k].right + 1 - pieces[k].left) / holds[k];
        for (int part = 1; part < holds[k]; ++part) {
            const double expected = pieces[k].left + part * step;
            int thinnest = int(expected);
            for (int x = int(std::ceil(expected - 0.3 * step)); x <= int(expected + 0.3 * step); ++x) {
                if (x > from && x < pieces[k].right && c.at(x) < c.at(thinnest)) thinnest = x;
            }
            cut.push_back(c.piece(from, thinnest - 1));
            from = thinnest;
        }
        cut.push_back(c.piece(from, pieces[k].right));
    }
    return cut;
}

// The first and last rows with ink in the columns from `left` to `right`
// (picture pixels), between the rows `top` and `bottom`; {0, -1} without ink.
std::pair<int, int> inkRows(const QImage& stretched, QPoint offset, int left, int right, int top, int bottom) {
    const QRect r = QRect(QPoint(left, top), QPoint(right, bottom)).translated(-offset).intersected(stretched.rect());
    int first = 0, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = stretched.constScanLine(y);
        if (!std::any_of(row + r.left(), row + r.right() + 1, [](uchar v) { return v < 128; })) continue;
        if (last < 0) first = y;
        last = y;
    }
    return {first, last};
}

// Where the run's own ink begins. A symbol before a number (a handset, a
// mobile) is read into its first word's box, and its ink would be taken for
// the run's first characters. Such a symbol is as tall as the digits or
// taller, where a "+" is far shorter: a piece of ink at the start that is
// plainly taller than the digits goes, and before a run that starts with
// "+" so does one as tall as they are, when the run has a piece too many.
// Gives the first column of the run's ink when a symbol went before it.
std::optional<int> runStart(const QImage& stretched, QPoint offset, const QRectF& span, qsizetype characters, bool plus) {
    const std::vector<Piece> pieces = piecesOf(columnsOf(stretched, offset, span), 0);
    if (qsizetype(pieces.size()) < 4) return std::nullopt;
    // Measured over a window a little taller than the words' boxes, which
    // may cut the symbol's ink.
    const int top = int(std::floor(span.top() - 0.35 * span.height()));
    const int bottom = int(std::ceil(span.bottom() + 0.35 * span.height()));
    std::vector<int> heights;
    for (const Piece& p : pieces) {
        const auto [first, last] = inkRows(stretched, offset, p.left, p.right, top, bottom);
        heights.push_back(last - first + 1);
    }
    std::vector<int> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    const int digits = sorted[sorted.size() / 2];
    size_t drop = 0;
    while (drop < 2 && qsizetype(pieces.size() - drop) > 3) {
        const int h = heights[drop];
        const bool taller = h >= digits + 2;
        const bool notPlus = plus && qsizetype(pieces.size() - drop) > characters && h >= 0.85 * digits;
        if (!taller && !notPlus) break;
        ++drop;
    }
    if (drop == 0) return std::nullopt;
    return pieces[drop].left;
}

// Whether no piece is far wider than the run's usual one: a piece that holds
// two characters, or a symbol, is matched to one character otherwise.
bool evenlyWide(const std::vector<Piece>& pieces) {
    std::vector<int> widths;
    for (const Piece& p : pieces) widths.push_back(p.right + 1 - p.left);
    std::sort(widths.begin(), widths.end());
    return widths.back() <= 1.6 * widths[widths.size() / 2];
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits alone; the first word of a run may start with "+".
bool numberWord(QStringView word, bool first) {
    const qsizetype from = first && word.startsWith(QLatin1Char('+')) ? 1 : 0;
    return word.size() > from && std::all_of(word.begin() + from, word.end(), isDigit);
}

// Mends the run of words first to last; gives how many words it has then.
qsizetype mendRun(OCR::Line& line, qsizetype first, qsizetype last, const QImage& stretched, QPoint offset) {
    const qsizetype count = last - first + 1;
    const qsizetype start = line.words[first].start, end = line.words[last].start + line.words[last].length;
    // The run's characters without its spaces, and whether a space was read before each.
    QString chars;
    std::vector<bool> spaceRead;
    for (qsizetype i = start; i < end; ++i) {
        if (line.text.at(i) == QLatin1Char(' ')) continue;
        chars += line.text.at(i);
        spaceRead.push_back(i > start && line.text.at(i - 1) == QLatin1Char(' '));
    }
    const qsizetype plus = chars.startsWith(QLatin1Char('+')) ? 1 : 0;
    // A lone number or two ("3 days", "2024") says nothing of its spacing;
    // a phone number has six digits or more.
    if (chars.size() - plus < 6 || (!plus && count < 2)) return count;
    QRectF span;
    double confidence = 1;
    for (qsizetype k = first; k <= last; ++k) {
        span = span.isEmpty() ? line.words[k].box : span.united(line.words[k].box);
        confidence = std::min(confidence, line.words[k].confidence);
    }
    if (span.isEmpty()) return count;
    if (const std::optional<int> start = runStart(stretched, offset, span.adjusted(-1, 0, 1, 0), chars.size(), plus)) {
        span.setLeft(*start);
    }
    const std::vector<Piece> pieces = piecesOf(columnsOf(stretched, offset, span.adjusted(-1, 0, 1, 0)), chars.size());
    if (qsizetype(pieces.size()) != chars.size() || !evenlyWide(pieces)) return count;

    // The advance from one digit to the next within a group: the lower of
    // the run's advances, as the advances across a space are the longer.
    std::vector<double> advances;
    for (size_t k = size_t(plus) + 1; k < pieces.size(); ++k) advances.push_back(pieces[k].centre - pieces[k - 1].centre);
    std::vector<double> sorted = advances;
    std::sort(sorted.begin(), sorted.end());
    const double low = sorted[(sorted.size() - 1) / 4];
    std::vector<double> within;
    for (double a : sorted) {
        if (a <= 1.15 * low) within.push_back(a);
    }
    const double pitch = within[within.size() / 2];
    if (pitch < 0.3 * span.height() || pitch > 1.2 * span.height()) return count;
    // A space widens the advance by about half a digit (0.45 to 0.5 of it in
    // interface fonts), and the advances within a group stay within a fifth
    // of the pitch. Where the advance is neither plainly one digit's nor
    // plainly one with a space, the space stays as it was read.
    QString text;
    for (qsizetype k = 0; k < chars.size(); ++k) {
        if (k > plus) {
            const double advance = advances[size_t(k - plus - 1)];
            const bool space = advance > 1.28 * pitch || (advance >= 1.22 * pitch && spaceRead[size_t(k)]);
            if (space) text += QLatin1Char(' ');
        }
        text += chars.at(k);
    }
    if (text == QStringView(line.text).mid(start, end - start)) return count;

    // The run's words and glyphs are made anew, each glyph over its ink.
    const qsizetype delta = text.size() - (end - start);
    line.text.replace(start, end - start, text);
    line.glyphs.removeIf([&](const OCR::Glyph& g) { return g.start >= start && g.start < end; });
    for (OCR::Glyph& g : line.glyphs) {
        if (g.start >= end) g.start += delta;
    }
    const auto glyphsAfter = std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const OCR::Glyph& g) { return g.start > start; });
    const qsizetype glyphAt = glyphsAfter - line.glyphs.begin();
    line.words.remove(first, count);
    for (OCR::Word& w : line.words) {
        if (w.start >= end) w.start += delta;
    }
    QList<OCR::Glyph> glyphs;
    QList<OCR::Word> words;
    size_t piece = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ')) continue;
        const Piece& p = pieces[piece++];
        const QRectF box(p.left, span.top(), p.right + 1 - p.left, span.height());
        glyphs.append(OCR::Glyph{start + i, 1, box});
        if (i == 0 || text.at(i - 1) == QLatin1Char(' ')) {
            words.append(OCR::Word{start + i, 0, box, confidence});
        }
        words.last().length = start + i + 1 - words.last().start;
        words.last().box = words.last().box.united(box);
    }
    for (qsizetype k = 0; k < glyphs.size(); ++k) line.glyphs.insert(glyphAt + k, glyphs[k]);
    for (qsizetype k = 0; k < words.size(); ++k) line.words.insert(first + k, words[k]);
    return words.size();
}

}  // namespace

void dropLeadingSymbol(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.words.size() < 2) return;
    const OCR::Word& symbol = line.words[0];
    const OCR::Word& number = line.words[1];
    const QStringView marks = QStringView(line.text).mid(symbol.start, symbol.length);
    const QStringView digits = QStringView(line.text).mid(number.start, number.length);
    if (marks.isEmpty() || marks.size() > 2 || symbol.box.isEmpty() || number.box.isEmpty()) return;
    if (std::any_of(marks.begin(), marks.end(), [](QChar c) { return c.isLetterOrNumber(); })) return;
    if (marks.size() == 1 && QStringView(u"([{").contains(marks.front())) return;
    if (digits.size() < 2 || digits.front() != QLatin1Char('+') || !digits.at(1).isDigit()) return;
    // The digits' ink: the word's box cut to its digits, past the "+".
    QRectF digitBox;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.start > number.start && g.start < number.start + number.length) digitBox = digitBox.united(g.box);
    }
    if (digitBox.isEmpty()) return;
    const int digitHeight = inkHeight(stretched, offset, digitBox);
    if (digitHeight == 0 || inkHeight(stretched, offset, symbol.box) < digitHeight) return;

    const qsizetype cut = number.start;
    line.text.remove(0, cut);
    line.words.removeFirst();
    line.glyphs.removeIf([&](const OCR::Glyph& g) { return g.start < cut; });
    for (OCR::Word& w : line.words) w.start -= cut;
    for (OCR::Glyph& g : line.glyphs) g.start -= cut;
    QRectF box;
    for (const OCR::Word& w : std::as_const(line.words)) box = box.united(w.box);
    line.box = box;
}

void mendSpacing(OCR::Line& line, const QImage& stretched, QPoint offset) {
    auto wordText = [&](qsizetype k) { return QStringView(line.text).mid(line.words[k].start, line.words[k].length); };
    for (qsizetype first = 0; first < line.words.size();) {
        if (!numberWord(wordText(first), true)) {
            ++first;
            continue;
        }
        qsizetype last = first;
        while (last + 1 < line.words.size() && numberWord(wordText(last + 1), false)) ++last;
        first += mendRun(line, first, last, stretched, offset);
    }
}

void mendZeros(OCR::Line& line) {
    const QString& text = line.text;
    const auto alnum = [](QChar c) { return c.isLetterOrNumber(); };
    for (qsizetype from = 0; from < text.size();) {
        if (!alnum(text.at(from))) {
            ++from;
            continue;
        }
        qsizetype to = from;
        bool onlyNumber = true, digit = false;
        for (; to < text.size() && alnum(text.at(to)); ++to) {
            const QChar c = text.at(to);
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) digit = true;
            else if (c != QLatin1Char('0') && c != QLatin1Char('O')) onlyNumber = false;
        }
        if (onlyNumber && digit && to - from >= 3)
            for (qsizetype k = from; k < to; ++k)
                if (text.at(k) == QLatin1Char('O')) line.text[k] = QLatin1Char('0');
        from = to;
    }
}

}  // namespace pictova::Numbers
