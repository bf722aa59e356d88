#include "reading/Marks.h"

#include "reading/LineMeasures.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pictova::Marks {

using LineMeasures::InkPieces;

void mendSevens(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (!line.text.contains(QLatin1Char('?')) || line.glyphs.isEmpty()) return;
    auto isDigit = [&](qsizetype i) { return i >= 0 && i < line.text.size() && line.text.at(i).isDigit(); };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        const OCR::Glyph g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char('?')) continue;
        // Only among digits: a question mark ends a sentence, after a
        // letter or a space.
        if (!isDigit(g.start - 1) && !isDigit(g.start + 1)) continue;
        // The glyph's ink, with room below its box for a dot that the box
        // left out.
        const QRectF area = g.box.adjusted(-1, -1, 1, std::max(2.0, 0.25 * g.box.height()));
        const InkPieces pieces(stretched, offset, area);
        // Only pieces of this glyph count: a neighbour's stroke may reach
        // into the area.
        const QRectF own = g.box;
        auto ownPiece = [&](size_t i) {
            const double middle = QRectF(pieces.boxes()[i]).center().x();
            return middle >= own.left() && middle <= own.right();
        };
        int total = 0, large = 0;
        for (size_t i = 0; i < pieces.boxes().size(); ++i)
            if (ownPiece(i)) total += pieces.size(i);
        for (size_t i = 0; i < pieces.boxes().size(); ++i)
            if (ownPiece(i) && pieces.size(i) * 10 >= total) ++large;  // specks of anti-aliasing aside
        if (total == 0 || large != 1) continue;
        // The seven read twice, as itself and as the mark over the same
        // ink ("7?" for "7"): the mark goes.
        if (k > 0 && line.text.at(line.glyphs[k - 1].start) == QLatin1Char('7')) {
            const QRectF both = line.glyphs[k - 1].box.intersected(g.box);
            if (both.width() > 0.5 * std::min(g.box.width(), line.glyphs[k - 1].box.width())) {
                line.removeCharacter(g.start);
                continue;
            }
        }
        line.text[g.start] = QLatin1Char('7');
    }
}

namespace {

// The ink of the one mark that glyph k of the line was read from, as the
// rows of its pixels: for each row from its top, the leftmost and rightmost
// column. Empty where the glyph's area holds no single mark of its own (no
// ink, or several pieces of a size).
struct MarkRows {
    QRect box;
    std::vector<std::pair<int, int>> rows;
};

MarkRows markOf(const OCR::Line& line, qsizetype k, const QImage& stretched, QPoint offset) {
    const OCR::Glyph& g = line.glyphs[k];
    const double h = line.box.height();
    const QRectF area = g.box.adjusted(-2, -0.3 * h, 2, 0.3 * h);
    const InkPieces pieces(stretched, offset, area);
    std::vector<size_t> own;
    int total = 0;
    for (size_t i = 0; i < pieces.boxes().size(); ++i) {
        const QRectF piece(pieces.boxes()[i]);
        const double middle = piece.center().x();
        if (middle < g.box.left() - 1 || middle > g.box.right() + 1) continue;
        // Ink of the lines above and below is theirs (the line's box may
        // reach into them where a tall bracket joins the rows).
        if (piece.center().y() < line.box.top() || piece.center().y() > line.box.bottom()) continue;
        if (piece.center().y() < g.box.top() - 2 || piece.center().y() > g.box.bottom() + 2) continue;
        // A neighbour's letter that reaches into the area stays the
        // neighbour's; a mark as small as this one's is this one's, where the
        // neighbour's box reaches over it.
        auto neighbours = [&](qsizetype n) {
            return n >= 0 && n < line.glyphs.size() && middle >= line.glyphs[n].box.left() && middle <= line.glyphs[n].box.right();
        };
        if ((neighbours(k - 1) || neighbours(k + 1)) && piece.height() > 0.45 * h) continue;
        own.push_back(i);
        total += pieces.size(i);
    }
    MarkRows mark;
    if (own.empty()) return mark;
    size_t main = own.front();
    int large = 0;
    for (size_t i : own) {
        if (pieces.size(i) > pieces.size(main)) main = i;
        large += pieces.size(i) * 10 >= total;  // specks of anti-aliasing aside
    }
    if (large != 1) return mark;
    mark.box = pieces.boxes()[main];
    for (int y = mark.box.top(); y <= mark.box.bottom(); ++y) {
        int left = mark.box.right() + 1, right = mark.box.left() - 1;
        for (int x = mark.box.left(); x <= mark.box.right(); ++x) {
            if (pieces.at(QPoint(x, y)) != int(main)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        mark.rows.emplace_back(left, right);
    }
    return mark;
}

}  // namespace

void mendPeriods(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (!line.text.contains(QLatin1Char(',')) || line.glyphs.isEmpty()) return;
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char(',')) continue;
        const MarkRows mark = markOf(line, k, stretched, offset);
        if (mark.rows.empty()) continue;
        const QRect& box = mark.box;
        // A dot: small beside the line's letters, and no taller than wide.
        if (box.height() > 0.4 * line.box.height() || box.height() > box.width()) continue;
        // Its lowest ink stands right under its top, as wide: a dot is
        // as round below as above, where a comma's tail leans off.
        const double top = (mark.rows.front().first + mark.rows.front().second) / 2.0;
        const double foot = (mark.rows.back().first + mark.rows.back().second) / 2.0;
        const int topWidth = mark.rows.front().second - mark.rows.front().first;
        const int footWidth = mark.rows.back().second - mark.rows.back().first;
        if (std::abs(foot - top) > 0.5 || std::abs(footWidth - topWidth) > 1) continue;
        line.text[g.start] = QLatin1Char('.');
    }
}

