#include "reading/Marks.h"

#include "reading/LineMeasures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pictova::Marks {

using namespace LineMeasures;

bool drawnAsSeven(const QImage& stretched, QPoint offset, const QRectF& box) {
    if (box.isEmpty()) return false;
    // With room below the box for a dot that the box left out.
    const InkPieces pieces(stretched, offset, box.adjusted(-1, -1, 1, std::max(2.0, 0.25 * box.height())));
    // Only pieces of this glyph count: a neighbour's stroke may reach in.
    std::vector<size_t> own;
    for (size_t i = 0; i < pieces.boxes().size(); ++i) {
        const double middle = QRectF(pieces.boxes()[i]).center().x();
        if (middle >= box.left() && middle <= box.right()) own.push_back(i);
    }
    const std::optional<size_t> sole = soleMark(pieces, own);
    if (!sole) return false;
    const size_t main = *sole;
    const QRect stroke = pieces.boxes()[main];
    for (size_t i : own)
        if (i != main && pieces.boxes()[i].top() > stroke.bottom()) return false;  // a dot under it
    if (stroke.height() < 5 || stroke.width() < 3) return false;
    const int slack = stroke.width() >= 8 ? 1 : 0;
    int reach = stroke.right();
    for (int y = stroke.top(); y <= stroke.bottom(); ++y) {
        int runs = 0, first = -1, last = -1;
        bool before = false;
        for (int x = stroke.left(); x <= stroke.right(); ++x) {
            const bool ink = pieces.at(QPoint(x, y)) == int(main);
            if (ink && !before) ++runs;
            if (ink) {
                if (first < 0) first = x;
                last = x;
            }
            before = ink;
        }
        if (runs != 1) return false;
        if (y == stroke.top()) {
            if (last < stroke.right() - slack || last - first + 1 < 0.7 * stroke.width()) return false;
            reach = last;
            continue;
        }
        if (last > reach + slack) return false;
        reach = std::min(reach, last);
    }
    return true;
}

void mendSevens(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if ((!line.text.contains(QLatin1Char('?')) && !line.text.contains(QLatin1Char('#'))) || line.glyphs.isEmpty()) return;
    auto isDigit = [&](qsizetype i) { return i >= 0 && i < line.text.size() && line.text.at(i).isDigit(); };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        const OCR::Glyph g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar mark = line.text.at(g.start);
        if (mark != QLatin1Char('?') && mark != QLatin1Char('#')) continue;
        // Only among digits: a question mark ends a sentence, after a
        // letter or a space.
        if (!isDigit(g.start - 1) && !isDigit(g.start + 1)) continue;
        // The seven read twice, as itself and as the mark over the same
        // ink ("7?", "#7" for "7"): the mark goes.
        bool twice = false;
        for (qsizetype n : {k - 1, k + 1}) {
            if (n < 0 || n >= line.glyphs.size() || line.glyphs[n].length != 1) continue;
            const OCR::Glyph& seven = line.glyphs[n];
            if (line.text.at(seven.start) != QLatin1Char('7')) continue;
            const QRectF both = seven.box.intersected(g.box);
            twice = twice || (both.width() > 0.5 * std::min(g.box.width(), seven.box.width()) &&
                              drawnAsSeven(stretched, offset, seven.box.united(g.box)));
        }
        if (twice) {
            line.removeCharacter(g.start);
            continue;
        }
        if (drawnAsSeven(stretched, offset, g.box)) line.text[g.start] = QLatin1Char('7');
    }
}

