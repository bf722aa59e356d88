#include "reading/LineSpaces.h"

#include "reading/LineMeasures.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::LineSpaces {

using namespace LineMeasures;

namespace {

// The widest run of columns without ink between x = from and x = to, over the
// rows from top to bottom (picture pixels; `offset` is the stretched
// picture's place in the picture).
int widestGap(const QImage& stretched, QPoint offset, const QRectF& span) {
    const int top = std::max(0, int(std::floor(span.top())) - offset.y());
    const int bottom = std::min(stretched.height() - 1, int(std::ceil(span.bottom())) - offset.y());
    const int x0 = std::max(0, int(std::floor(span.left())) - offset.x());
    const int x1 = std::min(stretched.width() - 1, int(std::ceil(span.right())) - offset.x());
    int widest = 0, run = 0;
    for (int x = x0; x <= x1; ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y) ink = stretched.constScanLine(y)[x] < 128;
        run = ink ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

// How many columns of the span hold no ink.
int blankColumns(const QImage& stretched, QPoint offset, const QRectF& span) {
    const int top = std::max(0, int(std::floor(span.top())) - offset.y());
    const int bottom = std::min(stretched.height() - 1, int(std::ceil(span.bottom())) - offset.y());
    const int x0 = std::max(0, int(std::floor(span.left())) - offset.x());
    const int x1 = std::min(stretched.width() - 1, int(std::ceil(span.right())) - offset.x());
    int blank = 0;
    for (int x = x0; x <= x1; ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y) ink = stretched.constScanLine(y)[x] < 128;
        blank += !ink;
    }
    return blank;
}

// The ink of one column of a line, from top to bottom: none, a low stroke
// only (under the letters' bodies), or ink higher up.
class LineColumns {
public:
    enum Kind { blank, low, high };
    LineColumns(const QImage& stretched, QPoint offset, const QRectF& line)
        : stretched_(stretched), offset_(offset),
          top_(std::max(0, int(std::floor(line.top())) - offset.y())),
          bottom_(std::min(stretched.height() - 1, int(std::ceil(line.bottom())) - offset.y())),
          low_(top_ + 0.7 * (bottom_ - top_)) {}
    bool usable() const { return bottom_ > top_; }
    // x in the stretched picture's pixels.
    int first() const { return 0; }
    int last() const { return stretched_.width() - 1; }
    int at(double x) const { return int(x) - offset_.x(); }
    Kind kind(int x) const {
        Kind kind = blank;
        for (int y = top_; y <= bottom_; ++y) {
            if (stretched_.constScanLine(y)[x] < 128) kind = std::max(kind, y < low_ ? high : low);
        }
        return kind;
    }

private:
    const QImage& stretched_;
    QPoint offset_;
    int top_, bottom_;
    double low_;
};

// Whether the ink between x = from and x = to is one low flat stroke under
// the line's letters, in every column: an underscore that the recogniser
// took for a space ("latency_ms" read as "latency ms"). A column or two
// beside the letters may be blank, where the stroke and a letter's side
// fall apart at the pixel's edge.
bool underscoreBetween(const QImage& stretched, QPoint offset, const QRectF& line, double from, double to) {
    const LineColumns columns(stretched, offset, line);
    int x0 = std::max(columns.first(), columns.at(std::ceil(from)));
    int x1 = std::min(columns.last(), columns.at(std::ceil(to)) - 1);
    if (x1 - x0 < 1 || !columns.usable()) return false;
    for (int k = 0; k < 2 && x1 - x0 >= 3 && columns.kind(x0) == LineColumns::blank; ++k) ++x0;
    for (int k = 0; k < 2 && x1 - x0 >= 3 && columns.kind(x1) == LineColumns::blank; ++k) --x1;
    for (int x = x0; x <= x1; ++x) {
        if (columns.kind(x) != LineColumns::low) return false;
    }
    return true;
}

// Where the recogniser's boxes stand off the ink beside a space it read
// (a box that runs on over the next letters, or glyphs piled up where the
// next word begins), an underscore under the space's place is looked for
// between the middles of the letters on either side: a low stroke alone in
// its columns, at least half a letter wide. Gives where it begins (picture
// pixels).
std::optional<double> underscoreNear(const QImage& stretched, QPoint offset, const QRectF& line, double from, double to) {
    const LineColumns columns(stretched, offset, line);
    if (!columns.usable()) return std::nullopt;
    const int x0 = std::max(columns.first(), columns.at(std::ceil(from)));
    const int x1 = std::min(columns.last(), columns.at(std::floor(to)));
    int best = 0, bestAt = 0, run = 0;
    for (int x = x0; x <= x1; ++x) {
        run = columns.kind(x) == LineColumns::low ? run + 1 : 0;
        if (run > best) best = run, bestAt = x - run + 1;
    }
    if (best < std::max(3.0, 0.3 * line.height())) return std::nullopt;
    return double(bestAt + offset.x());
}

// The marks that part the steps of a path or the words of a byline.
bool pathSeparator(QChar c) { return QStringView(u"/\u00B7\u00BB\u203A\u25B8").contains(c); }

QRectF between(const QRectF& line, double from, double to) {
    return QRectF(from, line.top(), std::max(0.0, to - from), line.height());
}

// A piece of a key or token rather than a word: letters and digits only,
// and not a word as prose writes it (all small letters, or a capital and
// small letters).
bool tokenPiece(QStringView text) {
    if (text.isEmpty()) return false;
    int capitals = 0, small = 0, digits = 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber()) return false;
        capitals += c.isUpper();
        small += c.isLower();
        digits += c.isDigit();
    }
    const bool word = digits == 0 && (capitals == 0 || (capitals == 1 && text.front().isUpper() && small > 0));
    return !word;
}

}  // namespace

