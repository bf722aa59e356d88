#include "reading/LineLetters.h"

#include "reading/LineMeasures.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace pictova::LineLetters {

using namespace LineMeasures;

namespace {

// The baseline and the height of small letters, from the glyphs that sit on
// the line without reaching below it. On a line of digits alone (an address,
// a time), small letters are taken to be seven tenths as high as digits.
struct Baseline {
    double y = 0;
    double xHeight = 0;
};

std::optional<Baseline> baselineOf(const OCR::Line& line) {
    std::vector<double> bottoms, smallHeights, tallHeights;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        const bool small = QStringView(u"acemnorsuvwxz").contains(c);
        const bool tall = c.isDigit() || (c.isUpper() && c != QLatin1Char('Q') && c != QLatin1Char('J'));
        if (small) smallHeights.push_back(g.box.height());
        if (tall) tallHeights.push_back(g.box.height());
        if (small || tall) bottoms.push_back(g.box.bottom());
    }
    if (bottoms.size() < 3 || (smallHeights.size() < 2 && tallHeights.size() < 3)) return std::nullopt;
    const Baseline measured{median(bottoms), smallHeights.size() >= 2 ? median(smallHeights) : 0.7 * median(tallHeights)};
    if (measured.xHeight < 4) return std::nullopt;
    return measured;
}
}  // namespace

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