// The recogniser runs a period into the letters beside it now and then
// ("r.sharma" read as "rsharma", "152.11.143" as "152.11143"), most of all
// where a letter reaches over it, reads one as a hyphen ("y-garcia"), and
// drops an underscore between letters ("sk_livehob7"). A period is a small
// round piece of ink on the baseline, an underscore a short flat one under
// it. Where one lies between two glyphs of a word and no mark read there
// explains it, it is put in; a hyphen read where the ink is only a period's
// piece becomes a period.
void restoreMarks(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 3 || line.box.isEmpty()) return;
    const std::optional<Baseline> measured = baselineOf(line);
    if (!measured) return;
    const double baseline = measured->y, xHeight = measured->xHeight;
    const double near = std::max(1.5, 0.2 * xHeight), small = 0.45 * xHeight + 0.5;
    std::vector<QRect> periods, underscores, strokes;
    const InkPieces pieces(stretched, offset, line.box.adjusted(0, -2, 0, std::max(2.0, 0.5 * xHeight)));
    auto round = [&](const QRect& piece) {
        return piece.width() <= small && piece.height() <= small && piece.width() * piece.height() >= 2 &&
               piece.width() <= piece.height() + 1 && piece.height() <= piece.width() + 1;
    };
    // The lower dot of a colon has the upper one over it, about the
    // x-height up (its box read astray, a colon leaves such a dot unexplained).
    auto colonDot = [&](const QRect& piece) {
        return std::any_of(pieces.boxes().begin(), pieces.boxes().end(), [&](const QRect& other) {
            return other != piece && round(other) && std::abs(other.center().x() - piece.center().x()) <= 1 &&
                   other.bottom() < piece.top() && other.top() >= piece.top() - 1.3 * xHeight;
        });
    };
    for (const QRect& piece : pieces.boxes()) {
        const double top = piece.top(), bottom = piece.bottom() + 1, middle = piece.center().y() + 0.5;
        // Round, and with paper above it: the foot of a serif or a broken
        // stem has its letter right over it.
        if (round(piece) && std::abs(bottom - baseline) <= near && !colonDot(piece) &&
            InkPieces(stretched, offset, QRectF(piece.left(), piece.top() - 0.35 * xHeight, piece.width(), 0.35 * xHeight)).boxes().empty()) {
            periods.push_back(piece);
        } else if (piece.height() <= std::max(2.0, 0.25 * xHeight) && piece.width() >= 0.4 * xHeight &&
                   piece.width() <= 1.6 * xHeight && top >= baseline - near && bottom <= baseline + 0.5 * xHeight) {
            // A short low flat stroke under the baseline (an underline is longer).
            underscores.push_back(piece);
        } else if (piece.width() >= piece.height() && middle < baseline - 0.2 * xHeight && middle > baseline - 0.8 * xHeight) {
            strokes.push_back(piece);  // what a hyphen is drawn with
        }
    }
    if (periods.empty() && underscores.empty()) return;
    // Periods inside words belong to addresses, host and file names and
    // numbers: only words with an "@", a period already or a digit get one.
    auto addressLike = [&](qsizetype at) {
        for (const OCR::Word& w : std::as_const(line.words)) {
            if (at < w.start || at >= w.start + w.length) continue;
            const QStringView text = QStringView(line.text).mid(w.start, w.length);
            return text.contains(QLatin1Char('@')) || text.contains(QLatin1Char('.')) ||
                   std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        }
        return false;
    };
    auto centreX = [](const QRect& r) { return r.left() + r.width() / 2.0; };
    auto within = [](double x, const QRectF& box, double slack) { return x >= box.left() - slack && x <= box.right() + slack; };
    auto explainedBy = [&](const QRect& piece, QStringView marks) {
        return std::any_of(line.glyphs.begin(), line.glyphs.end(), [&](const OCR::Glyph& g) {
            return marks.contains(line.text.at(g.start)) && within(centreX(piece), g.box, 0.5 * xHeight);
        });
    };
    // Puts `mark` in between the two glyphs of one word whose middles lie
    // on either side of the piece; `word` says whether that word may have it.
    // `middle` gives where a glyph's letter stands (by default the middle of its box).
    auto putIn = [&](const QRect& piece, QChar mark, const std::function<bool(qsizetype)>& word,
                     const std::function<double(const OCR::Glyph&)>& middle = {}) {
        const double x = centreX(piece);
        auto at_ = [&](const OCR::Glyph& g) { return middle ? middle(g) : g.box.center().x(); };
        qsizetype after = -1;
        for (qsizetype k = 0; k + 1 < line.glyphs.size(); ++k) {
            const OCR::Glyph& a = line.glyphs[k];
            const OCR::Glyph& b = line.glyphs[k + 1];
            if (b.start != a.start + a.length || a.box.isEmpty() || b.box.isEmpty()) continue;
            if (at_(a) < x && x < at_(b)) after = k;
        }
        if (after < 0 || !word(line.glyphs[after].start)) return;
        line.insertCharacter(line.glyphs[after + 1].start, mark, QRectF(piece));
    };
    for (const QRect& period : periods) {
        // A mark read over it (".", ":", "!", ...) explains it.
        if (explainedBy(period, u".,:;!?\u2026")) continue;
        // A hyphen read over it, with no stroke of a hyphen there, is this period.
        const auto hyphen = std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const OCR::Glyph& g) {
            return line.text.at(g.start) == QLatin1Char('-') && within(centreX(period), g.box, 0);
        });
        if (hyphen != line.glyphs.end()) {
            const bool stroke = std::any_of(strokes.begin(), strokes.end(), [&](const QRect& s) { return within(centreX(s), hyphen->box, 0); });
            if (!stroke && addressLike(hyphen->start)) line.text[hyphen->start] = QLatin1Char('.');
            continue;
        }
        putIn(period, QLatin1Char('.'), addressLike);
    }
    // An underscore is drawn only in names of code and keys: any word may have one.
    // Glyph boxes of long lines drift a little, so it is put in only where
    // it lies clear of the glyphs read beside it.
    // The recogniser may also stretch the box of the letter after an
    // underscore over it ("expires_at" read as "expiresat", the box of its
    // "a" two letters wide): a box far wider than a letter, whose mark lies
    // right after the ink of the glyph before it, hides no glyph there.
    std::vector<double> widths;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length == 1 && !g.box.isEmpty() && line.text.at(g.start).isLetterOrNumber()) widths.push_back(g.box.width());
    }
    std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
    const double letterWidth = widths.empty() ? xHeight : widths[widths.size() / 2];
    auto swallowed = [&](const QRect& mark, qsizetype k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (k == 0 || g.box.width() < 1.6 * letterWidth || g.box.left() > mark.center().x()) return false;
        const OCR::Glyph& before = line.glyphs[k - 1];
        if (before.box.isEmpty() || before.box.width() >= 1.6 * letterWidth || g.start != before.start + before.length) return false;
        const QRectF gap(before.box.right(), line.box.top(), mark.left() - before.box.right(), baseline - line.box.top());
        return gap.width() < 0.5 * xHeight && (gap.width() < 1 || InkPieces(stretched, offset, gap).boxes().empty());
    };
    // Or it may stretch the box of the letter before the underscore over it
    // and beyond ("rotated_at" read as "rotatedat", the box of its "d" four
    // letters wide): the letter stands at the start of such a box.
    auto stretchedOver = [&](const QRect& mark, const OCR::Glyph& g) {
        return g.box.width() >= 1.6 * letterWidth && g.box.left() < mark.left() - 0.3 * letterWidth;
    };
    for (const QRect& underscore : underscores) {
        if (explainedBy(underscore, u"_")) continue;
        qsizetype wide = -1;
        bool underAGlyph = false, overLetters = false;
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
            if (!within(centreX(underscore), line.glyphs[k].box, -1)) continue;
            if (swallowed(underscore, k)) wide = k;
            else if (stretchedOver(underscore, line.glyphs[k])) overLetters = true;
            else underAGlyph = true;
        }
        if (underAGlyph) continue;
        const qsizetype before = line.text.size();
        // An underscore read beside the place is this one, its box astray.
        auto noUnderscoreBeside = [&](qsizetype at) {
            return line.text.at(at) != QLatin1Char('_') && (at + 1 >= line.text.size() || line.text.at(at + 1) != QLatin1Char('_'));
        };
        if (!overLetters) {
            putIn(underscore, QLatin1Char('_'), noUnderscoreBeside);
        } else {
            putIn(underscore, QLatin1Char('_'), noUnderscoreBeside, [&](const OCR::Glyph& g) {
                return stretchedOver(underscore, g) ? g.box.left() + 0.5 * letterWidth : g.box.center().x();
            });
        }
        if (line.text.size() == before) continue;
        // The wide box gives the mark's place back.
        if (wide >= 0 && line.glyphs[wide].box == QRectF(underscore)) {
            line.glyphs[wide + 1].box.setLeft(std::max(line.glyphs[wide + 1].box.left(), double(underscore.right() + 1)));
        }
        for (qsizetype k = 1; overLetters && k < line.glyphs.size(); ++k) {
            if (line.glyphs[k].box != QRectF(underscore)) continue;
            QRectF& letter = line.glyphs[k - 1].box;
            if (stretchedOver(underscore, line.glyphs[k - 1])) letter.setRight(underscore.left() - 1);
        }
    }
}