// The recogniser sometimes reads a space inside a word where two letters
// stand a little apart ("aY 6d" in a key, "TkUUwKZct zRV6" where a narrow
// letter of a monospace font leaves room in its cell). A space needs a gap in
// the ink of a good part of a letter's width, and on a line with a few word
// spaces at least half of their usual gap; where the gap is narrower, the
// words are one, and where an underscore fills it, one with the underscore.
void joinSplitWords(OCR::Line& line, const QImage& stretched, QPoint offset, qsizetype onlyAt) {
    if (line.words.size() < 2 || line.box.isEmpty()) return;
    // The box of the glyph at a character of the text; empty where none was read.
    auto glyphAt = [&](qsizetype at) {
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
            if (g.start <= at && at < g.start + g.length) return g.box;
        }
        return QRectF();
    };
    auto gapBetween = [&](const OCR::Word& before, const OCR::Word& after) {
        return widestGap(stretched, offset, between(line.box, before.box.right() - 1, after.box.left() + 1));
    };
    // The gaps of the line's word spaces; wider ones, as wide as the line is
    // high, part columns rather than words.
    std::vector<int> spaces;
    for (qsizetype i = 1; i < line.words.size(); ++i) {
        const int gap = gapBetween(line.words[i - 1], line.words[i]);
        if (gap <= line.box.height()) spaces.push_back(gap);
    }
    double usualSpace = 0;
    if (spaces.size() >= 3) {
        std::nth_element(spaces.begin(), spaces.begin() + spaces.size() / 2, spaces.end());
        usualSpace = spaces[spaces.size() / 2];
    }
    const double needed = std::max({1.5, 0.15 * line.box.height(), 0.5 * usualSpace});
    // Beside the marks of addresses and code (the dot of "yuki. fischer@",
    // the bracket of "connect (") the recogniser sees spaces more readily;
    // there a space must be about as wide as a real one.
    const double besideMarks = std::max(needed, 0.3 * line.box.height());
    auto mark = [](QChar c) { return QStringView(u".@_-/:()").contains(c); };
    // Inside a key or token ("AKIAPST JYPMX6…" in small text, where a letter
    // with room at its side stands a little apart, or a key in quotes) a
    // space must be as wide as a space of the font, and near the line's other
    // word spaces when it has any; the line may be the key alone.
    auto insideToken = [&](qsizetype i) {
        const OCR::Word& before = line.words[i - 1];
        const OCR::Word& after = line.words[i];
        // The letters and digits on either side of the space: a key inside
        // quotes or after "=" is judged by itself.
        auto alnum = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
        QStringView a = QStringView(line.text).mid(before.start, before.length);
        QStringView b = QStringView(line.text).mid(after.start, after.length);
        qsizetype from = a.size();
        while (from > 0 && alnum(a.at(from - 1))) --from;
        qsizetype to = 0;
        while (to < b.size() && alnum(b.at(to))) ++to;
        a = a.mid(from);
        b = b.left(to);
        // Groups of digits alone are a number's ("+44 7700 900662"), not a key's.
        auto letter = [](QStringView t) { return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); }); };
        if (a.size() < 3 || b.size() < 3 || a.size() + b.size() < 10 || !tokenPiece(a) || !tokenPiece(b)) return 0.0;
        if (!letter(a) && !letter(b)) return 0.0;
        std::vector<double> others;
        for (qsizetype k = 1; k < line.words.size(); ++k) {
            if (k == i) continue;
            const int gap = gapBetween(line.words[k - 1], line.words[k]);
            if (gap <= 2 * line.box.height()) others.push_back(gap);
        }
        const double usual = others.empty() ? 0.0 : LineMeasures::median(others);
        return std::max(0.3 * line.box.height(), 0.75 * usual);
    };
    const std::optional<double> strict = LineMeasures::strictlyEvenStep(line);
    // Counted in places, a word's letters show the step themselves: a step
    // that holds for most of the line is enough there.
    const std::optional<double> step = strict ? strict : LineMeasures::evenStep(line);
    const std::optional<double> mono = LineMeasures::monospaceStep(line);
    // In evenly spaced text a space takes a letter's whole place: the glyphs
    // on either side of one stand two steps apart, not one. The recogniser
    // sees spaces beside the narrow marks of code, whose places are mostly
    // blank ("\"status\": \"ok\"").
    auto narrowMark = [](QChar c) { return QStringView(u".,:;\"'()[]{}<>=").contains(c); };
    // In a monospace line the glyphs' places show it beside any letter: the
    // room a narrow letter leaves in its place ("Xr 7m", "examp le") is no
    // space where the glyphs on either side stand in neighbouring places.
    auto oneStepApart = [&](qsizetype space) {
        if (mono && LineMeasures::neighbouringPlaces(line, space, *mono)) return true;
        if (!step || !(narrowMark(line.text.at(space - 1)) || narrowMark(line.text.at(space + 1)))) return false;
        const OCR::Glyph* a = nullptr;
        const OCR::Glyph* b = nullptr;
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
            if (g.start + g.length == space) a = &g;
            if (g.start == space + 1) b = &g;
        }
        if (!a || !b || a->box.isEmpty() || b->box.isEmpty()) return false;
        if (a->box.width() > 1.3 * *step || b->box.width() > 1.3 * *step) return false;  // boxes not to go by
        if (strict && b->box.center().x() - a->box.center().x() < 1.5 * *step) return true;
        // The recogniser's boxes crowd together around a narrow mark
        // ("ENV:" with the colon's box over the V's), so that the mark
        // seems to stand apart. Counted in places from the first letter of
        // its word, whose box keeps to its place, the word after stands
        // right after the mark.
        // The word's other glyphs must keep to their places for that: each
        // of them, where its box is one to go by, within a quarter of a
        // place of where the count puts it.
        const auto word = std::find_if(line.words.begin(), line.words.end(), [&](const OCR::Word& w) { return w.start + w.length == space; });
        if (word == line.words.end() || word->length > 16) return false;
        const auto first = std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const OCR::Glyph& g) { return g.start == word->start; });
        if (first == line.glyphs.end() || first->box.isEmpty() || first->box.width() > 1.3 * *step) return false;
        const double origin = first->box.center().x();
        int placed = 0;
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
            if (g.start <= word->start || g.start + g.length >= space || g.length != 1) continue;
            if (g.box.isEmpty() || g.box.width() > 1.3 * *step) continue;
            if (std::abs(g.box.center().x() - origin - double(g.start - word->start) * *step) > 0.25 * *step) return false;
            ++placed;
        }
        const double joined = origin + double(word->length) * *step;
        return placed >= 3 && std::abs(b->box.center().x() - joined) < 0.3 * *step;
    };
    for (qsizetype i = line.words.size() - 1; i > 0; --i) {
        OCR::Word& before = line.words[i - 1];
        const OCR::Word& after = line.words[i];
        const qsizetype space = before.start + before.length;
        if (after.start != space + 1 || line.text.at(space) != QLatin1Char(' ')) continue;
        if (onlyAt >= 0 && space != onlyAt) continue;
        const bool marks = mark(line.text.at(space - 1)) || mark(line.text.at(space + 1));
        if (!oneStepApart(space) && gapBetween(before, after) >= std::max(marks ? besideMarks : needed, insideToken(i))) continue;
        const bool readUnderscore = line.text.at(space - 1) == QLatin1Char('_') || line.text.at(space + 1) == QLatin1Char('_');
        std::optional<double> stroke;
        if (!readUnderscore) {
            if (underscoreBetween(stretched, offset, line.box, before.box.right(), after.box.left())) stroke = before.box.right();
            else if (const QRectF a = glyphAt(space - 1), b = glyphAt(space + 1); !a.isEmpty() && !b.isEmpty()) {
                stroke = underscoreNear(stretched, offset, line.box, a.center().x(), b.center().x());
            }
        }
        if (stroke) {
            // The space stands for the underscore drawn there (unless one
            // beside it was read already); the letter before whose box ran
            // on over the stroke ends where the stroke begins.
            line.text[space] = QLatin1Char('_');
            auto next = std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const OCR::Glyph& g) { return g.start > space; });
            if (next != line.glyphs.begin() && std::prev(next)->box.right() > *stroke && std::prev(next)->box.left() < *stroke) {
                std::prev(next)->box.setRight(*stroke);
            }
            line.glyphs.insert(next, OCR::Glyph{space, 1, QRectF(*stroke, line.box.top(), std::max(0.0, after.box.left() - *stroke), line.box.height())});
            before.length += 1 + after.length;
            before.box = before.box.united(after.box);
            before.confidence = std::min(before.confidence, after.confidence);
            line.words.removeAt(i);
            continue;
        }
        line.text.remove(space, 1);
        before.length += after.length;
        before.box = before.box.united(after.box);
        before.confidence = std::min(before.confidence, after.confidence);
        line.words.removeAt(i);
        for (qsizetype k = i; k < line.words.size(); ++k) --line.words[k].start;
        for (OCR::Glyph& g : line.glyphs) {
            if (g.start > space) --g.start;
        }
    }
}