// The "@" is a wide glyph, a ring round a small "a" that reaches below the
// baseline, and the recogniser may read it as letters it resembles: upright
// ones where a monospace face draws it small with thin strokes that run into
// the letters beside it ("jane.martinfiacme.io"), or round ones, "G", "ft"
// ("jane.doeGexample.co.uk"). Its ink tells it from them: none of f, i, l,
// t, F or G reaches below the line, and none encloses a ring of its own (an
// "@" holds the counter of its "a"). Where a word reads as an address but for
// one or two such letters between its name and its host, and the ink there
// is about a letter wide, reaches below the line and encloses a counter,
// they are the "@". Where, in evenly spaced text, an "@" was read with a
// letter over a piece of its own ink before it ("sharmaf@example.com"), the
// letter's box lying mostly within the "@"'s and the two taking one letter's
// place, the letter goes.
void mendAtSigns(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const std::optional<Baseline> measured = baselineOf(line);
    if (!measured || line.box.isEmpty()) return;
    static const QRegularExpression name(QStringLiteral("(?:^|[=:\"'(<])[A-Za-z0-9%+\\-][A-Za-z0-9._%+\\-]*$"));
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9\\-]+(?:\\.[A-Za-z0-9\\-]+)*\\.[A-Za-z]{2,}[\"')>,;]{0,2}$"));
    // One letter's width: the step between neighbouring letters' middles.
    const std::vector<double> steps = letterSteps(line);
    if (steps.size() < 3) return;
    const double step = median(steps);
    const std::optional<double> even = evenStep(line);
    auto inkAt = [&](int x, int y) { return stretched.constScanLine(y)[x] < 128; };
    // How far the ink in columns [x0, x1] reaches below the baseline.
    auto depthIn = [&](double from, double to) {
        const int x0 = std::max(0, int(std::ceil(from)) - offset.x());
        const int x1 = std::min(stretched.width() - 1, int(std::floor(to)) - 1 - offset.x());
        const int y0 = std::max(0, int(std::floor(measured->y)) - offset.y());
        const int y1 = std::min(stretched.height() - 1, int(std::ceil(measured->y + 0.6 * measured->xHeight)) - offset.y());
        double depth = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (inkAt(x, y)) depth = std::max(depth, y + 1 + offset.y() - measured->y);
            }
        }
        return depth;
    };
    // Whether the ink in a box encloses paper: a counter that paper from the
    // box's edges cannot reach.
    auto enclosesCounter = [&](const QRectF& area) {
        const QRect box = area.toAlignedRect().translated(-offset).intersected(stretched.rect());
        if (box.width() < 3 || box.height() < 3) return false;
        const int w = box.width(), h = box.height();
        std::vector<char> reached(size_t(w) * size_t(h), 0);
        std::vector<int> todo;
        auto visit = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= w || y >= h) return;
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (reached[i] || inkAt(box.left() + x, box.top() + y)) return;
            reached[i] = 1;
            todo.push_back(int(i));
        };
        for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
        for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            const int x = i % w, y = i / w;
            visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
        }
        for (int y = 1; y + 1 < h; ++y) {
            for (int x = 1; x + 1 < w; ++x) {
                if (!reached[size_t(y) * size_t(w) + size_t(x)] && !inkAt(box.left() + x, box.top() + y)) return true;
            }
        }
        return false;
    };
    const double deep = std::max(1.0, 0.15 * measured->xHeight);
    auto isGlyph = [&](qsizetype k) { return k >= 0 && k < line.glyphs.size() && line.glyphs[k].length == 1 && !line.glyphs[k].box.isEmpty(); };
    for (qsizetype w = line.words.size() - 1; w >= 0; --w) {
        const OCR::Word word = line.words[w];
        const auto inWord = [&](qsizetype k) {
            return isGlyph(k) && line.glyphs[k].start >= word.start && line.glyphs[k].start < word.start + word.length;
        };
        if (QStringView(line.text).mid(word.start, word.length).contains(QLatin1Char('@'))) {
            // A letter read over a piece of the "@" after it: in evenly
            // spaced text, the two glyphs take one letter's place, the
            // letters on either side of them two places apart.
            for (qsizetype k = 2; even && k + 1 < line.glyphs.size(); ++k) {
                if (!inWord(k - 2) || !inWord(k - 1) || !inWord(k) || !inWord(k + 1) || line.text.at(line.glyphs[k].start) != QLatin1Char('@') ||
                    line.glyphs[k].start != line.glyphs[k - 1].start + 1 || !line.text.at(line.glyphs[k - 1].start).isLetter()) {
                    continue;
                }
                const QRectF& piece = line.glyphs[k - 1].box;
                const QRectF& sign = line.glyphs[k].box;
                const qsizetype from = line.glyphs[k - 1].start;
                const double shared = std::min(piece.right(), sign.right()) - std::max(piece.left(), sign.left());
                const double apart = line.glyphs[k + 1].box.center().x() - line.glyphs[k - 2].box.center().x();
                if (shared < 0.6 * piece.width() || apart > 2.5 * *even || !name.match(QStringView(line.text).mid(word.start, from - word.start)).hasMatch() ||
                    !host.match(QStringView(line.text).mid(from + 2, word.start + word.length - from - 2)).hasMatch()) {
                    continue;
                }
                line.glyphs[k].box = sign.united(piece);
                line.removeCharacter(from);
                break;
            }
            continue;
        }
        bool mended = false;
        for (qsizetype k = 1; k + 1 < line.glyphs.size() && !mended; ++k) {
            for (qsizetype n = 2; n >= 1 && !mended; --n) {
                if (!inWord(k - 1) || !inWord(k + n)) continue;
                bool letters = true;
                for (qsizetype j = k; j < k + n; ++j) letters = letters && inWord(j) && QStringView(u"filtFG").contains(line.text.at(line.glyphs[j].start));
                const qsizetype from = line.glyphs[k].start, to = line.glyphs[k + n - 1].start + 1;
                if (!letters || line.glyphs[k + n].start != to) continue;
                const OCR::Glyph& before = line.glyphs[k - 1];
                const OCR::Glyph& after = line.glyphs[k + n];
                if (!name.match(QStringView(line.text).mid(word.start, from - word.start)).hasMatch() ||
                    !host.match(QStringView(line.text).mid(to, word.start + word.length - to)).hasMatch() ||
                    after.box.center().x() - before.box.center().x() > 2.5 * step) {
                    continue;
                }
                QRectF box;
                for (qsizetype j = k; j < k + n; ++j) box = box.united(line.glyphs[j].box);
                // The ink between the letters before and after, or, where
                // their boxes run over the run's, up to the run's middle.
                const double left = std::min(before.box.right(), box.center().x());
                const double right = std::max(after.box.left(), box.center().x());
                if (depthIn(left, right) < deep) continue;
                // The ring: the letter's place from above the small letters
                // to below the line.
                QRectF ring = box;
                ring.setTop(std::min(box.top(), measured->y - 1.5 * measured->xHeight));
                ring.setBottom(std::max(box.bottom(), measured->y + 0.6 * measured->xHeight));
                ring.setLeft(std::max(before.box.right(), box.left() - 0.25 * step));
                ring.setRight(std::min(std::max(after.box.left(), box.right()), box.right() + 0.25 * step));
                if (!enclosesCounter(ring)) continue;
                // The letters become the one glyph they are.
                line.text.replace(from, n, QStringLiteral("@"));
                line.glyphs.remove(k + 1, n - 1);
                line.glyphs[k].box = box;
                for (OCR::Glyph& g : line.glyphs) {
                    if (g.start > from) g.start -= n - 1;
                }
                for (OCR::Word& other : line.words) {
                    if (other.start > from) other.start -= n - 1;
                }
                line.words[w].length -= n - 1;
                mended = true;
            }
        }
    }
}

