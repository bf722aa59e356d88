/*
 * Measures, shortens and paints one line by splitting it into alternating runs of ASCII digits and
 * other characters. A digit run counts as its length times the widest digit, while any other run
 * is measured whole by the font. Shortening measures by the same rule that painting advances by,
 * so the width tested against the limit is the width drawn.
 */
#include "capture/TabularText.h"

#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pictova::TabularText {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

qreal digitCell(const QFontMetricsF& fm) {
    qreal w = 0;
    for (char d = '0'; d <= '9'; ++d) w = std::max(w, fm.horizontalAdvance(QLatin1Char(d)));
    return w;
}

// Calls run(text, isDigit) for each stretch of digits or other characters.
template <typename F>
void forEachRun(const QString& text, F run) {
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text[start]);
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text[end]) == digits) ++end;
        run(QStringView(text).sliced(start, end - start), digits);
        start = end;
    }
}

}  // namespace

qreal width(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const qreal cell = digitCell(fm);
    qreal w = 0;
    forEachRun(text, [&](QStringView run, bool digits) {
        w += digits ? cell * qreal(run.size()) : fm.horizontalAdvance(run.toString());
    });
    return w;
}

QString elided(const QFont& font, const QString& text, qreal maxWidth) {
    if (width(font, text) <= maxWidth) return text;
    const QString ellipsis = QStringLiteral("…");
    // Cut only between whole characters (graphemes).
    QList<qsizetype> cuts;
    // The finder gives -1 past the last boundary, which ends the loop; the text's own end is
    // skipped since the whole text did not fit.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        cuts.append(at);
    // Binary search for the longest cut that fits, relying on longer starts being wider. With cuts
    // 1, 2, 3, 4 and room for two characters, index 1 fits, index 2 fails, and best stays 1.
    qsizetype lo = 0, hi = cuts.size() - 1, best = -1;
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (width(font, text.left(cuts[mid]) + ellipsis) <= maxWidth) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // When not even one character fits, the ellipsis is returned alone, even if it is wider than
    // maxWidth.
    return best < 0 ? ellipsis : text.left(cuts[best]).trimmed() + ellipsis;
}

void draw(QPainter& painter, const QFont& font, const QString& text, const QPointF& topLeft,
          qreal maxWidth) {
    const QString shown = elided(font, text, maxWidth);
    const QFontMetricsF fm(font);
    const qreal cell = digitCell(fm);
    const qreal baseline = topLeft.y() + fm.ascent();
    qreal x = topLeft.x();
    painter.setFont(font);
    forEachRun(shown, [&](QStringView run, bool digits) {
        if (!digits) {
            const QString s = run.toString();
            painter.drawText(QPointF(x, baseline), s);
            x += fm.horizontalAdvance(s);
            return;
        }
        for (QChar d : run) {
            const qreal advance = fm.horizontalAdvance(d);
            // Centres the digit in its cell: an advance of 6 in a cell of 8 starts 1 further
            // right.
            painter.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(d));
            x += cell;
        }
    });
}

}  // namespace pictova::TabularText
