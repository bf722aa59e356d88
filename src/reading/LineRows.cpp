#include "reading/LineRows.h"

#include "reading/LineMeasures.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pictova::LineRows {

namespace {

// Whether `right` continues `left` on its row: the two boxes share most of
// their height, neither is much taller than the other, and the gap between
// them is at most about the line's height (a space is about half of it; the
// gutter between table cells or a label and its value is wider), or they
// overlap by no more than about a glyph.
bool continues(const OCR::Line& left, const OCR::Line& right) {
    const QRectF& a = left.box;
    const QRectF& b = right.box;
    if (a.isEmpty() || b.isEmpty() || left.text.isEmpty() || right.text.isEmpty()) return false;
    const double shorter = std::min(a.height(), b.height());
    const double taller = std::max(a.height(), b.height());
    if (taller > 1.45 * shorter) return false;
    const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    if (shared < 0.6 * shorter) return false;
    // The pieces may overlap by about a glyph where each read the glyph at
    // the cut ("level:" and "=DEBUG"); more overlap is a second reading.
    const double gap = b.left() - a.right();
    return gap > -0.5 * shorter && gap <= 0.9 * taller;
}

// Whether a cut between two pieces of evenly spaced text fell inside a
// word: the first glyph of `right` stands in the place right after the last
// glyph of `left`, one letter's step on, where a space would leave a whole
// place blank between them. Where the two read the glyph at the cut, each
// its own, the two glyphs share a place, and the space stays.
bool cutInsideWord(const OCR::Line& left, const OCR::Line& right) {
    if (left.glyphs.isEmpty() || right.glyphs.isEmpty() || left.words.isEmpty() || right.words.isEmpty()) return false;
    const OCR::Word& last = left.words.last();
    if (last.start + last.length != left.text.size() || right.words.first().start != 0) return false;
    const std::optional<double> step = LineMeasures::strictlyEvenStep(left);
    if (!step) return false;
    const std::optional<double> other = LineMeasures::strictlyEvenStep(right);
    if (other && std::abs(*other - *step) > 0.1 * *step) return false;
    const OCR::Glyph& a = left.glyphs.last();
    const OCR::Glyph& b = right.glyphs.first();
    if (a.start + a.length != left.text.size() || b.start != 0) return false;
    if (a.box.isEmpty() || b.box.isEmpty() || a.box.width() > 1.3 * *step || b.box.width() > 1.3 * *step) return false;
    const double apart = b.box.center().x() - a.box.center().x();
    return apart > 0.6 * *step && apart < 1.4 * *step;
}

// Whether each of two overlapping pieces read the glyph at the cut, each
// its own ("09:" and ":18", "level:" and "=DEBUG"): the last glyph of
// `left` and the first of `right` cover one place.
bool sharedGlyph(const OCR::Line& left, const OCR::Line& right) {
    if (left.glyphs.isEmpty() || right.glyphs.isEmpty() || left.words.isEmpty() || right.words.isEmpty()) return false;
    if (right.box.left() >= left.box.right()) return false;
    const OCR::Glyph& a = left.glyphs.last();
    const OCR::Glyph& b = right.glyphs.first();
    const OCR::Word& last = left.words.last();
    if (a.length != 1 || a.start + 1 != left.text.size() || last.length < 2 || b.start != 0 || right.words.first().start != 0) return false;
    const double tall = std::min(left.box.height(), right.box.height());
    if (a.box.isEmpty() || b.box.isEmpty() || a.box.width() > tall || b.box.width() > tall) return false;
    const double shared = std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left());
    return shared >= 0.5 * std::min(a.box.width(), b.box.width());
}