// And the other way round: it may run two words together where a space
// stands plainly in the ink ("+1415" for "+1 415"). A gap between two
// letters of a word that is far wider than the line's usual gap between
// letters, wide for its height and about as wide as the spaces it did read
// on the line, is a space.
void splitJoinedWords(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 3 || line.box.isEmpty()) return;
    struct Gap {
        qsizetype glyph;  // the glyph after the gap
        int width;
    };
    std::vector<Gap> gaps;
    for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        if (b.start != a.start + a.length || a.box.isEmpty() || b.box.isEmpty()) continue;  // a space between
        gaps.push_back(Gap{k, b.box.left() > a.box.right()
                                  ? widestGap(stretched, offset, between(line.box, a.box.right(), b.box.left()))
                                  : 0});
    }
    if (gaps.size() < 2) return;
    auto median = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return double(v[v.size() / 2]);
    };
    std::vector<int> widths, spaces;
    for (const Gap& g : gaps) widths.push_back(g.width);
    // The spaces the recogniser did read on this line are the measure; a line
    // without any (a key, a date, an address) is left as it is.
    for (qsizetype i = 1; i < line.words.size(); ++i) {
        const OCR::Word& a = line.words[i - 1];
        const OCR::Word& b = line.words[i];
        if (b.box.left() > a.box.right()) spaces.push_back(widestGap(stretched, offset, between(line.box, a.box.right(), b.box.left())));
    }
    if (spaces.empty()) return;
    const double needed =
        std::max({3.0, 0.3 * line.box.height(), 2.5 * median(widths) + 1, 0.8 * median(spaces)});
    // A slash between spaces ("Workspace / Members") is read into one word
    // with its neighbours now and then, and its slant hides the spaces from
    // the widest gap: the blank columns between the middles of the letters
    // on either side tell, about two of the line's spaces' worth; with a
    // space read on one side, about half of one on the other. So are the
    // other marks that part the steps of a path ("Step 2 » Done",
    // "Home · Settings"), whose side bearings are as wide.
    QSet<qsizetype> spacedSlash;  // glyphs before which a space goes
    auto joinedTo = [&](qsizetype a, qsizetype b) {
        return a >= 0 && b < line.glyphs.size() && line.glyphs[b].start == line.glyphs[a].start + line.glyphs[a].length;
    };
    const double space = median(spaces);
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& slash = line.glyphs[k];
        if (slash.length != 1 || !pathSeparator(line.text.at(slash.start)) || slash.box.isEmpty()) continue;
        const bool left = joinedTo(k - 1, k), right = joinedTo(k, k + 1);
        const double from = left ? line.glyphs[k - 1].box.center().x() : slash.box.center().x();
        const double to = right ? line.glyphs[k + 1].box.center().x() : slash.box.center().x();
        if (to <= from) continue;
        const int blank = blankColumns(stretched, offset, between(line.box, from, to));
        const bool spaced = left && right ? blank >= std::max(4.0, 1.2 * space) : blank >= std::max(3.0, 0.6 * space);
        if (!spaced) continue;
        if (left) spacedSlash.insert(k);
        if (right) spacedSlash.insert(k + 1);
    }
    // Between two digits, a narrow one ("1") leaves a wide gap in the ink of
    // its place: where the digits' middles stand no further apart than the
    // line's digits usually step, there is no space ("97.176.108.157").
    const std::optional<double> digitStep = LineMeasures::digitStep(line);
    auto withinDigitStep = [&](qsizetype k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        const auto digit = [&](const OCR::Glyph& g) {
            return g.length == 1 && line.text.at(g.start) >= QLatin1Char('0') && line.text.at(g.start) <= QLatin1Char('9');
        };
        return digitStep && digit(a) && digit(b) && b.box.center().x() - a.box.center().x() <= 1.2 * *digitStep;
    };
    // In evenly spaced text a space takes a place of its own: glyphs that
    // keep to neighbouring places stand apart only by the room a narrow
    // letter or mark leaves in its place ("postgres://", "184.12"), a
    // slash's slant included.
    const std::optional<double> step = LineMeasures::monospaceStep(line);
    for (auto g = gaps.rbegin(); g != gaps.rend(); ++g) {
        if (g->width < needed && !spacedSlash.contains(g->glyph)) continue;
        if (!spacedSlash.contains(g->glyph) && withinDigitStep(g->glyph)) continue;
        if (step && LineMeasures::neighbouringPlaces(line, line.glyphs[g->glyph].start, *step)) continue;
        const qsizetype at = line.glyphs[g->glyph].start;
        const auto word = std::find_if(line.words.begin(), line.words.end(), [&](const OCR::Word& w) {
            return w.start < at && at < w.start + w.length;
        });
        if (word == line.words.end()) continue;
        line.text.insert(at, QLatin1Char(' '));
        OCR::Word second = *word;
        second.start = at + 1;
        second.length = word->start + word->length - at;
        word->length = at - word->start;
        QRectF firstBox, secondBox;
        for (OCR::Glyph& glyph : line.glyphs) {
            if (glyph.start >= at) ++glyph.start;
            if (glyph.start >= word->start && glyph.start < word->start + word->length) firstBox = firstBox.united(glyph.box);
            if (glyph.start >= second.start && glyph.start < second.start + second.length) secondBox = secondBox.united(glyph.box);
        }
        for (OCR::Word& other : line.words) {
            if (other.start > at) ++other.start;
        }
        if (!firstBox.isEmpty()) word->box = QRectF(firstBox.left(), word->box.top(), firstBox.width(), word->box.height());
        if (!secondBox.isEmpty()) second.box = QRectF(secondBox.left(), second.box.top(), secondBox.width(), second.box.height());
        line.words.insert(word + 1, second);
    }
    // The slash's slant makes the boxes of the letters beside it reach over
    // it: the words beside a slash set apart end where it begins.
    if (spacedSlash.isEmpty()) return;
    for (qsizetype i = 0; i < line.words.size(); ++i) {
        const OCR::Word& slash = line.words[i];
        if (slash.length != 1 || !pathSeparator(line.text.at(slash.start))) continue;
        if (i > 0) {
            QRectF& before = line.words[i - 1].box;
            if (before.right() > slash.box.left() && slash.box.left() - 1 > before.left()) before.setRight(slash.box.left() - 1);
        }
        if (i + 1 < line.words.size()) {
            QRectF& after = line.words[i + 1].box;
            if (after.left() < slash.box.right() && slash.box.right() + 1 < after.right()) after.setLeft(slash.box.right() + 1);
        }
    }
}