// The recogniser sometimes reads one period inside a word twice
// ("payments..yaml"), two glyph boxes over the same dot. Between the letters
// on either side the ink tells how many dots there are: where it holds one,
// one period goes. A real ".." ("1..10") keeps its two dots and stays.
void mendDoubledPeriods(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (!line.text.contains(QStringLiteral("..")) || line.box.isEmpty()) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -2, 2, 2));
    const double small = std::max(2.0, 0.35 * line.box.height());
    for (qsizetype k = line.glyphs.size() - 4; k >= 0; --k) {
        const OCR::Glyph &before = line.glyphs[k], &first = line.glyphs[k + 1], &second = line.glyphs[k + 2], &after = line.glyphs[k + 3];
        const bool inOrder = before.length == 1 && first.start == before.start + 1 && second.start == first.start + 1 && after.start == second.start + 1;
        if (!inOrder || before.box.isEmpty() || after.box.isEmpty() || line.text.at(first.start) != QLatin1Char('.') ||
            line.text.at(second.start) != QLatin1Char('.') || !line.text.at(before.start).isLetterOrNumber() ||
            !line.text.at(after.start).isLetterOrNumber() || after.box.left() <= before.box.right())
            continue;
        int dots = 0;
        for (size_t i = 0; i < pieces.boxes().size(); ++i) {
            const QRect& b = pieces.boxes()[i];
            const double centre = b.left() + (b.width() - 1) / 2.0;
            if (centre > before.box.right() && centre < after.box.left() && b.width() <= small && b.height() <= small) ++dots;
        }
        if (dots != 1) continue;
        const qsizetype at = second.start;
        line.text.remove(at, 1);
        line.glyphs.removeAt(k + 2);
        for (OCR::Word& w : line.words) {
            if (w.start <= at && at < w.start + w.length) --w.length;
            else if (w.start > at) --w.start;
        }
        for (OCR::Glyph& o : line.glyphs) {
            if (o.start > at) --o.start;
        }
    }
}

