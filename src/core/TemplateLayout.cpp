/*
 * Computes where pictures and text marks go on a template's canvas, without drawing anything.
 * make() derives the gap, font size and shadow from the picture sizes, then one function per
 * layout adds placements and annotations and sets the canvas size. Those functions read the gap
 * and font size from the layout, so both must be set first. Afterwards fitText() can widen the
 * canvas for long text, and pixelSize() turns it into whole pixels, so it should be asked last.
 */
#include "core/TemplateLayout.h"
#include "model/Marks.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace pictova {

namespace {

const RGBA kNavy = RGBA::bytes(30, 42, 68);
const RGBA kGold = RGBA::bytes(255, 194, 75);
const RGBA kWhite = RGBA(1, 1, 1, 1);
const RGBA kGuideBackground = RGBA::bytes(245, 246, 250);
const RGBA kBeforeGrey = RGBA::bytes(138, 147, 166);

// A picture's size as floating point; an empty side counts as one pixel so
// that no scale divides by zero.
QSizeF sideOf(QSize s) { return QSizeF(std::max(1, s.width()), std::max(1, s.height())); }

Annotation textMark(QPointF at, const QString& text, double size, RGBA color, bool filled) {
    return Marks::text(at, at, text, size, color, filled);
}

Annotation badge(QPointF centre, int number, double size) {
    return Marks::badge(centre, number, size, kGold);
}

// Pictures in a row of height r, G apart, starting at x = G; gives the x that
// follows the last one.
double row(TemplateLayout& out, const QList<QSizeF>& sizes, int count, double top, double r) {
    const double g = out.gap;
    double x = g;
    for (int i = 0; i < count; ++i) {
        // Every picture gets the same height and keeps its proportions: 400 x 300 in a row 600
        // high becomes 800 wide.
        const double w = sizes[i].width() * r / sizes[i].height();
        out.placements.append({i, QRectF(x, top, w, r)});
        x += w + g;
    }
    return x;
}

void sideBySide(TemplateLayout& out, const QList<QSizeF>& sizes, double hMax) {
    const double r = std::min(1600.0, hMax);
    // The returned x already includes the gap after the last picture, so it is the full canvas
    // width. For 400 x 300 and 300 x 600 the gap is 24 and the row 600 high: the pictures start at
    // 24 and 848, and the canvas is 1172 x 648.
    const double width = row(out, sizes, int(sizes.size()), out.gap, r);
    out.canvas = QSizeF(width, r + 2 * out.gap);
}

void stacked(TemplateLayout& out, const QList<QSizeF>& sizes, double wMax) {
    const double g = out.gap;
    // The widest picture sets the common width, up to 2400, so narrower ones are enlarged to match
    // it.
    const double c = std::min(2400.0, wMax);
    double y = g;
    for (int i = 0; i < sizes.size(); ++i) {
        const double h = sizes[i].height() * c / sizes[i].width();
        out.placements.append({i, QRectF(g, y, c, h)});
        y += h + g;
    }
    out.canvas = QSizeF(c + 2 * g, y);
}

void grid(TemplateLayout& out, const QList<QSizeF>& sizes, double wMax) {
    const double g = out.gap;
    const int n = int(sizes.size());
    // Up to four pictures go in two columns, more in three: five make a row of three and a row of
    // two, the latter starting at the left.
    const int k = n > 4 ? 3 : 2;
    const double c = std::min(1400.0, wMax);
    double top = g;
    double width = 0;
    for (int first = 0; first < n; first += k) {
        const int last = std::min(n, first + k);
        // The row's height has to be known before anything is placed, because shorter pictures are
        // centred vertically in it.
        double rowHeight = 0;
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, sizes[i].height() * c / sizes[i].width());
        for (int i = first; i < last; ++i) {
            const double h = sizes[i].height() * c / sizes[i].width();
            const double x = g + (i - first) * (c + g);
            out.placements.append({i, QRectF(x, top + (rowHeight - h) / 2, c, h)});
            // Measured from the cells in use, so a single picture gets no empty second column.
            // Three cells of 300 with a gap of 24 start at 24, 348 and 672 and give a width of
            // 996.
            width = std::max(width, x + c + g);
        }
        top += rowHeight + g;
    }
    out.canvas = QSizeF(width, top);
}