// Boxes read from an enlarged line can stop a pixel or two short of the ink
// (a faint edge, rounding). Each word's ends and the line's top and bottom
// are moved out over ink that touches them, and the glyphs at a word's ends
// with them, so that a box holds everything drawn there.
void snapToInk(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const QRect bounds = stretched.rect();
    auto inkInColumn = [&](int x, int y0, int y1) {
        if (x < 0 || x >= bounds.width()) return false;
        for (int y = std::max(0, y0); y <= std::min(bounds.height() - 1, y1); ++y) {
            if (stretched.constScanLine(y)[x] < 160) return true;
        }
        return false;
    };
    auto inkInRow = [&](int y, int x0, int x1) {
        if (y < 0 || y >= bounds.height()) return false;
        const uchar* row = stretched.constScanLine(y);
        for (int x = std::max(0, x0); x <= std::min(bounds.width() - 1, x1); ++x) {
            if (row[x] < 160) return true;
        }
        return false;
    };
    // Rows, then columns, in the stretched picture's pixels.
    int top = int(std::floor(line.box.top())) - offset.y(), bottom = int(std::ceil(line.box.bottom())) - 1 - offset.y();
    const int left = int(std::floor(line.box.left())) - offset.x(), right = int(std::ceil(line.box.right())) - 1 - offset.x();
    const int reach = std::max(2, int(line.box.height() / 4));
    for (int k = 0; k < reach && inkInRow(top - 1, left, right); ++k) --top;
    for (int k = 0; k < reach && inkInRow(bottom + 1, left, right); ++k) ++bottom;
    line.box.setTop(std::min(line.box.top(), double(top + offset.y())));
    line.box.setBottom(std::max(line.box.bottom(), double(bottom + 1 + offset.y())));
    for (OCR::Word& word : line.words) {
        int x0 = int(std::floor(word.box.left())) - offset.x(), x1 = int(std::ceil(word.box.right())) - 1 - offset.x();
        for (int k = 0; k < reach && inkInColumn(x0 - 1, top, bottom); ++k) --x0;
        for (int k = 0; k < reach && inkInColumn(x1 + 1, top, bottom); ++k) ++x1;
        const double newLeft = std::min(word.box.left(), double(x0 + offset.x()));
        const double newRight = std::max(word.box.right(), double(x1 + 1 + offset.x()));
        for (OCR::Glyph& g : line.glyphs) {
            if (g.box.isEmpty()) continue;
            if (g.start == word.start) g.box.setLeft(std::min(g.box.left(), newLeft));
            if (g.start + g.length == word.start + word.length) g.box.setRight(std::max(g.box.right(), newRight));
        }
        word.box.setLeft(newLeft);
        word.box.setRight(newRight);
        line.box = line.box.united(word.box);
    }
}