// In monospace fonts a small l is drawn with a serif at its top left and a
// foot at its bottom, and the recogniser reads it as a capital L now and
// then ("Level=", "Latency"), or as both letters over the one letter's place
// ("sk_lLive"). The ink tells them apart: a small l's stem stands in the
// middle of its letter's place, with its serif reaching out to its left
// about as far as its foot reaches to its right; a capital L's stem stands
// at the left, and its foot reaches much further right than anything to the
// left of it. A glyph read as L, or an l and an L read over one letter's
// place, is read as the letter its ink shows. Lines whose letters are not
// spaced evenly are left alone: there a letter's place is not known.
void mendSmallL(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 4) return;
    const std::optional<double> even = evenStep(line);
    if (!even) return;
    const double step = *even;
    auto isL = [&](qsizetype k) {
        return k >= 0 && k < line.glyphs.size() && line.glyphs[k].length == 1 && !line.glyphs[k].box.isEmpty() &&
               (line.text.at(line.glyphs[k].start) == QLatin1Char('l') || line.text.at(line.glyphs[k].start) == QLatin1Char('L'));
    };
    // Whether glyph j follows glyph i in the text with nothing between.
    auto follows = [&](qsizetype i, qsizetype j) {
        return i >= 0 && j < line.glyphs.size() && !line.glyphs[i].box.isEmpty() && !line.glyphs[j].box.isEmpty() &&
               line.glyphs[j].start == line.glyphs[i].start + line.glyphs[i].length &&
               !line.text.at(line.glyphs[i].start).isSpace() && !line.text.at(line.glyphs[j].start).isSpace();
    };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        if (!isL(k)) continue;
        // One glyph read as L, or an l and an L (either way round) over one letter's place.
        const bool pair = k > 0 && isL(k - 1) && follows(k - 1, k) && line.text.at(line.glyphs[k - 1].start) != line.text.at(line.glyphs[k].start);
        const qsizetype first = pair ? k - 1 : k;
        if (!pair && line.text.at(line.glyphs[k].start) != QLatin1Char('L')) continue;
        const bool before = follows(first - 1, first), after = follows(k, k + 1);
        double centre = 0;
        if (before && after) {
            const double span = line.glyphs[k + 1].box.center().x() - line.glyphs[first - 1].box.center().x();
            if (span < 1.5 * step || span > 2.5 * step) continue;
            centre = (line.glyphs[first - 1].box.center().x() + line.glyphs[k + 1].box.center().x()) / 2;
        } else if (after) {
            centre = line.glyphs[k + 1].box.center().x() - step;
        } else if (before) {
            centre = line.glyphs[first - 1].box.center().x() + step;
        } else {
            continue;
        }
        QRectF box = line.glyphs[first].box.united(line.glyphs[k].box);
        if (pair && box.width() > 1.3 * step) continue;
        // The ink of the letter's place: its stem is where the middle rows have most ink.
        const int x0 = std::max(0, int(std::ceil(centre - step / 2)) - offset.x());
        const int x1 = std::min(stretched.width() - 1, int(std::floor(centre + step / 2)) - offset.x());
        const int y0 = std::max(0, int(std::floor(box.top())) - offset.y());
        const int y1 = std::min(stretched.height() - 1, int(std::ceil(box.bottom())) - 1 - offset.y());
        if (x1 - x0 < 3 || y1 - y0 < 5) continue;
        const int m0 = y0 + (y1 - y0 + 1) / 4, m1 = y1 - (y1 - y0 + 1) / 4;
        std::vector<int> middle;
        int left = -1, right = -1;
        for (int x = x0; x <= x1; ++x) {
            int n = 0;
            bool any = false;
            for (int y = y0; y <= y1; ++y) {
                const bool ink = stretched.constScanLine(y)[x] < 128;
                any = any || ink;
                n += ink && y >= m0 && y <= m1;
            }
            if (any && left < 0) left = x;
            if (any) right = x;
            middle.push_back(n);
        }
        const int most = *std::max_element(middle.begin(), middle.end());
        if (most < 0.6 * (m1 - m0 + 1)) continue;
        int stemLeft = -1, stemRight = -1;
        for (int i = 0; i < int(middle.size()); ++i) {
            if (middle[size_t(i)] < 0.8 * most) continue;
            if (stemLeft < 0) stemLeft = x0 + i;
            stemRight = x0 + i;
        }
        const int toTheLeft = stemLeft - left, toTheRight = right - stemRight;
        const QChar letter = toTheLeft >= 1 && toTheRight <= toTheLeft + std::max(1.0, 0.2 * step) ? QLatin1Char('l') : QLatin1Char('L');
        line.text[line.glyphs[first].start] = letter;
        if (!pair) continue;
        // The two glyphs are the one letter.
        const qsizetype at = line.glyphs[k].start;
        line.text.remove(at, 1);
        line.glyphs[first].box = box;
        line.glyphs.removeAt(k);
        for (OCR::Glyph& g : line.glyphs) {
            if (g.start > at) --g.start;
        }
        for (OCR::Word& w : line.words) {
            if (w.start > at) --w.start;
            else if (w.start + w.length > at) --w.length;
        }
        --k;
    }
}

