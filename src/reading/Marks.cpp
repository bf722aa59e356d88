#include "reading/Marks.h"

#include "reading/LineMeasures.h"

#include <algorithm>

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

}  // namespace pictova::Marks