namespace {

// How many pixels of the mark's ink its rows hold: each row's span counted
// whole (the marks measured here are solid or single strokes).
int filledSpan(const MarkRows& mark) {
    int n = 0;
    for (const auto& [left, right] : mark.rows) n += std::max(0, right - left + 1);
    return n;
}

}  // namespace

void mendMiddleDots(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.isEmpty()) return;
    const double h = line.box.height();
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        if (c != QLatin1Char('-') && c != QLatin1Char('+')) continue;
        const MarkRows mark = markOf(line, k, stretched, offset);
        if (mark.rows.empty()) continue;
        const QRect& box = mark.box;
        // Small and round: as wide as high, and filled (a short hyphen is
        // still wider than high).
        if (box.height() > 0.3 * h || box.height() < 2 || box.width() > 1.2 * box.height() || box.height() > 1.2 * box.width()) continue;
        if (filledSpan(mark) < 0.6 * box.width() * box.height()) continue;
        // At the middle of the line, not on its foot (a period) or at its top.
        const double middle = QRectF(box).center().y();
        if (middle < line.box.top() + 0.25 * h || middle > line.box.bottom() - 0.25 * h) continue;
        // A colon's other dot, read as its own glyph or not, stands above
        // or under it.
        const InkPieces column(stretched, offset, QRectF(box).adjusted(0, -0.6 * h, 0, 0.6 * h));
        if (column.boxes().size() > 1) continue;
        line.text[g.start] = QChar(0x00B7);
    }
}

void mendColons(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.isEmpty()) return;
    const double h = line.box.height();
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        if (c != QLatin1Char('3') && c != QLatin1Char('?')) continue;
        const InkPieces pieces(stretched, offset, g.box.adjusted(-1, -0.2 * h, 1, 0.2 * h));
        std::vector<size_t> own;
        for (size_t i = 0; i < pieces.boxes().size(); ++i) {
            const QRectF piece(pieces.boxes()[i]);
            const double middle = piece.center().x();
            if (middle < g.box.left() - 1 || middle > g.box.right() + 1) continue;
            if (piece.center().y() < line.box.top() || piece.center().y() > line.box.bottom()) continue;
            if (pieces.size(i) * 8 < pieces.size(0) + 1 && pieces.size(i) < 2) continue;  // a speck
            own.push_back(i);
        }
        if (own.size() != 2) continue;
        QRect upper = pieces.boxes()[own[0]], lower = pieces.boxes()[own[1]];
        if (upper.top() > lower.top()) std::swap(upper, lower);
        // Two dots: small, of a size, one above the other with paper between.
        auto dot = [&](const QRect& r) { return r.height() <= 0.3 * h && r.width() <= 1.5 * r.height() + 1 && r.height() <= 1.5 * r.width() + 1; };
        if (!dot(upper) || !dot(lower)) continue;
        if (std::abs(upper.width() - lower.width()) > 1 || std::abs(upper.height() - lower.height()) > 1) continue;
        if (lower.top() <= upper.bottom() + 1 || std::abs(upper.center().x() - lower.center().x()) > 1) continue;
        line.text[g.start] = QLatin1Char(':');
    }
}

void mendTriangles(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.isEmpty()) return;
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        if (c != QChar(0x00BB) && c != QLatin1Char('>')) continue;
        const MarkRows mark = markOf(line, k, stretched, offset);
        if (mark.rows.size() < 4) continue;
        const QRect& box = mark.box;
        if (box.width() < 3) continue;
        // Filled: every row one span, from the left edge (or near it) to a
        // point that reaches furthest right at the middle row.
        const int rows = int(mark.rows.size());
        bool solid = true;
        for (int r = 0; r < rows && solid; ++r) {
            const auto [left, right] = mark.rows[size_t(r)];
            // The left edge is a straight side: every row starts within a
            // pixel of it (a chevron's rows start further right towards its middle).
            solid = right >= left && left - box.left() <= std::max(1, box.width() / 4);
        }
        if (!solid || filledSpan(mark) < 0.4 * box.width() * box.height()) continue;
        // Each column of the left half is one run of ink, without the gap
        // that parts a chevron's arms.
        for (int x = box.left(); x <= box.left() + box.width() / 2 && solid; ++x) {
            int runs = 0;
            bool inside = false;
            for (int r = 0; r < rows; ++r) {
                const auto [left, right] = mark.rows[size_t(r)];
                const bool ink = x >= left && x <= right;
                runs += ink && !inside;
                inside = ink;
            }
            solid = runs == 1;
        }
        if (!solid) continue;
        line.text[g.start] = QChar(0x25B8);
    }
    // One triangle read twice, as an arrow and a guillemet over the same
    // ink ("1 ▸▸ Step"): the second goes.
    for (qsizetype k = line.glyphs.size() - 1; k > 0; --k) {
        const OCR::Glyph& g = line.glyphs[k];
        const OCR::Glyph& before = line.glyphs[k - 1];
        if (g.length != 1 || before.length != 1 || before.start + 1 != g.start || line.text.at(g.start) != QChar(0x25B8) ||
            line.text.at(before.start) != QChar(0x25B8)) {
            continue;
        }
        const MarkRows first = markOf(line, k - 1, stretched, offset), second = markOf(line, k, stretched, offset);
        if (second.rows.empty() || first.box == second.box) line.removeCharacter(g.start);
    }
}

}  // namespace pictova::Marks