// People write e-mail addresses in small letters, and in most interface
// fonts a capital I, a small l and a bar are one upright stroke; the
// recogniser, without words to guide it, takes any of them. In an address
// whose only capitals are I, each such stroke is an l. The letters keep
// their places, so words and glyphs stay as they are.
void mendAddresses(OCR::Line& line) {
    static const QRegularExpression address(
        QStringLiteral("[A-Za-z0-9._%+\\-|]++@[A-Za-z0-9\\-|]++(?:\\.[A-Za-z0-9\\-|]++)+"));
    auto it = address.globalMatch(line.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView found = QStringView(line.text).mid(m.capturedStart(), m.capturedLength());
        bool small = false, otherCapital = false;
        for (QChar c : found) {
            if (c.isLower()) small = true;
            else if (c.isUpper() && c != QLatin1Char('I')) otherCapital = true;
        }
        if (!small || otherCapital) continue;
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i) {
            if (line.text.at(i) == QLatin1Char('I') || line.text.at(i) == QLatin1Char('|')) line.text[i] = QLatin1Char('l');
        }
    }
}

void mendCurrencySigns(OCR::Line& line) {
    const QChar pound(0x00A3), euro(0x20AC);
    auto alnum = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    auto sign = [&](QChar c) { return c == pound || c == euro; };
    auto inRun = [&](QChar c) { return alnum(c) || sign(c); };
    for (qsizetype i = 0; i + 1 < line.text.size(); ++i) {
        const QChar c = line.text.at(i);
        if (!sign(c) || !alnum(line.text.at(i + 1))) continue;
        const bool inside = i > 0 && alnum(line.text.at(i - 1));
        if (!inside && c == pound) continue;
        // The run of digits, letters and signs around it.
        qsizetype from = i, to = i + 1;
        while (from > 0 && inRun(line.text.at(from - 1))) --from;
        while (to < line.text.size() && inRun(line.text.at(to))) ++to;
        int digits = 0, letters = 0;
        bool small = false, capital = false;
        for (qsizetype k = from; k < to; ++k) {
            const QChar r = line.text.at(k);
            digits += r.isDigit();
            letters += r.isLetter();
            small = small || (r.isLetter() && r.isLower());
            capital = capital || (r.isLetter() && r.isUpper());
        }
        const bool hex = to - from >= 8 && digits >= letters;
        const bool key = to - from >= 12 && digits > 0 && small && capital;
        if (c == pound && inside && (hex || key)) line.text[i] = QLatin1Char('f');
        // A euro sign opens the run: a key follows, not an amount, only
        // where small letters and digits follow, for long, and mixed (an
        // amount may end in a unit).
        if (c == euro && !inside && to - from >= 12 && small) {
            qsizetype firstLetter = to, lastDigit = from;
            for (qsizetype k = i + 1; k < to; ++k) {
                if (line.text.at(k).isLetter()) firstLetter = std::min(firstLetter, k);
                if (line.text.at(k).isDigit()) lastDigit = k;
            }
            if (firstLetter < lastDigit) line.text[i] = QLatin1Char('e');
        }
    }
}

