#include "reading/LetterCase.h"

#include "reading/LineMeasures.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::LetterCase {

using namespace LineMeasures;

namespace {

// The index of the piece of ink that is glyph `box`'s letter: the largest
// piece whose middle lies inside the box's columns. The recogniser's boxes
// are loose, so the piece, not the box, gives where the letter's ink is.
std::optional<int> letterPiece(const InkPieces& pieces, const QRectF& box) {
    int best = -1;
    for (size_t i = 0; i < pieces.boxes().size(); ++i) {
        const QRect& r = pieces.boxes()[i];
        const double middle = r.left() + (r.width() - 1) / 2.0;
        if (middle < box.left() || middle > box.right() || r.bottom() < box.top() || r.top() > box.bottom()) continue;
        if (best < 0 || pieces.size(i) > pieces.size(size_t(best))) best = int(i);
    }
    if (best < 0) return std::nullopt;
    return best;
}

}  // namespace

// A small k and a capital K differ in their arm alone: both stems stand
// from the feet to the top of the tall letters, but a k's arm starts at the
// top of the small letters, while a K's arm reaches as high as its stem.
// Without a word list the recogniser reads a K inside an identifier
// ("apiKey") by the stem and takes it for the small k. The letter and its
// line give the measures in one font at one size: the top of the letter's own
// stem, and the top of the line's small letters without ascenders. The arm's
// height is the top of the letter's own ink in its right third. Where the ink
// runs into a neighbouring letter (a k's leg touching the next i, whose dot
// then stands over the arm), nothing is measured.
void settleCapitalK(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const qsizetype count = line.glyphs.size();
    if (count < 4 || line.box.isEmpty() || !line.text.contains(QLatin1Char('k'))) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -4, 2, 4));
    std::vector<double> smalls, feet;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        const bool small = QStringView(u"acemnopqrsuvwxyz").contains(c);
        const bool flatFoot = QStringView(u"BDEFHILMNPRTUVWXZacemnorsuvwxz").contains(c);
        if (!small && !flatFoot) continue;
        const std::optional<int> index = letterPiece(pieces, g.box);
        if (!index) continue;
        const QRect& piece = pieces.boxes()[size_t(*index)];
        if (piece.width() > 1.5 * g.box.width() + 1) continue;
        if (small) smalls.push_back(piece.top());
        if (flatFoot) feet.push_back(piece.bottom());
    }
    if (smalls.size() < 2 || feet.size() < 2) return;
    const double smallTop = median(smalls), baseline = median(feet);
    // Whether glyph i's ink reaches glyph j's middle: letters run together.
    auto reaches = [&](const QRect& piece, qsizetype i, qsizetype j) {
        if (j < 0 || j >= count || line.glyphs[j].box.isEmpty()) return false;
        const qsizetype gap = line.glyphs[j].start - line.glyphs[i].start;
        if (std::abs(gap) != 1 || line.text.at(line.glyphs[j].start).isSpace()) return false;
        const double middle = line.glyphs[j].box.center().x();
        return gap > 0 ? piece.right() >= middle : piece.left() <= middle;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const OCR::Glyph& g = line.glyphs[i];
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char('k')) continue;
        const std::optional<int> index = letterPiece(pieces, g.box);
        if (!index) continue;
        const QRect& piece = pieces.boxes()[size_t(*index)];
        if (piece.width() < 4 || reaches(piece, i, i - 1) || reaches(piece, i, i + 1)) continue;
        // A stem standing on the feet and rising clearly above the small
        // letters, by more than a round letter overshoots them.
        const double apart = smallTop - piece.top();
        if (std::abs(piece.bottom() - baseline) > std::max(1.5, 0.25 * apart) || apart < std::max(2.0, 0.15 * (baseline - piece.top() + 1))) continue;
        // The letter's own ink in its right third, row by row: where it
        // starts, and whether it leaves a gap about the middle, between the
        // arm and the leg, as a K and a k do and a neighbour's stem does not.
        const int from = piece.right() - std::max(1, piece.width() / 3) + 1;
        int armTop = INT_MAX;
        bool gap = false;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            bool ink = false;
            for (int x = from; x <= piece.right() && !ink; ++x) ink = pieces.at(QPoint(x, y)) == *index;
            if (ink) armTop = std::min(armTop, y);
            const double down = double(y - piece.top()) / std::max(1, piece.height() - 1);
            gap = gap || (!ink && down >= 0.3 && down <= 0.7);
        }
        if (!gap) continue;
        if (armTop <= piece.top() + 0.25 * apart) line.text[g.start] = QLatin1Char('K');
    }
}

}  // namespace pictova::LetterCase