// Returns the index of the space put in between the two, or -1.
qsizetype append(OCR::Line& left, const OCR::Line& right) {
    // Of a glyph read twice at the cut, the reading of the piece that goes
    // on from it is kept: it saw the glyph with what follows.
    const bool shared = sharedGlyph(left, right);
    if (shared) {
        left.text.chop(1);
        left.glyphs.removeLast();
        OCR::Word& last = left.words.last();
        --last.length;
        last.box.setRight(std::max(last.box.left(), left.glyphs.last().box.right()));
    }
    const bool oneWord = shared || cutInsideWord(left, right);
    const qsizetype shift = left.text.size() + (oneWord ? 0 : 1);
    const double weight = double(left.text.size()), added = double(right.text.size());
    left.confidence = (left.confidence * weight + right.confidence * added) / (weight + added);
    left.text += oneWord ? right.text : QLatin1Char(' ') + right.text;
    left.box = left.box.united(right.box);
    for (qsizetype k = 0; k < right.words.size(); ++k) {
        OCR::Word w = right.words[k];
        if (oneWord && k == 0) {
            // The last word of the one runs on into the first of the other.
            OCR::Word& last = left.words.last();
            last.length += w.length;
            last.box = last.box.united(w.box);
            last.confidence = std::min(last.confidence, w.confidence);
            continue;
        }
        w.start += shift;
        left.words.append(w);
    }
    for (OCR::Glyph g : right.glyphs) {
        g.start += shift;
        left.glyphs.append(g);
    }
    return oneWord ? -1 : shift - 1;
}

bool sameRow(const QRectF& a, const QRectF& b) {
    const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return shared >= 0.5 * std::min(a.height(), b.height());
}

bool wholeNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    return digits.match(text).hasMatch();
}

// For each of the first `n` stretches, whether a stretch with text stands to
// its right on its row; worked out once for all, as every stretch asks it of
// its column's others.
QList<bool> withTextToRight(const QList<QRectF>& boxes, const QStringList& texts, qsizetype n) {
    QList<bool> right(n, false);
    for (qsizetype j = 0; j < n; ++j) {
        if (texts[j].trimmed().isEmpty()) continue;
        for (qsizetype i = 0; i < n; ++i) {
            if (i != j && !right[i] && boxes[j].left() > boxes[i].right() && sameRow(boxes[i], boxes[j])) right[i] = true;
        }
    }
    return right;
}

// Letters and marks that the recogniser gives for a digit of a line number
// in a small monospace face: O for 0, L, l, I or | for 1, E for 5 or 6, a
// for 9, S for 5 and so on.
bool readLikeDigits(const QString& text) {
    static const QString lookalikes = QStringLiteral("OoQDUuLlIi|!]JZzSsEeBGbgqaATt");
    return text.size() <= 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return lookalikes.contains(c) || c.isDigit(); });
}

}  // namespace

QList<qsizetype> numberColumnDoubts(const QList<QRectF>& boxes, const QStringList& texts) {
    QList<qsizetype> doubts;
    const qsizetype n = std::min(boxes.size(), texts.size());
    // A short stretch: a few characters at most, no wider than a handful of
    // its own heights.
    auto isShort = [&](qsizetype i) {
        const QString text = texts[i].trimmed();
        return !boxes[i].isEmpty() && !text.contains(QLatin1Char(' ')) && text.size() <= 5 &&
               boxes[i].width() <= 4 * boxes[i].height();
    };
    const QList<bool> textToRight = withTextToRight(boxes, texts, n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString text = texts[i].trimmed();
        if (!isShort(i) || wholeNumber(text) || !readLikeDigits(text) || !textToRight[i]) continue;
        const QRectF& box = boxes[i];
        const double h = box.height();
        int numbers = 0, others = 0;
        bool near = false;
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i || !isShort(j) || sameRow(box, boxes[j])) continue;
            const QRectF& other = boxes[j];
            // Boxes of one height, one under the other, on a shared edge.
            if (other.height() > 1.4 * h || h > 1.4 * other.height()) continue;
            const double edge = 0.6 * std::min(h, other.height());
            if (std::abs(other.left() - box.left()) > edge && std::abs(other.right() - box.right()) > edge) continue;
            // Other numbers read as letters neither count for the column
            // nor against it: in a small face every number from 100 on may
            // come back so ("LOO", "LO3").
            const QString said = texts[j].trimmed();
            const bool number = wholeNumber(said) && textToRight[j], doubt = !number && readLikeDigits(said);
            numbers += number;
            others += !number && !doubt;
            // The column reaches the stretch: a number or another doubt
            // stands a row or two from it.
            const double apart = std::max(other.top() - box.bottom(), box.top() - other.bottom());
            near = near || ((number || doubt) && apart <= 5 * h);
        }
        if (near && numbers >= 3 && numbers > others) doubts.append(i);
    }
    return doubts;
}