// In evenly spaced text every character has a place of one step. The
// recogniser now and then reads a second, narrow glyph inside the place of
// a letter beside it ("AKIA2ZQSE4" for "AKIA2QSE4", the Z squeezed in
// between the 2 and the Q): a glyph less than half a step from a neighbour
// of its word whose box it overlaps, narrower than a letter's place while
// the neighbour fills one, is a second reading of that place and goes.
void dropSharedPlaces(OCR::Line& line) {
    // digits: between digits only, by the digits' own step.
    auto squeezed = [&](qsizetype k, double step, bool digits = false) {
        const OCR::Glyph& g = line.glyphs[k];
        auto kind = [&](const OCR::Glyph& o) { return digits ? line.text.at(o.start).isDigit() : line.text.at(o.start).isLetterOrNumber(); };
        if (g.length != 1 || g.box.isEmpty() || g.box.width() >= 0.6 * step || !kind(g)) return false;
        auto sharesWith = [&](qsizetype n) {
            if (n < 0 || n >= line.glyphs.size()) return false;
            const OCR::Glyph& o = line.glyphs[n];
            const bool neighbour = n < k ? o.start + o.length == g.start : g.start + g.length == o.start;
            const bool overlapping = std::min(o.box.right(), g.box.right()) - std::max(o.box.left(), g.box.left()) >= 1;
            return neighbour && overlapping && !o.box.isEmpty() && o.box.width() >= 0.6 * step && kind(o) &&
                   std::abs(o.box.center().x() - g.box.center().x()) < 0.45 * step;
        };
        return sharesWith(k - 1) || sharesWith(k + 1);
    };
    auto drop = [&](qsizetype k) {
        const qsizetype at = line.glyphs[k].start;
        // Only inside a word of two letters or more after it goes.
        const auto word = std::find_if(line.words.begin(), line.words.end(),
                                       [&](const OCR::Word& w) { return w.start <= at && at < w.start + w.length; });
        if (word == line.words.end() || word->length < 3) return;
        line.text.remove(at, 1);
        line.glyphs.removeAt(k);
        --word->length;
        for (OCR::Word& w : line.words) {
            if (w.start > at) --w.start;
        }
        for (OCR::Glyph& o : line.glyphs) {
            if (o.start > at) --o.start;
        }
    };
    // Digits step evenly in interface fonts too, whatever the letters do
    // ("777.246.174.201" for "77.246.174.201").
    if (const std::optional<double> digits = LineMeasures::digitStep(line)) {
        for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
            if (squeezed(k, *digits, true)) drop(k);
        }
    }
    // The second readings, and the boxes the recogniser stretches over a
    // place beside their letter, upset the steps around them themselves: the
    // line is measured without the glyphs that may be such, and three steps
    // in four are enough to call it evenly spaced.
    const std::optional<double> rough = LineMeasures::evenStep(line);
    if (!rough) return;
    OCR::Line measured = line;
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        if (squeezed(k, *rough)) measured.glyphs.removeAt(k);
    }
    // A long line: a short one may step evenly by chance.
    const std::optional<double> step = LineMeasures::evenStep(measured);
    if (!step || LineMeasures::letterSteps(measured).size() < 16) return;
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        if (squeezed(k, *step)) drop(k);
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

