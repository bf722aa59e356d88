#include "reading/KeyLetters.h"

#include "reading/LineMeasures.h"

#include <algorithm>

namespace pictova::KeyLetters {

namespace {

using LineMeasures::InkPieces;

bool isKeyCharacter(QChar c) {
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

bool isDoubtful(QChar c) {
    return c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']');
}

QChar openerOf(QChar c) {
    if (c == QLatin1Char(')')) return QLatin1Char('(');
    if (c == QLatin1Char('}')) return QLatin1Char('{');
    if (c == QLatin1Char(']')) return QLatin1Char('[');
    return {};
}

// Whether the character at `at` stands inside a key: a run of key
// characters (the doubtful ones counted in) at least 16 long, holding
// letters and digits both, with the doubtful character after a letter,
// digit or underscore. A bracket whose opening mate comes earlier in the
// same word closes it and stays.
bool insideKey(const QString& text, qsizetype at) {
    qsizetype from = at, to = at + 1;
    auto counts = [&](qsizetype i) { return isKeyCharacter(text.at(i)) || isDoubtful(text.at(i)); };
    while (from > 0 && counts(from - 1)) --from;
    while (to < text.size() && counts(to)) ++to;
    if (to - from < 16 || at == from) return false;
    const QChar before = text.at(at - 1);
    if (!before.isLetterOrNumber() && before != QLatin1Char('_')) return false;
    int letters = 0, digits = 0;
    for (qsizetype i = from; i < to; ++i) {
        letters += text.at(i).isLetter();
        digits += text.at(i).isDigit();
    }
    if (letters < 4 || digits < 2) return false;
    if (const QChar opener = openerOf(text.at(at)); !opener.isNull()) {
        qsizetype wordStart = at;
        while (wordStart > 0 && !text.at(wordStart - 1).isSpace()) --wordStart;
        if (text.mid(wordStart, at - wordStart).contains(opener)) return false;
    }
    return true;
}

// Whether the glyph's ink is a capital J: one stroke, whose top is a short stroke at its right and whose foot
// reaches back to its left. A closing parenthesis, brace or square bracket
// begins at its left.
bool inkIsCapitalJ(const OCR::Line& line, qsizetype k, const QImage& stretched, QPoint offset) {
    const OCR::Glyph& g = line.glyphs[k];
    const double h = line.box.height();
    const QRectF area(g.box.left() - 1, std::min(g.box.top(), line.box.top()) - 0.2 * h, g.box.width() + 2,
                      std::max(g.box.bottom(), line.box.bottom()) - std::min(g.box.top(), line.box.top()) + 0.5 * h);
    const InkPieces pieces(stretched, offset, area);
    std::vector<size_t> own;
    int total = 0;
    for (size_t i = 0; i < pieces.boxes().size(); ++i) {
        const double middle = QRectF(pieces.boxes()[i]).center().x();
        if (middle < g.box.left() || middle > g.box.right()) continue;
        // A neighbour's box that reaches over this one keeps its own ink.
        auto neighbours = [&](qsizetype n) {
            return n >= 0 && n < line.glyphs.size() && middle >= line.glyphs[n].box.left() && middle <= line.glyphs[n].box.right();
        };
        if (neighbours(k - 1) || neighbours(k + 1)) continue;
        own.push_back(i);
        total += pieces.size(i);
    }
    if (own.empty()) return false;
    size_t main = own.front();
    int significant = 0;
    for (size_t i : own) {
        if (pieces.size(i) > pieces.size(main)) main = i;
        significant += pieces.size(i) * 10 >= total;  // specks of anti-aliasing aside
    }
    if (significant != 1) return false;
    const QRect box = pieces.boxes()[main];
    if (box.height() < 6 || box.height() < 1.5 * box.width()) return false;
    const int band = std::max(1, box.height() / 5);
    auto extent = [&](int top, int bottom) {
        int left = box.right() + 1, right = box.left() - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (pieces.at(QPoint(x, y)) == int(main)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    const auto [topLeft, topRight] = extent(box.top(), box.top() + band - 1);
    const auto [footLeft, footRight] = extent(box.bottom() - band + 1, box.bottom());
    if (topRight < topLeft || footRight < footLeft) return false;
    const double w = box.width();
    return topLeft - box.left() >= 0.4 * w && footLeft - box.left() <= 0.25 * w;
}

}  // namespace

void mendCapitalJs(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.isEmpty() || line.text.size() < 16) return;
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty() || g.start >= line.text.size() || !isDoubtful(line.text.at(g.start))) continue;
        if (!insideKey(line.text, g.start) || !inkIsCapitalJ(line, k, stretched, offset)) continue;
        line.text[g.start] = QLatin1Char('J');
    }
    // One J read twice, as a bracket and as a letter J beside it ("mJjy" for
    // "mJy"): of the two, the glyph without ink of its own goes, and the
    // other is the capital.
    for (qsizetype k = line.glyphs.size() - 1; k > 0; --k) {
        const OCR::Glyph first = line.glyphs[k - 1], second = line.glyphs[k];
        if (first.length != 1 || second.length != 1 || first.start + 1 != second.start ||
            line.text.at(first.start) != QLatin1Char('J') || line.text.at(second.start).toUpper() != QLatin1Char('J')) {
            continue;
        }
        // (Read with room on both sides, so that a neighbour's piece is whole.)
        const double room = first.box.width() + second.box.width();
        const QRectF both = first.box.united(second.box);
        const InkPieces pieces(stretched, offset, both.adjusted(-room, -0.2 * both.height(), room, 0.2 * both.height()));
        auto ownInk = [&](const QRectF& box) {
            return std::any_of(pieces.boxes().begin(), pieces.boxes().end(), [&](const QRect& piece) {
                const double middle = QRectF(piece).center().x();
                return middle >= box.left() && middle <= box.right();
            });
        };
        if (!ownInk(second.box)) {
            line.removeCharacter(second.start);
        } else if (!ownInk(first.box)) {
            line.text[second.start] = QLatin1Char('J');
            line.removeCharacter(first.start);
        }
    }
}

}  // namespace pictova::KeyLetters