QList<Gap> numberColumnGaps(const QList<QRectF>& boxes, const QStringList& texts) {
    QList<Gap> gaps;
    const qsizetype n = std::min(boxes.size(), texts.size());
    const QList<bool> textToRight = withTextToRight(boxes, texts, n);
    QList<qsizetype> numbers;
    for (qsizetype i = 0; i < n; ++i) {
        const QRectF& b = boxes[i];
        if (!b.isEmpty() && b.width() <= 4 * b.height() && wholeNumber(texts[i].trimmed()) && textToRight[i]) numbers.append(i);
    }
    // The columns on a shared left edge, then those on a shared right edge
    // (numbers set to the right); a column of numbers as wide as each other
    // is both, and gives each place once.
    for (const bool onLeft : {true, false}) {
        auto edge = [&](qsizetype i) { return onLeft ? boxes[i].left() : boxes[i].right(); };
        QList<bool> taken(numbers.size(), false);
        for (qsizetype s = 0; s < numbers.size(); ++s) {
            if (taken[s]) continue;
            const QRectF& seed = boxes[numbers[s]];
            QList<qsizetype> column;
            std::vector<double> heights;
            for (qsizetype t = 0; t < numbers.size(); ++t) {
                const QRectF& b = boxes[numbers[t]];
                if (taken[t] || b.height() > 1.4 * seed.height() || seed.height() > 1.4 * b.height()) continue;
                if (std::abs(edge(numbers[t]) - edge(numbers[s])) > 0.6 * std::min(b.height(), seed.height())) continue;
                column.append(t);
            }
            if (column.size() < 4) continue;
            double top = seed.top(), bottom = seed.bottom(), width = 0, right = 0;
            for (qsizetype t : column) {
                taken[t] = true;
                const QRectF& b = boxes[numbers[t]];
                top = std::min(top, b.top());
                bottom = std::max(bottom, b.bottom());
                width = std::max(width, b.width());
                right = std::max(right, b.right());
                heights.push_back(b.height());
            }
            std::sort(heights.begin(), heights.end());
            const double h = heights[heights.size() / 2];
            const double at = edge(numbers[s]);
            for (qsizetype r = 0; r < n; ++r) {
                const QRectF& row = boxes[r];
                const double middle = row.center().y();
                if (texts[r].trimmed().isEmpty() || row.left() <= right || middle <= top || middle >= bottom) continue;
                const QRectF place(onLeft ? at : at - width, middle - h / 2, width, h);
                // Something stands there already, read or not, or the place
                // is one already given.
                auto holds = [&](const QRectF& b) {
                    return sameRow(place, b) && std::min(b.right(), place.right()) > std::max(b.left(), place.left());
                };
                bool held = false;
                for (qsizetype j = 0; j < n && !held; ++j) held = holds(boxes[j]);
                for (const Gap& g : std::as_const(gaps)) held = held || holds(g.box);
                if (!held) gaps.append(Gap{place, r});
            }
        }
    }
    return gaps;
}

void joinPieces(QList<OCR::Line>& lines, const std::function<void(OCR::Line&, qsizetype)>& judgeSpace) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The nearest piece to the right of line i that continues it, if any;
        // then again from the joined line.
        for (;;) {
            qsizetype next = -1;
            for (qsizetype j = 0; j < lines.size(); ++j) {
                if (j == i || !continues(lines[i], lines[j])) continue;
                if (next < 0 || lines[j].box.left() < lines[next].box.left()) next = j;
            }
            if (next < 0) break;
            // The joined line stands where the earlier of the two stood.
            const qsizetype space = append(lines[i], lines[next]);
            if (space >= 0 && judgeSpace) judgeSpace(lines[i], space);
            if (next < i) {
                lines[next] = std::move(lines[i]);
                lines.removeAt(i);
                i = next;
            } else {
                lines.removeAt(next);
            }
        }
    }
}

}  // namespace pictova::LineRows