// Without word lists the recogniser reads the pronoun I, one upright stroke
// in most interface fonts, as a small l. An l standing alone before a word
// in small letters, and not after a number (5 l of water), is the pronoun.
void mendPronounI(OCR::Line& line) {
    static const QRegularExpression pronoun(QStringLiteral("^l(?:['\u2019](?:m|d|ll|ve))?$"));
    for (qsizetype i = 0; i + 1 < line.words.size(); ++i) {
        const OCR::Word& w = line.words[i];
        if (!pronoun.match(QStringView(line.text).mid(w.start, w.length)).hasMatch()) continue;
        const QChar next = line.text.at(line.words[i + 1].start);
        if (!next.isLower()) continue;
        if (i > 0) {
            const OCR::Word& before = line.words[i - 1];
            if (line.text.at(before.start + before.length - 1).isDigit()) continue;
        }
        line.text[w.start] = QLatin1Char('I');
    }
}

void mendHunkHeaders(OCR::Line& line) {
    static const QRegularExpression header(QStringLiteral("^(@@?) -\\d+(?:,\\d+)? \\+\\d+(?:,\\d+)? (@@?)(?= |$)"));
    const QRegularExpressionMatch m = header.match(line.text);
    if (!m.hasMatch()) return;
    // The closing pair first, so that the opening one keeps its place.
    for (const int pair : {2, 1}) {
        if (m.capturedLength(pair) != 1) continue;
        const qsizetype at = m.capturedStart(pair);
        line.text.insert(at + 1, QLatin1Char('@'));
        for (OCR::Word& w : line.words) {
            if (w.start > at) ++w.start;
            else if (w.start + w.length > at) ++w.length;
        }
        qsizetype sign = -1;
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
            OCR::Glyph& g = line.glyphs[k];
            if (g.start > at) ++g.start;
            else if (g.start == at && g.length == 1) sign = k;
        }
        if (sign < 0) continue;
        QRectF& box = line.glyphs[sign].box;
        const QRectF second(box.center().x(), box.top(), box.width() / 2, box.height());
        box.setWidth(box.width() / 2);
        line.glyphs.insert(sign + 1, OCR::Glyph{at + 1, 1, second});
    }
}


void mendKeyZeros(OCR::Line& line) {
    // An at sign inside a run of letters, digits and underscores with no
    // host after it ("sk_live_@E3qcLUX"): a zero drawn small and round.
    static const QRegularExpression at(QStringLiteral("(?<=[A-Za-z0-9_])@(?=[A-Za-z0-9])(?![A-Za-z0-9-]*\\.[A-Za-z0-9])"));
    for (auto it = at.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The run around it: a key is long and mixes digits and letters of
        // both cases; a login at a host ("jenkins@build12") is no key.
        qsizetype from = m.capturedStart(), to = m.capturedEnd();
        auto inRun = [&](QChar c) { return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('@'); };
        while (from > 0 && inRun(line.text.at(from - 1))) --from;
        while (to < line.text.size() && inRun(line.text.at(to))) ++to;
        int digits = 0;
        bool small = false, capital = false;
        for (qsizetype k = from; k < to; ++k) {
            const QChar c = line.text.at(k);
            digits += c.isDigit();
            small = small || (c.isLetter() && c.isLower());
            capital = capital || (c.isLetter() && c.isUpper());
        }
        if (to - from >= 12 && digits >= 2 && small && capital) line.text[m.capturedStart()] = QLatin1Char('0');
    }
    // A capital O among the digit groups of a phone number ("+33 6 O7 60"):
    // a zero, as the number's other groups show.
    // Each group a word of its own with a digit in it; a name after the
    // number ("… 56 78 Omar") is no group.
    static const QRegularExpression groups(QStringLiteral("\\+\\d{1,3}(?: (?=[0-9Oo]*[0-9])[0-9Oo]{1,4}(?![\\w]))+"));
    for (auto it = groups.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype k = m.capturedStart(); k < m.capturedEnd(); ++k) {
            if (line.text.at(k) == QLatin1Char('O') || line.text.at(k) == QLatin1Char('o')) line.text[k] = QLatin1Char('0');
        }
    }
}

