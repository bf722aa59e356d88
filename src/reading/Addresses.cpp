#include "reading/Addresses.h"

#include "reading/LineMeasures.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::Addresses {

using namespace LineMeasures;

// Paper that the box's edges reach is open; paper they cannot reach is a
// counter. From a counter's middle, towards the left and upwards, an "@" shows
// the bowl's wall, open paper, and then its ring: one piece of ink both ways,
// its top higher than small letters reach.
bool inkShowsAtSign(const QImage& stretched, QPoint offset, const QRectF& area, const Baseline& baseline) {
    const QRect box = area.toAlignedRect().translated(-offset).intersected(stretched.rect());
    if (box.width() < 4 || box.height() < 6 || baseline.xHeight <= 0) return false;
    const int w = box.width(), h = box.height();
    const InkPieces pieces(stretched, offset, QRectF(box.translated(offset)));
    auto pieceAt = [&](int x, int y) { return pieces.at(QPoint(box.left() + x + offset.x(), box.top() + y + offset.y())); };
    // Paper: 1 where the edges reach it, then 2, 3, ... for each counter.
    std::vector<int> paper(size_t(w) * size_t(h), 0);
    auto at = [&](int x, int y) -> int& { return paper[size_t(y) * size_t(w) + size_t(x)]; };
    std::vector<QPoint> todo;
    auto fill = [&](QPoint from, int mark) {
        todo.assign(1, from);
        at(from.x(), from.y()) = mark;
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint q = p + d;
                if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h || at(q.x(), q.y()) || pieceAt(q.x(), q.y()) >= 0) continue;
                at(q.x(), q.y()) = mark;
                todo.push_back(q);
            }
        }
    };
    for (int x = 0; x < w; ++x) {
        for (const int y : {0, h - 1}) {
            if (!at(x, y) && pieceAt(x, y) < 0) fill(QPoint(x, y), 1);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (const int x : {0, w - 1}) {
            if (!at(x, y) && pieceAt(x, y) < 0) fill(QPoint(x, y), 1);
        }
    }
    int counters = 1;
    std::vector<QRect> counterBoxes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (at(x, y) || pieceAt(x, y) >= 0) continue;
            fill(QPoint(x, y), ++counters);
            counterBoxes.emplace_back();
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (at(x, y) > 1) counterBoxes[size_t(at(x, y) - 2)] |= QRect(x, y, 1, 1);
        }
    }
    // From (x, y) on, a step at a time: the wall, open paper, then the piece
    // of ink met, with where it was met; -1 where the ink does not show so.
    auto ringFrom = [&](int x, int y, QPoint step, QPoint* met) {
        int stage = 0;  // 0 on the counter, 1 in the wall, 2 on open paper
        for (; x >= 0 && y >= 0 && x < w && y < h; x += step.x(), y += step.y()) {
            const int piece = pieceAt(x, y);
            if (stage == 0 && piece >= 0) stage = 1;
            else if (stage == 0 && at(x, y) == 1) return -1;
            else if (stage == 1 && piece < 0) {
                if (at(x, y) != 1) return -1;
                stage = 2;
            } else if (stage == 2 && piece >= 0) {
                *met = QPoint(x, y);
                return piece;
            } else if (stage == 2 && at(x, y) != 1) {
                return -1;
            }
        }
        return -1;
    };
    const double smallTop = baseline.y - 1.2 * baseline.xHeight - offset.y() - box.top();
    for (size_t c = 0; c < counterBoxes.size(); ++c) {
        const QRect& counter = counterBoxes[c];
        const int mark = int(c) + 2;
        const int midY = counter.center().y(), midX = counter.center().x();
        int left = counter.left();
        while (left <= counter.right() && at(left, midY) != mark) ++left;
        int top = counter.top();
        while (top <= counter.bottom() && at(midX, top) != mark) ++top;
        if (left > counter.right() || top > counter.bottom()) continue;
        QPoint onLeft, onTop;
        const int ringLeft = ringFrom(left, midY, QPoint(-1, 0), &onLeft);
        const int ringTop = ringFrom(midX, top, QPoint(0, -1), &onTop);
        if (ringLeft >= 0 && ringLeft == ringTop && onTop.y() <= smallTop) return true;
    }
    return false;
}

namespace {

// The n glyphs of word w from glyph k, the characters from `from` on,
// become one at sign in `box`.
void becomeAtSign(OCR::Line& line, qsizetype w, qsizetype k, qsizetype from, qsizetype n, const QRectF& box) {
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
}

}  // namespace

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
                becomeAtSign(line, w, k, from, n, box);
                mended = true;
            }
        }
    }
}

