#include "platform/ocr/LineRows.h"

#include <algorithm>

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

void append(OCR::Line& left, const OCR::Line& right) {
    const qsizetype shift = left.text.size() + 1;
    const double weight = double(left.text.size()), added = double(right.text.size());
    left.confidence = (left.confidence * weight + right.confidence * added) / (weight + added);
    left.text += QLatin1Char(' ') + right.text;
    left.box = left.box.united(right.box);
    for (OCR::Word w : right.words) {
        w.start += shift;
        left.words.append(w);
    }
    for (OCR::Glyph g : right.glyphs) {
        g.start += shift;
        left.glyphs.append(g);
    }
}

}  // namespace

void joinPieces(QList<OCR::Line>& lines) {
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
            append(lines[i], lines[next]);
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