void mendDottedNumbers(OCR::Line& line) {
    // Four groups of one to three digits, with a mark and maybe a space
    // between each two; taken for an address only where every group is at
    // most 255 and at least one mark is a period.
    static const QRegularExpression quad(
        QStringLiteral("(?<![\\d.,])(\\d{1,3})( ?[.,] ?)(\\d{1,3})( ?[.,] ?)(\\d{1,3})( ?[.,] ?)(\\d{1,3})(?![\\d]|[.,]\\d)"));
    QList<QRegularExpressionMatch> found;
    for (auto it = quad.globalMatch(line.text); it.hasNext();) found.append(it.next());
    for (qsizetype m = found.size() - 1; m >= 0; --m) {
        const QRegularExpressionMatch& match = found[m];
        int digits = 0, commas = 0, spaces = 0;
        bool valid = true;
        for (int g = 1; g <= 7; g += 2) {
            valid = valid && match.captured(g).toInt() <= 255 && !(match.capturedLength(g) > 1 && match.captured(g).startsWith(QLatin1Char('0')));
            digits += int(match.capturedLength(g));
        }
        for (int g = 2; g <= 6; g += 2) {
            commas += match.captured(g).contains(QLatin1Char(','));
            spaces += int(match.captured(g).count(QLatin1Char(' ')));
        }
        // A comma read for one period ("44,12.190.172"), or spaces read
        // beside periods ("153.1 .254.57"); a list of numbers, with commas
        // between or spaces on both sides of each mark, is no address.
        if (!valid || digits < 6 || commas > 1 || (commas == 0 && spaces == 0) || (commas == 1 && spaces > 0)) continue;
        bool bothSides = false;
        for (int g = 2; g <= 6; g += 2) bothSides = bothSides || match.captured(g) == QLatin1String(" . ");
        if (spaces > 0 && (bothSides || spaces > 2)) continue;
        for (int g = 6; g >= 2; g -= 2) {
            for (qsizetype k = match.capturedEnd(g) - 1; k >= match.capturedStart(g); --k) {
                if (line.text.at(k) == QLatin1Char(',')) line.text[k] = QLatin1Char('.');
                else if (line.text.at(k) == QLatin1Char(' ')) line.removeCharacter(k);
            }
        }
    }
}

void mendAddressMarks(OCR::Line& line) {
    // An initial before a name, its period read as a comma or a colon
    // ("e,wilson@acme.io", "i:sharma@acme.io"); a scheme or a login before a
    // colon ("mailto:", "orders:") is a word, not an initial.
    static const QRegularExpression initial(QStringLiteral("(?<![\\w.@%+-])[A-Za-z]([,:;])[A-Za-z][\\w.%+-]*@[A-Za-z0-9-]+\\.[A-Za-z]"));
    for (auto it = initial.globalMatch(line.text); it.hasNext();) line.text[it.next().capturedStart(1)] = QLatin1Char('.');
    // A bracket read before the at sign of an address ("sharma(@mail…"),
    // with none to close it.
    static const QRegularExpression bracket(QStringLiteral("[A-Za-z0-9](\\()@[A-Za-z0-9-]+\\.[A-Za-z][\\w.-]*(?![\\w.-]*\\))"));
    QList<qsizetype> brackets;
    for (auto it = bracket.globalMatch(line.text); it.hasNext();) brackets.append(it.next().capturedStart(1));
    for (qsizetype k = brackets.size() - 1; k >= 0; --k) line.removeCharacter(brackets[k]);
}

}  // namespace pictova::LineLetters