namespace {

// A letter's place round `box`: between the neighbours' boxes, at most six
// tenths of a letter's step beyond its own, from above the capitals to below the
// line.
QRectF letterPlace(const QRectF& box, const QRectF& before, const QRectF& after, double step, const Baseline& baseline) {
    const double left = before.isEmpty() ? box.left() - 0.6 * step : std::max(before.right(), box.left() - 0.6 * step);
    const double right = after.isEmpty() ? box.right() + 0.6 * step : std::min(after.left(), box.right() + 0.6 * step);
    return QRectF(QPointF(left, std::min(box.top(), baseline.y - 1.8 * baseline.xHeight)),
                  QPointF(right, std::max(box.bottom(), baseline.y + 0.6 * baseline.xHeight)));
}

}  // namespace

bool glyphShowsAtSign(const OCR::Line& line, qsizetype k, const QImage& stretched, QPoint offset) {
    if (k < 0 || k >= line.glyphs.size() || line.glyphs[k].box.isEmpty() || stretched.isNull()) return false;
    const std::optional<Baseline> measured = baselineOf(line);
    const std::vector<double> steps = letterSteps(line);
    if (!measured || steps.size() < 3) return false;
    const QRectF before = k > 0 ? line.glyphs[k - 1].box : QRectF();
    const QRectF after = k + 1 < line.glyphs.size() ? line.glyphs[k + 1].box : QRectF();
    return inkShowsAtSign(stretched, offset, letterPlace(line.glyphs[k].box, before, after, median(steps), *measured), *measured);
}

// The run must stand between a name and a host, a letter's place wide, its
// neighbours' boxes apart from it; its glyphs become the one "@" glyph. The
// ink decides: a "B" drawn with its stem in "myBucket.s3.example.com" stays.
void mendRingedAtSigns(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const std::optional<Baseline> measured = baselineOf(line);
    if (!measured || line.box.isEmpty()) return;
    static const QRegularExpression name(QStringLiteral("(?:^|[=:\"'(<])[A-Za-z0-9%+\\-][A-Za-z0-9._,%+\\-]*$"));
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9\\-]+(?:[.,][A-Za-z0-9\\-]+)*[.,][A-Za-z]{2,}[\"')>,;]{0,2}$"));
    const std::vector<double> steps = letterSteps(line);
    if (steps.size() < 3) return;
    const double step = median(steps);
    auto isGlyph = [&](qsizetype k) { return k >= 0 && k < line.glyphs.size() && line.glyphs[k].length == 1 && !line.glyphs[k].box.isEmpty(); };
    for (qsizetype w = line.words.size() - 1; w >= 0; --w) {
        const OCR::Word word = line.words[w];
        if (QStringView(line.text).mid(word.start, word.length).contains(QLatin1Char('@'))) continue;
        const auto inWord = [&](qsizetype k) {
            return isGlyph(k) && line.glyphs[k].start >= word.start && line.glyphs[k].start < word.start + word.length;
        };
        bool mended = false;
        for (qsizetype k = 1; k + 1 < line.glyphs.size() && !mended; ++k) {
            for (qsizetype n = 1; n <= 2 && !mended; ++n) {
                if (!inWord(k - 1) || !inWord(k + n)) continue;
                bool glyphs = true;
                for (qsizetype j = k; j < k + n; ++j) {
                    glyphs = glyphs && inWord(j) && (j == k || line.glyphs[j].start == line.glyphs[j - 1].start + 1) &&
                             !line.text.at(line.glyphs[j].start).isDigit();
                }
                const qsizetype from = line.glyphs[k].start, to = line.glyphs[k + n - 1].start + 1;
                if (!glyphs || line.glyphs[k + n].start != to || line.glyphs[k - 1].start + 1 != from) continue;
                const QRectF& before = line.glyphs[k - 1].box;
                const QRectF& after = line.glyphs[k + n].box;
                if (after.center().x() - before.center().x() > 2.5 * step ||
                    !name.match(QStringView(line.text).mid(word.start, from - word.start)).hasMatch() ||
                    !host.match(QStringView(line.text).mid(to, word.start + word.length - to)).hasMatch()) {
                    continue;
                }
                QRectF box;
                for (qsizetype j = k; j < k + n; ++j) box = box.united(line.glyphs[j].box);
                if (!inkShowsAtSign(stretched, offset, letterPlace(box, before, after, step, *measured), *measured)) continue;
                becomeAtSign(line, w, k, from, n, box);
                mended = true;
            }
        }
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

// Between the digits of a network address or a version number a period is
// a small dot on the baseline with a digit close on either side; the
// recogniser now and then loses it and reads the gap it leaves as a space
// ("105 189.223.67"), the dot's ink taken into a digit's box. A space read
// between two digits where one such dot stands between their ink, about
// midway, is that period. A period that ends a sentence before a number
// keeps its space: the dot stands close to the digit before it, the space
// after it.
void mendPeriodsReadAsSpaces(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 3 || line.box.isEmpty() || !line.text.contains(QLatin1Char(' '))) return;
    const std::optional<Baseline> measured = baselineOf(line);
    if (!measured) return;
    const double xHeight = measured->xHeight;
    const double near = std::max(1.5, 0.2 * xHeight), small = 0.45 * xHeight + 0.5;
    auto glyphAt = [&](qsizetype at) -> const OCR::Glyph* {
        for (const OCR::Glyph& g : std::as_const(line.glyphs))
            if (g.start == at && g.length == 1 && !g.box.isEmpty()) return &g;
        return nullptr;
    };
    auto round = [&](const QRect& r) {
        return r.width() <= small && r.height() <= small && r.width() * r.height() >= 2 && r.width() <= r.height() + 1 && r.height() <= r.width() + 1;
    };
    auto onBaseline = [&](const QRect& r) { return std::abs(r.bottom() + 1 - measured->y) <= near; };
    for (qsizetype i = line.text.size() - 2; i >= 1; --i) {
        if (line.text.at(i) != QLatin1Char(' ') || !line.text.at(i - 1).isDigit() || !line.text.at(i + 1).isDigit()) continue;
        const OCR::Glyph* before = glyphAt(i - 1);
        const OCR::Glyph* after = glyphAt(i + 1);
        if (!before || !after) continue;
        const double from = before->box.center().x(), to = after->box.center().x();
        if (to <= from) continue;
        // The ink of both digits and what lies between them.
        const double top = std::min({line.box.top(), before->box.top(), after->box.top()}) - 1;
        const InkPieces pieces(stretched, offset,
                               QRectF(before->box.left(), top, after->box.right() - before->box.left(), measured->y + 0.6 * xHeight - top));
        auto middle = [](const QRect& r) { return r.left() + r.width() / 2.0; };
        std::vector<QRect> dots;
        for (const QRect& piece : pieces.boxes()) {
            if (round(piece) && onBaseline(piece) && middle(piece) > from && middle(piece) < to) dots.push_back(piece);
        }
        if (dots.size() != 1) continue;
        const QRect dot = dots.front();
        // The digits' ink on either side; nothing over or under the dot (a
        // colon's other dot, a semicolon's tail).
        double inkBefore = -1e9, inkAfter = 1e9;
        bool above = false;
        for (const QRect& piece : pieces.boxes()) {
            if (piece == dot) continue;
            if (piece.left() <= dot.right() && piece.right() >= dot.left()) above = true;
            else if (middle(piece) < middle(dot)) inkBefore = std::max(inkBefore, double(piece.right() + 1));
            else inkAfter = std::min(inkAfter, double(piece.left()));
        }
        if (above || inkBefore < -1e8 || inkAfter > 1e8) continue;
        // About midway, with little paper on either side: a period's place.
        const double paperBefore = dot.left() - inkBefore, paperAfter = inkAfter - (dot.right() + 1);
        if (paperBefore < 0 || paperAfter < 0 || std::abs(paperBefore - paperAfter) > dot.width() + 1 ||
            std::max(paperBefore, paperAfter) > 0.6 * xHeight + 1) {
            continue;
        }
        line.removeCharacter(i);
        line.insertCharacter(i, QLatin1Char('.'), QRectF(dot));
    }
}