void stepGuide(TemplateLayout& out, const QList<QSizeF>& sizes, double wMax, const QString& title,
               const std::optional<QStringList>& captions) {
    const double g = out.gap;
    const double f = out.fontSize;
    const double m = 2 * g;
    const double c = std::min(2000.0, wMax);
    const double t = 1.8 * f;

    out.background = kGuideBackground;
    const QString heading = title.isEmpty() ? QStringLiteral("How to\u2026") : title;
    out.annotations.append(textMark(QPointF(m, m), heading, t, kNavy, false));

    // y is the top of the current step's text line. With a gap of 24 the font size is 28.8, the
    // heading 51.84 and the margin 48, so the first step starts at 139.392 and its picture at
    // 199.872.
    double y = m + g + 1.3 * t;
    for (int i = 0; i < sizes.size(); ++i) {
        const int number = i + 1;
        out.annotations.append(badge(QPointF(m + 0.75 * f, y + 0.7 * f), number, f));
        // Only a caption missing from the list gets the numbered default; one that is present but
        // empty stays empty.
        const QString caption = captions && i < captions->size()
                                    ? captions->at(i)
                                    : QStringLiteral("Describe step %1").arg(number);
        out.annotations.append(textMark(QPointF(m + 2 * f, y), caption, f, kNavy, false));
        const double h = sizes[i].height() * c / sizes[i].width();
        const double pictureTop = y + 1.6 * f + 0.6 * g;
        out.placements.append({i, QRectF(m, pictureTop, c, h)});
        // The margin added after each picture separates it from the next step and, after the last
        // one, forms the bottom edge of the page.
        y = pictureTop + h + m;
    }
    out.canvas = QSizeF(c + 2 * m, y);
    // A title or caption longer than the pictures are wide widens the page.
    out.textMargin = m;
}

void beforeAfter(TemplateLayout& out, const QList<QSizeF>& sizes, double hMax) {
    const double g = out.gap;
    const double f = out.fontSize;
    const double r = std::min(1600.0, hMax);
    // Leaves room above the pictures for the labels, which are set at 1.2 times the font size and
    // start one gap from the top.
    const double pictureTop = 2.2 * f + g;
    // Pictures after the second are not placed, and a single picture gets just the "Before" label.
    const int used = std::min(2, int(sizes.size()));
    // Has to run before the labels, which take their left edge from the placements it appends.
    const double width = row(out, sizes, used, pictureTop, r);
    const double labelSize = 1.2 * f;
    for (int i = 0; i < used; ++i) {
        const QPointF at(out.placements[i].rect.x(), g);
        out.annotations.append(i == 0 ? textMark(at, QStringLiteral("Before"), labelSize,
                                                 kBeforeGrey, true)
                                      : textMark(at, QStringLiteral("After"), labelSize, kNavy,
                                                 true));
    }
    out.canvas = QSizeF(width, pictureTop + r + g);
}

}  // namespace

void TemplateLayout::fitText(const std::function<QRectF(const Annotation&)>& bounds) {
    // Without a positive margin the canvas keeps its width; the step guide sets one. The
    // comparison is written so that a NaN margin also stops here.
    if (!(textMargin > 0) || !bounds) return;
    double width = canvas.width();
    for (const Annotation& a : std::as_const(annotations)) {
        if (a.kind != Annotation::Kind::text) continue;
        const double right = bounds(a).right() + textMargin;
        // The canvas only grows, and a non-finite bound is ignored. Text ending at 2200 with a
        // margin of 48 needs 2248, so a 2096 wide page becomes 2248.
        if (std::isfinite(right)) width = std::max(width, right);
    }
    canvas.setWidth(width);
}

QSize TemplateLayout::pixelSize() const {
    auto whole = [](double v) {
        // Converting a NaN or an out-of-range double to int is undefined, so non-finite values and
        // those below 1 give 1, and huge ones stop at INT_MAX. Otherwise the fraction is cut off:
        // 1172.9 gives 1172.
        if (!std::isfinite(v) || v < 1) return 1;
        return v >= double(INT_MAX) ? INT_MAX : int(std::floor(v));
    };
    return QSize(whole(canvas.width()), whole(canvas.height()));
}

std::optional<TemplateLayout> TemplateLayout::make(Template layout, const QList<QSize>& pixelSizes,
                                                   const QString& title,
                                                   const std::optional<QStringList>& captions) {
    if (pixelSizes.isEmpty()) return std::nullopt;

    QList<QSizeF> sizes;
    sizes.reserve(pixelSizes.size());
    double wMax = 0, hMax = 0;
    for (QSize s : pixelSizes) {
        const QSizeF side = sideOf(s);
        sizes.append(side);
        wMax = std::max(wMax, side.width());
        hMax = std::max(hMax, side.height());
    }

    TemplateLayout out;
    // One thirtieth of the smaller of the greatest width and greatest height, but at least 24: a
    // 1920 x 1080 capture gives a gap of 36 and a font size of 43.2, a 600 x 400 one gives 24 and
    // 28.8.
    out.gap = std::max(std::min(wMax, hMax) / 30, 24.0);
    out.fontSize = std::max(1.2 * out.gap, 22.0);
    // Set before the layout runs, since the step guide replaces it with its own background.
    out.background = kWhite;
    out.documentTitle = Templates::documentTitle(layout, title);
    out.shadowBlur = 0.6 * out.gap;
    // The shadow rises slightly: its offset points to the top of the picture.
    out.shadowOffset = QPointF(0, -0.15 * out.gap);

    switch (layout) {
    case Template::sideBySide: sideBySide(out, sizes, hMax); break;
    case Template::stacked: stacked(out, sizes, wMax); break;
    case Template::grid: grid(out, sizes, wMax); break;
    case Template::stepGuide: stepGuide(out, sizes, wMax, title, captions); break;
    case Template::beforeAfter: beforeAfter(out, sizes, hMax); break;
    }
    return out;
}

}  // namespace pictova