// One font draws both quotes of a pair alike. The recogniser now and then
// reads the opening one of a straight pair as a curly one ("“eu-west-2"")
// or the closing one so: where the other quote of the pair is straight, both
// are. Pairs of curly quotes, and a lone quote, stay as they are.
void mendQuotePairs(OCR::Line& line) {
    struct Kind {
        QChar straight, opening, closing;
    };
    const Kind kinds[] = {{QLatin1Char('"'), QChar(0x201C), QChar(0x201D)}, {QLatin1Char('\''), QChar(0x2018), QChar(0x2019)}};
    for (const Kind& kind : kinds) {
        QList<qsizetype> quotes;
        for (qsizetype i = 0; i < line.text.size(); ++i) {
            const QChar c = line.text.at(i);
            if (c != kind.straight && c != kind.opening && c != kind.closing) continue;
            // A single quote between letters is an apostrophe.
            if (kind.straight == QLatin1Char('\'') && i > 0 && i + 1 < line.text.size() && line.text.at(i - 1).isLetter() &&
                line.text.at(i + 1).isLetter()) {
                continue;
            }
            quotes.append(i);
        }
        for (qsizetype k = 0; k + 1 < quotes.size(); k += 2) {
            QChar& first = line.text[quotes[k]];
            QChar& second = line.text[quotes[k + 1]];
            if (first == kind.straight && second != kind.straight) second = kind.straight;
            else if (second == kind.straight && first != kind.straight) first = kind.straight;
        }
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
    }
    MarkRows mark;
    const std::optional<size_t> sole = soleMark(pieces, own);
    if (!sole) return mark;
    const int main = int(*sole);
    mark.box = pieces.boxes()[*sole];
    for (int y = mark.box.top(); y <= mark.box.bottom(); ++y) {
        int left = mark.box.right() + 1, right = mark.box.left() - 1;
        for (int x = mark.box.left(); x <= mark.box.right(); ++x) {
            if (pieces.at(QPoint(x, y)) != main) continue;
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

// Glyph k's box becomes the box of the ink it was read from, and so does
// its word's where the glyph is the word alone; the boxes of the words
// beside it that reach over that ink end where it begins. The recogniser's
// box of a lone mark may reach over the letter beside it or over the whole
// line's height, which hides the space on its side.
void takeInkBox(OCR::Line& line, qsizetype k, const QRect& ink) {
    OCR::Glyph& g = line.glyphs[k];
    g.box = QRectF(ink);
    for (OCR::Word& w : line.words) {
        if (w.start == g.start && w.length == g.length) w.box = g.box;
        else if (w.start + w.length < g.start && w.box.right() > g.box.left() && w.box.left() < g.box.left() - 1) w.box.setRight(g.box.left() - 1);
        else if (w.start > g.start && w.box.left() < g.box.right() && w.box.right() > g.box.right() + 1) w.box.setLeft(g.box.right() + 1);
    }
}

}  // namespace

void mendMiddleDots(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.isEmpty()) return;
    const double h = line.box.height();
    // A dot is about a quarter of the letters' x-height wide, a hyphen
    // half of it.
    const std::optional<Baseline> letters = baselineOf(line);
    const double widestDot = letters ? 0.42 * letters->xHeight : 0.17 * h;
    // Whether ink in `box`, `filled` pixels of it, is a middle dot.
    auto middleDot = [&](const QRect& box, int filled) {
        // Small and round: as wide as high, and filled (a short hyphen is
        // still wider than high). A dot of two pixels at a place between
        // pixels may leave a third column or row of ink; a hyphen is
        // twice a dot's width, wider than that.
        const bool round = box.width() <= 1.2 * box.height() && box.height() <= 1.2 * box.width();
        const bool roundOffGrid = std::abs(box.width() - box.height()) <= 1 && std::max(box.width(), box.height()) <= widestDot;
        if (box.height() > 0.3 * h || box.height() < 2 || !(round || roundOffGrid)) return false;
        if (filled < 0.6 * box.width() * box.height()) return false;
        // At the middle of the line, not on its foot (a period) or at its top:
        // where the letters show their baseline, about half the x-height over it.
        const double middle = QRectF(box).center().y();
        if (middle < line.box.top() + 0.25 * h || middle > line.box.bottom() - 0.25 * h) return false;
        if (letters && (middle > letters->y - 0.3 * letters->xHeight || middle < letters->y - 0.8 * letters->xHeight)) return false;
        // A colon's other dot, read as its own glyph or not, stands above
        // or under it.
        const InkPieces column(stretched, offset, QRectF(box).adjusted(0, -0.6 * h, 0, 0.6 * h));
        return column.boxes().size() <= 1;
    };
    // The recogniser's box of such a mark may lie a little off its ink,
    // over the end of the letter before: the one dot beside it that lies
    // in no other glyph's box is its ink.
    auto unclaimedDot = [&](qsizetype k) -> std::optional<QRect> {
        const OCR::Glyph& g = line.glyphs[k];
        // From the glyph before to the glyph after, where they stand further off.
        double left = g.box.left() - 0.3 * h, right = g.box.right() + 0.3 * h;
        if (k > 0 && !line.glyphs[k - 1].box.isEmpty()) left = std::min(left, line.glyphs[k - 1].box.right());
        if (k + 1 < line.glyphs.size() && !line.glyphs[k + 1].box.isEmpty()) right = std::max(right, line.glyphs[k + 1].box.left());
        const QRectF area(left, line.box.top(), right - left, h);
        const InkPieces pieces(stretched, offset, area);
        std::optional<QRect> found;
        for (size_t i = 0; i < pieces.boxes().size(); ++i) {
            const QRect& piece = pieces.boxes()[i];
            // A stroke that the area cuts off at its side is no dot.
            if (piece.left() <= std::ceil(area.left()) || piece.right() + 1 >= std::floor(area.right())) continue;
            const QPointF centre = QRectF(piece).center();
            const bool claimed = std::any_of(line.glyphs.begin(), line.glyphs.end(), [&](const OCR::Glyph& o) {
                return &o != &g && !o.box.isEmpty() && o.box.adjusted(-0.5, 0, 0.5, 0).contains(centre);
            });
            if (claimed || !middleDot(piece, pieces.size(i))) continue;
            if (found) return std::nullopt;
            found = piece;
        }
        return found;
    };
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty()) continue;
        if (!QStringView(u"-+:\u00AB\u00BB").contains(line.text.at(g.start))) continue;
        const MarkRows mark = markOf(line, k, stretched, offset);
        std::optional<QRect> dot;
        if (!mark.rows.empty() && middleDot(mark.box, filledSpan(mark))) dot = mark.box;
        else dot = unclaimedDot(k);
        if (!dot) continue;
        line.text[g.start] = QChar(0x00B7);
        takeInkBox(line, k, *dot);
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

void mendColonsReadAsDigits(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const std::optional<Baseline> measured = baselineOf(line);
    if (!measured) return;
    const double xh = measured->xHeight;
    // The band of the line's letters: from above its capitals to just below
    // the baseline.
    const double top = measured->y - 1.6 * xh, bottom = measured->y + 0.3 * xh;
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        if (c.unicode() < '0' || c.unicode() > '9') continue;
        const InkPieces pieces(stretched, offset, QRectF(QPointF(g.box.left() - 1, top), QPointF(g.box.right() + 1, bottom)));
        const double middle = g.box.center().x(), reach = std::max(1.5, 0.3 * g.box.width());
        std::vector<QRect> own;
        for (size_t i = 0; i < pieces.boxes().size(); ++i) {
            const QRectF piece(pieces.boxes()[i]);
            if (std::abs(piece.center().x() - middle) > reach || piece.center().y() < top || piece.center().y() > bottom) continue;
            if (pieces.size(i) < 2) continue;  // a speck
            own.push_back(pieces.boxes()[i]);
        }
        if (own.size() != 2) continue;
        QRect upper = own[0], lower = own[1];
        if (upper.top() > lower.top()) std::swap(upper, lower);
        auto dot = [&](const QRect& r) {
            return r.width() <= 0.5 * xh + 1 && r.height() <= 0.5 * xh + 1 && r.width() <= 1.5 * r.height() + 1 && r.height() <= 1.5 * r.width() + 1;
        };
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

void readRowsOfHyphens(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.box.isEmpty()) return;
    const double h = line.box.height();
    const InkPieces pieces(stretched, offset, line.box.adjusted(-1, -1, 1, 1));
    std::vector<QRect> bars = pieces.boxes();
    if (bars.size() < 3) return;
    std::sort(bars.begin(), bars.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    // Every piece a flat bar that fills its box, of one width and on one
    // height, low beside the line.
    for (size_t i = 0; i < bars.size(); ++i) {
        const QRect& bar = bars[i];
        const qsizetype index = std::find(pieces.boxes().begin(), pieces.boxes().end(), bar) - pieces.boxes().begin();
        if (bar.height() > std::max(3.0, 0.2 * h) || bar.width() < 2 * bar.height() || bar.width() > 8 * bar.height()) return;
        if (pieces.size(size_t(index)) * 10 < bar.width() * bar.height() * 6) return;
        if (std::abs(bar.center().y() - bars.front().center().y()) > 1 || std::abs(bar.width() - bars.front().width()) > std::max(2, bars.front().width() / 4)) return;
        if (i > 0 && bar.left() <= bars[i - 1].right()) return;
    }
    // Hyphens stand closer than a bar's width; a wider gap is a space.
    int close = 0;
    for (size_t i = 1; i < bars.size(); ++i) close += bars[i].left() - bars[i - 1].right() - 1 < bars[i - 1].width();
    if (close < 2) return;
    OCR::Line row;
    row.box = line.box;
    row.confidence = line.confidence;
    for (size_t i = 0; i < bars.size(); ++i) {
        const bool space = i > 0 && bars[i].left() - bars[i - 1].right() - 1 >= bars[i - 1].width();
        if (space) row.text += QLatin1Char(' ');
        if (i == 0 || space) row.words.append(OCR::Word{row.text.size(), 0, QRectF(), line.confidence});
        row.glyphs.append(OCR::Glyph{row.text.size(), 1, QRectF(bars[i])});
        row.text += QLatin1Char('-');
        OCR::Word& word = row.words.last();
        ++word.length;
        word.box = word.box.united(QRectF(bars[i]));
    }
    line = row;
}

}  // namespace pictova::Marks