// Bitmap terminal fonts draw the period as a small cross that reaches a
// pixel below the line, and the recogniser reads the periods of an address's
// host as commas where the ink alone cannot tell ("@studio,dev"), or as a
// period and an underscore ("@acme_.io"). No host holds either: an
// underscore beside a period of the host goes, and commas between the labels of the host of an e-mail
// address, where the host ends in a label of letters with the word, are
// periods. A host with a period in it may stand in a list ("ann@x.io,bob"):
// its commas stay.
void mendHostMarks(OCR::Line& line) {
    if (!line.text.contains(QLatin1Char('@'))) return;
    // An underscore beside a period in the host: the period's cross read
    // twice, as itself and as the stroke under the line ("@acme_.io").
    static const QRegularExpression doubled(
        QStringLiteral("(?<=[A-Za-z0-9._%+\\-])@[A-Za-z0-9\\-]+(?:\\.[A-Za-z0-9\\-]+)*(_\\.|\\._)[A-Za-z]{2,}(?![A-Za-z0-9@_\\-])"));
    for (QRegularExpressionMatch m = doubled.match(line.text); m.hasMatch(); m = doubled.match(line.text)) {
        const qsizetype at = m.capturedStart(1) + (line.text.at(m.capturedStart(1)) == QLatin1Char('_') ? 0 : 1);
        line.removeCharacter(at);
    }
    if (!line.text.contains(QLatin1Char(','))) return;
    static const QRegularExpression host(
        QStringLiteral("(?<=[A-Za-z0-9._%+\\-])@[A-Za-z0-9\\-]+(?:,[A-Za-z0-9\\-]+)*,[A-Za-z]{2,}(?![A-Za-z0-9@_\\-]|[.,][A-Za-z0-9])"));
    for (auto it = host.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype k = m.capturedStart(); k < m.capturedEnd(); ++k)
            if (line.text.at(k) == QLatin1Char(',')) line.text[k] = QLatin1Char('.');
    }
}