void settleGlyphBoxes(OCR::Line& line) {
    std::vector<double> widths, advances;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length == 1 && g.box.width() > 0) widths.push_back(g.box.width());
    }
    if (widths.size() < 6) return;
    const double width = LineMeasures::median(widths);
    auto usable = [&](const OCR::Glyph& g) { return g.box.width() >= 0.5 * width && g.box.width() <= 2 * width; };
    auto sameWord = [&](const OCR::Glyph& a, const OCR::Glyph& b) { return b.start == a.start + a.length; };
    for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        if (sameWord(a, b) && usable(a) && usable(b) && b.box.left() > a.box.left()) advances.push_back(b.box.left() - a.box.left());
    }
    if (advances.size() < 4) return;
    const double advance = LineMeasures::median(advances);
    QSet<qsizetype> moved;  // glyph indices
    // Glyphs piled up at one place, two or more in a row, take the places
    // before the next glyph of their word, one advance each; at the word's
    // end, those after the glyph before them.
    auto piled = [&](qsizetype k) { return line.glyphs[k].box.width() < 0.3 * width; };
    for (qsizetype k = 0; k < line.glyphs.size();) {
        qsizetype end = k;
        while (end < line.glyphs.size() && piled(end) && (end == k || (sameWord(line.glyphs[end - 1], line.glyphs[end]) &&
                                                                      std::abs(line.glyphs[end].box.left() - line.glyphs[k].box.left()) <= 0.3 * width))) {
            ++end;
        }
        const qsizetype n = end - k;
        if (n < 2) {
            k = std::max(end, k + 1);
            continue;
        }
        const bool next = end < line.glyphs.size() && sameWord(line.glyphs[end - 1], line.glyphs[end]) && usable(line.glyphs[end]);
        const bool previous = k > 0 && sameWord(line.glyphs[k - 1], line.glyphs[k]) && usable(line.glyphs[k - 1]);
        for (qsizetype i = 0; i < n && (next || previous); ++i) {
            QRectF& box = line.glyphs[k + i].box;
            const double left = next ? line.glyphs[end].box.left() - double(n - i) * advance
                                     : line.glyphs[k - 1].box.left() + double(i + 1) * advance;
            box = QRectF(left, box.top(), width, box.height());
            moved.insert(k + i);
        }
        k = end;
    }
    if (moved.isEmpty()) return;
    // The words of moved glyphs reach as far as their glyphs do, no further.
    for (OCR::Word& w : line.words) {
        double left = 0, right = 0;
        bool any = false, changed = false;
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
            const OCR::Glyph& g = line.glyphs[k];
            if (g.start < w.start || g.start >= w.start + w.length || g.box.width() <= 0) continue;
            left = any ? std::min(left, g.box.left()) : g.box.left();
            right = any ? std::max(right, g.box.right()) : g.box.right();
            any = true;
            changed = changed || moved.contains(k);
        }
        if (!changed) continue;
        w.box.setLeft(left);
        w.box.setRight(right);
    }
}

}  // namespace pictova::LineSpaces
