// The stored text of a picture: its reading masked by what the patterns find
// in it and by what the picture's marks hide.

#include "model/Redactor.h"

#include "model/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictova::Redactor {

namespace {

// The share of `inner` that one of the areas covers, the largest.
double hiddenShare(const QRectF& inner, const QList<QRectF>& hidden) {
    if (inner.isEmpty()) return 0;
    double best = 0;
    for (const QRectF& area : hidden) {
        const QRectF both = inner.intersected(area);
        if (!both.isEmpty()) best = std::max(best, both.width() * both.height() / (inner.width() * inner.height()));
    }
    return best;
}

// Which characters of the line were read from inside a hidden area: each by
// its glyphs, or by its word where no glyph holds it. A space between two
// hidden characters is hidden with them.
std::vector<bool> hiddenCharacters(const OCR::Line& line, const QList<QRectF>& hidden) {
    const qsizetype n = line.text.size();
    std::vector<bool> inside(size_t(n), false), seen(size_t(n), false);
    auto mark = [&](qsizetype start, qsizetype length, const QRectF& box) {
        const bool in = hiddenShare(box, hidden) > 0.5;
        for (qsizetype i = std::max<qsizetype>(0, start); i < std::min(n, start + length); ++i) {
            seen[size_t(i)] = true;
            if (in) inside[size_t(i)] = true;
        }
    };
    for (const OCR::Glyph& g : line.glyphs) mark(g.start, g.length, g.box);
    for (const OCR::Word& w : line.words) {
        const bool in = hiddenShare(w.box, hidden) > 0.5;
        for (qsizetype i = std::max<qsizetype>(0, w.start); i < std::min(n, w.start + w.length); ++i)
            if (!seen[size_t(i)] && in && !line.text.at(i).isSpace()) inside[size_t(i)] = true;
    }
    for (qsizetype i = 0; i < n;) {
        if (inside[size_t(i)] || !line.text.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && line.text.at(end).isSpace()) ++end;
        if (i > 0 && end < n && inside[size_t(i - 1)] && inside[size_t(end)])
            std::fill(inside.begin() + i, inside.begin() + end, true);
        i = end;
    }
    return inside;
}

}  // namespace

QList<QRectF> hiddenAreas(const QList<Annotation>& marks) {
    QList<QRectF> areas;
    for (const Annotation& a : marks) {
        const QRectF box = a.box();
        if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
            !std::isfinite(box.height()) || box.isEmpty())
            continue;
        if (a.kind == Annotation::Kind::blur || (a.kind == Annotation::Kind::rect && Renderer::isSolid(a)))
            areas.append(box);
    }
    return areas;
}

QString maskRead(const QList<OCR::Line>& lines, const QList<QRectF>& hidden) {
    static const QString bullets = QStringLiteral("\u2022\u2022\u2022");
    QStringList out;
    for (const OCR::Line& line : lines) {
        const std::vector<bool> inside = hiddenCharacters(line, hidden);
        if (std::find(inside.begin(), inside.end(), true) == inside.end()) {
            out.append(mask(line.text));
            continue;
        }
        // What the patterns find and what the marks hide, joined: each run
        // of either becomes one row of bullets.
        std::vector<bool> masked = inside;
        for (const Match& m : matches(line.text)) {
            if (m.category == Category::link) continue;
            std::fill(masked.begin() + m.start, masked.begin() + m.start + m.length, true);
        }
        QString text;
        for (qsizetype i = 0; i < line.text.size();) {
            if (!masked[size_t(i)]) {
                text.append(line.text.at(i++));
                continue;
            }
            while (i < line.text.size() && masked[size_t(i)]) ++i;
            text.append(bullets);
        }
        out.append(text);
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace pictova::Redactor