// In evenly spaced text a space takes a place of its own; the recogniser
// now and then reads one beside a period of an e-mail address where the
// glyphs on either side stand in neighbouring places ("tomas . novak@acme.
// io"). Such spaces go where the words they join make an address.
void joinSpacedAddresses(OCR::Line& line) {
    if (!line.text.contains(QLatin1Char('@')) || !line.text.contains(QLatin1String(" ")) || line.glyphs.size() < 8) return;
    const std::optional<double> step = evenStep(line);
    if (!step) return;
    // Whether the letters on either side of a space stand as far apart as
    // the characters between them take, the space left out. The period's
    // own box is not gone by: the recogniser often puts it over a letter.
    auto noPlace = [&](qsizetype at) {
        auto toGoBy = [&](const OCR::Glyph& g) {
            return g.length == 1 && !g.box.isEmpty() && line.text.at(g.start) != QLatin1Char('.') && g.box.width() >= 0.2 * *step &&
                   g.box.width() <= 1.3 * *step;
        };
        const OCR::Glyph* before = nullptr;
        const OCR::Glyph* after = nullptr;
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
            if (g.start < at && at - g.start <= 3 && toGoBy(g)) before = &g;
            if (!after && g.start > at && g.start - at <= 3 && toGoBy(g)) after = &g;
        }
        if (!before || !after) return false;
        const qsizetype places = after->start - before->start - line.text.mid(before->start, after->start - before->start).count(QLatin1Char(' '));
        return places > 0 && std::abs(after->box.center().x() - before->box.center().x() - double(places) * *step) < 0.3 * *step;
    };
    // Spaces beside a period with no place for them.
    auto loose = [&](qsizetype i) {
        return i > 0 && i + 1 < line.text.size() && line.text.at(i) == QLatin1Char(' ') &&
               (line.text.at(i - 1) == QLatin1Char('.') || line.text.at(i + 1) == QLatin1Char('.')) && line.text.at(i - 1) != QLatin1Char(' ') &&
               line.text.at(i + 1) != QLatin1Char(' ') && noPlace(i);
    };
    static const QRegularExpression address(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(?:\\.[A-Za-z0-9\\-]+)*\\.[A-Za-z]{2,}"));
    qsizetype i = 0;
    while (i < line.text.size()) {
        // A chain of words joined by such spaces.
        qsizetype from = i;
        while (from < line.text.size() && line.text.at(from) == QLatin1Char(' ')) ++from;
        qsizetype to = from;
        QList<qsizetype> spaces;
        while (to < line.text.size()) {
            if (line.text.at(to) != QLatin1Char(' ')) {
                ++to;
                continue;
            }
            if (!loose(to)) break;
            spaces.append(to);
            ++to;
        }
        i = to + 1;
        if (spaces.isEmpty()) continue;
        QString joined = line.text.mid(from, to - from);
        joined.remove(QLatin1Char(' '));
        // The address must take in the places where the spaces were.
        const QRegularExpressionMatch m = address.match(joined);
        if (!m.hasMatch()) continue;
        const qsizetype firstAt = spaces.first() - from, lastAt = spaces.last() - from - (spaces.size() - 1);
        if (m.capturedStart() >= firstAt || m.capturedEnd() <= lastAt) continue;
        for (qsizetype k = spaces.size() - 1; k >= 0; --k) line.removeCharacter(spaces[k]);
        i = from;
        // Past the joined chain.
        while (i < line.text.size() && line.text.at(i) != QLatin1Char(' ')) ++i;
    }
}

// After an at sign or a scheme's "//" comes a host, never a list of
// numbers: four groups of digits there, each at most 255, parted by periods
// or by commas the recogniser made of the periods' crosses
// ("orders:jqtC@35,41,56,232:5432"), are a network address.
void mendHostNumbers(OCR::Line& line) {
    if (!line.text.contains(QLatin1Char(','))) return;
    static const QRegularExpression quad(
        QStringLiteral("(?:@|//)(\\d{1,3})([.,])(\\d{1,3})([.,])(\\d{1,3})([.,])(\\d{1,3})(?=[:/\\s\"'>)\\]]|$)"));
    for (auto it = quad.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool valid = true;
        for (int g = 1; g <= 7; g += 2) valid = valid && m.captured(g).toInt() <= 255;
        if (!valid) continue;
        for (int g = 2; g <= 6; g += 2) line.text[m.capturedStart(g)] = QLatin1Char('.');
    }
}

}  // namespace pictova::Addresses
