// The renderer's picture utilities: the pixellated copy, the fill-mask cache,
// new pictures, thumbnails, scaling and JPEG data.

#include "model/Masker.h"
#include "model/Painting.h"
#include "model/Renderer.h"
#include "model/RendererInternal.h"

#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pictova::Renderer {

// ---- Pixellated copy --------------------------------------------------------

namespace {

// The cell grid of a picture: cells of max(14, longer side / 90) pixels
// counted from the bottom-left corner; a pixel belongs to the cell that holds
// its centre.
struct CellGrid {
    int W, H;
    double cell;
    CellGrid(int w, int h) : W(w), H(h), cell(cellFor(QSize(w, h))) {}
    CellGrid(int w, int h, double c) : W(w), H(h), cell(c) {}
    int column(int x) const { return int(std::floor((x + 0.5) / cell)); }
    int row(int y) const { return int(std::floor((H - y - 0.5) / cell)); }
};

// Writes the cells that meet `area` (whole cells, clipped to the picture) into
// `out`, each cell showing the mean of its pixels (premultiplied) laid on
// white. Every cell is opaque: a blur over a picture whose background was
// removed must hide the sharp pixels beneath it, not show them through a
// faint, mostly transparent cell. Cells of an opaque picture keep their mean.
void pixelateCells(const QImage& src, QImage& out, const CellGrid& grid, QRect area) {
    area &= QRect(0, 0, grid.W, grid.H);
    if (area.isEmpty()) return;
    int x0 = area.left(), x1 = area.right();
    while (x0 > 0 && grid.column(x0 - 1) == grid.column(area.left())) --x0;
    while (x1 + 1 < grid.W && grid.column(x1 + 1) == grid.column(area.right())) ++x1;
    int y0 = area.top(), y1 = area.bottom();
    while (y0 > 0 && grid.row(y0 - 1) == grid.row(area.top())) --y0;
    while (y1 + 1 < grid.H && grid.row(y1 + 1) == grid.row(area.bottom())) ++y1;

    const int firstCell = grid.column(x0);
    const int cells = grid.column(x1) - firstCell + 1;
    std::vector<int> cellOf(static_cast<size_t>(x1 - x0 + 1));
    for (int x = x0; x <= x1; ++x) cellOf[size_t(x - x0)] = grid.column(x) - firstCell;
    std::vector<uint32_t> sums(static_cast<size_t>(cells) * 4);
    std::vector<uint32_t> counts(static_cast<size_t>(cells));
    std::vector<uint32_t> mean(static_cast<size_t>(cells));

    int top = y0;
    while (top <= y1) {
        const int band = grid.row(top);
        int bottom = top;
        while (bottom + 1 <= y1 && grid.row(bottom + 1) == band) ++bottom;

        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        for (int y = top; y <= bottom; ++y) {
            const uchar* px = src.constScanLine(y) + size_t(x0) * 4;
            for (int i = 0; i <= x1 - x0; ++i, px += 4) {
                const size_t c = size_t(cellOf[size_t(i)]);
                uint32_t* s = &sums[c * 4];
                s[0] += px[0];
                s[1] += px[1];
                s[2] += px[2];
                s[3] += px[3];
                ++counts[c];
            }
        }
        for (int c = 0; c < cells; ++c) {
            const uint32_t n = std::max<uint32_t>(counts[size_t(c)], 1);
            uchar bytes[4];
            for (int k = 0; k < 4; ++k) bytes[k] = uchar((sums[size_t(c) * 4 + size_t(k)] + n / 2) / n);
            // Over white, premultiplied: each colour gains what the cell lets through.
            const uchar through = uchar(255 - bytes[3]);
            for (int k = 0; k < 3; ++k) bytes[k] = uchar(std::min(255, bytes[k] + through));
            bytes[3] = 255;
            std::memcpy(&mean[size_t(c)], bytes, 4);
        }
        for (int y = top; y <= bottom; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y)) + x0;
            for (int i = 0; i <= x1 - x0; ++i) line[i] = mean[size_t(cellOf[size_t(i)])];
        }
        top = bottom + 1;
    }
}

}  // namespace

std::optional<QImage> pixelated(const QImage& picture) {
    const QImage src = Painting::standard(picture);
    if (src.isNull()) return std::nullopt;
    QImage out(src.size(), Painting::kFormat);
    if (out.isNull()) return std::nullopt;
    pixelateCells(src, out, CellGrid(src.width(), src.height()), src.rect());
    return out;
}

double cellFor(QSize picture) { return std::max(14.0, std::max(picture.width(), picture.height()) / 90.0); }

std::optional<QImage> pixelatedWithin(const QImage& picture, const QList<QRectF>& areas, double cell) {
    const QImage src = Painting::standard(picture);
    if (src.isNull()) return std::nullopt;
    QImage out(src.size(), Painting::kFormat);
    if (out.isNull()) return std::nullopt;
    if (!(cell > 0) || !std::isfinite(cell)) cell = cellFor(src.size());
    const CellGrid grid(src.width(), src.height(), std::max(cell, 1.0));
    for (const QRectF& area : areas) {
        const QRectF r = area.normalized();
        if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
            continue;
        const QRectF clipped = r.intersected(QRectF(src.rect()));
        if (clipped.isEmpty()) continue;
        pixelateCells(src, out, grid, clipped.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    return out;
}

// ---- Fill masks ---------------------------------------------------------------

namespace {

// Process-wide cache of flood masks. Keys are formed from the content of the
// picture (not the picture object, whose key changes whenever it is detached),
// so equal pixels share masks and changed pixels never meet a stale one.
struct MaskCache {
    QMutex lock;
    QCache<QString, FillMask> masks{256 * 1024};  // cost in KiB of mask data
    QHash<qint64, quint64> digests;              // picture cache key -> content digest
};

MaskCache& maskCache() {
    static MaskCache cache;
    return cache;
}

// A 64-bit digest of a picture's size, format and pixels.
quint64 contentDigest(const QImage& image) {
    const quint64 k = 0x9E3779B97F4A7C15ull;
    quint64 h = 0xCBF29CE484222325ull ^ (quint64(image.width()) << 32) ^ quint64(image.height());
    h = (h ^ quint64(image.format())) * k;
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        qsizetype i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            quint64 word;
            std::memcpy(&word, line + i, 8);
            h = (h ^ word) * k;
            h ^= h >> 31;
        }
        for (; i < rowBytes; ++i) h = (h ^ line[i]) * k;
    }
    return h ^ (h >> 29);
}

quint64 identity(const QImage& image) {
    MaskCache& cache = maskCache();
    {
        QMutexLocker locked(&cache.lock);
        auto it = cache.digests.constFind(image.cacheKey());
        if (it != cache.digests.constEnd()) return it.value();
    }
    const quint64 digest = contentDigest(image);
    QMutexLocker locked(&cache.lock);
    if (cache.digests.size() >= 64) cache.digests.clear();
    cache.digests.insert(image.cacheKey(), digest);
    return digest;
}

// A real as a whole number, truncated toward zero; nothing when it isn't one.
std::optional<qint64> whole(double v) {
    if (!std::isfinite(v) || std::abs(v) >= 9.2e18) return std::nullopt;
    return qint64(std::trunc(v));
}

QRect nonZeroBounds(const QImage& mask) {
    int left = mask.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        int first = -1, last = -1;
        for (int x = 0; x < mask.width(); ++x) {
            if (line[x]) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The whole pixels of each box that lie on a picture of `size`; a pixel the
// box only partly covers counts as covered.
QList<QRect> coveredPixels(const QList<QRectF>& boxes, QSize size) {
    QList<QRect> rects;
    const QRect picture(QPoint(0, 0), size);
    for (const QRectF& box : boxes) {
        const QRectF r = box.normalized();
        if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
            continue;
        const QRectF on = r.intersected(QRectF(picture));
        if (on.isEmpty()) continue;
        const QRect px = on.toAlignedRect() & picture;
        if (!px.isEmpty()) rects.append(px);
    }
    return rects;
}

// The picture as it shows under blur marks: `base` with the pixellated copy
// in each rectangle. Null when it can't be made.
QImage underBlurs(const QImage& base, const QList<QRect>& rects) {
    const QImage src = Painting::standard(base);
    if (src.isNull()) return QImage();
    QList<QRectF> areas;
    for (const QRect& r : rects) areas.append(QRectF(r));
    const std::optional<QImage> pix = pixelatedWithin(src, areas);
    if (!pix) return QImage();
    QImage out = src.copy();
    if (out.isNull()) return QImage();
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(out.scanLine(y) + size_t(r.x()) * 4, pix->constScanLine(y) + size_t(r.x()) * 4,
                        size_t(r.width()) * 4);
    return out;
}

// A solid mark as the flood sees it: the whole pixels its shape touches, all
// in its colour (a pixel its edge only grazes shows that edge, which is
// enough to trace what lies beneath).
struct SolidArea {
    QPainterPath shape;
    QRect pixels;  // bounding box of the touched pixels
    uint32_t color = 0;  // the standard format's pixel
    QString key;
};

QList<SolidArea> solidAreas(const QList<Annotation>& solids, QSize size) {
    QList<SolidArea> areas;
    const QRect picture(QPoint(0, 0), size);
    for (const Annotation& mark : solids) {
        if (!isSolid(mark)) continue;
        SolidArea area;
        area.shape = shapeOf(mark);
        area.pixels = area.shape.boundingRect().toAlignedRect() & picture;
        if (area.pixels.isEmpty()) continue;
        const QColor c = mark.color.toQColor();
        const uchar bytes[4] = {uchar(c.red()), uchar(c.green()), uchar(c.blue()), 255};
        std::memcpy(&area.color, bytes, 4);
        const QRectF box = mark.box();
        area.key = QStringLiteral("|s%1,%2,%3,%4,%5,%6,%7")
                       .arg(int(mark.kind))
                       .arg(box.x(), 0, 'g', 17)
                       .arg(box.y(), 0, 'g', 17)
                       .arg(box.width(), 0, 'g', 17)
                       .arg(box.height(), 0, 'g', 17)
                       .arg(mark.kind == Annotation::Kind::rect ? mark.radius.value_or(0) : 0, 0, 'g', 17)
                       .arg(area.color, 8, 16, QLatin1Char('0'));
        areas.append(area);
    }
    return areas;
}

// Paints each solid area in its colour over `shown` (the standard format);
// false when a coverage picture can't be made.
bool paintSolids(QImage& shown, const QList<SolidArea>& areas) {
    for (const SolidArea& a : areas) {
        QImage touched(a.pixels.size(), QImage::Format_Alpha8);
        if (touched.isNull()) return false;
        touched.fill(0);
        {
            QPainter p(&touched);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-a.pixels.topLeft());
            p.fillPath(a.shape, Qt::black);
        }
        for (int y = 0; y < a.pixels.height(); ++y) {
            const uchar* cover = touched.constScanLine(y);
            auto* line = reinterpret_cast<uint32_t*>(shown.scanLine(a.pixels.y() + y)) + a.pixels.x();
            for (int x = 0; x < a.pixels.width(); ++x)
                if (cover[x]) line[x] = a.color;
        }
    }
    return true;
}

// Whether the region reaches into a rectangle or borders it: only then can
// what the rectangle shows change the flood.
bool meets(const FillMask& region, const QList<QRect>& rects) {
    for (const QRect& r : rects) {
        const QRect near = r.adjusted(-1, -1, 1, 1) & region.bounds;
        for (int y = near.top(); y <= near.bottom(); ++y) {
            const uchar* line = region.mask.constScanLine(y);
            for (int x = near.left(); x <= near.right(); ++x)
                if (line[x]) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<FillMask> fillMaskEntry(const QImage& base, QPointF seed, double tolerance,
                                      const QList<QRectF>& hidden, const QList<Annotation>& solids) {
    if (base.isNull()) return std::nullopt;
    const std::optional<qint64> x = whole(seed.x()), y = whole(seed.y());
    const std::optional<qint64> t = whole(tolerance * 100);
    if (!x || !y || !t || !std::isfinite(tolerance)) return std::nullopt;

    // A region that keeps clear of every blurred rectangle and solid mark is
    // the same either way, so moving one elsewhere costs no new flood.
    const QList<QRect> covered = coveredPixels(hidden, base.size());
    const QList<SolidArea> opaque = solidAreas(solids, base.size());
    if (!covered.isEmpty() || !opaque.isEmpty()) {
        std::optional<FillMask> plain = fillMaskEntry(base, seed, tolerance);
        QList<QRect> near = covered;
        for (const SolidArea& a : opaque) near.append(a.pixels);
        if (!plain || !meets(*plain, near)) return plain;
    }

    // Otherwise the flood reads the picture as shown, which depends on the
    // blurred rectangles and solid marks as well as on the pixels; they join
    // the key.
    QString key = QStringLiteral("%1-%2-%3-%4")
                      .arg(identity(base), 16, 16, QLatin1Char('0'))
                      .arg(*x)
                      .arg(*y)
                      .arg(*t);
    for (const QRect& r : covered)
        key += QStringLiteral("|%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    for (const SolidArea& a : opaque) key += a.key;
    MaskCache& cache = maskCache();
    {
        QMutexLocker locked(&cache.lock);
        if (const FillMask* found = cache.masks.object(key)) return *found;
    }
    std::optional<QImage> mask;
    if (covered.isEmpty() && opaque.isEmpty()) {
        mask = Masker::floodMask(base, seed, tolerance);
    } else {
        // Without the view as shown there is no fill: flooding the sharp
        // picture would trace what the blurs and solid marks hide.
        QImage shown = covered.isEmpty() ? Painting::standard(base).copy() : underBlurs(base, covered);
        if (shown.isNull()) return std::nullopt;
        // Solids go on top: however the marks are stacked, nothing of what
        // lies beneath one can shape the region.
        if (!paintSolids(shown, opaque)) return std::nullopt;
        mask = Masker::floodMask(shown, seed, tolerance);
    }
    if (!mask || mask->isNull()) return std::nullopt;
    FillMask entry;
    entry.mask = mask->format() == QImage::Format_Grayscale8 ? *mask
                                                               : mask->convertToFormat(QImage::Format_Grayscale8);
    if (entry.mask.isNull()) return std::nullopt;
    entry.bounds = nonZeroBounds(entry.mask);
    const qsizetype kib = std::max<qsizetype>(1, entry.mask.sizeInBytes() / 1024);
    QMutexLocker locked(&cache.lock);
    cache.masks.insert(key, new FillMask(entry), kib);
    return entry;
}

std::optional<QImage> fillMask(const QImage& base, QPointF seed, double tolerance) {
    if (std::optional<FillMask> entry = fillMaskEntry(base, seed, tolerance)) return entry->mask;
    return std::nullopt;
}

QImage tintedMask(const FillMask& mask, const RGBA& color) {
    const QRect r = mask.bounds;
    QImage out(r.size(), Painting::kFormat);
    if (out.isNull()) return out;
    const QColor c = color.toQColor();
    const int a = c.alpha();
    const int premult[4] = {c.red() * a, c.green() * a, c.blue() * a, a * 255};
    for (int y = 0; y < r.height(); ++y) {
        const uchar* m = mask.mask.constScanLine(r.y() + y) + r.x();
        uchar* px = out.scanLine(y);
        for (int x = 0; x < r.width(); ++x, px += 4) {
            const int g = m[x];
            for (int k = 0; k < 4; ++k) px[k] = uchar((premult[k] * g + 255 * 255 / 2) / (255 * 255));
        }
    }
    return out;
}

// ---- New pictures, thumbnails, scaling, JPEG ----------------------------------

std::optional<QImage> makeContext(int width, int height) {
    QImage image = Painting::blank(std::max(1, width), std::max(1, height));
    if (image.isNull()) return std::nullopt;
    return image;
}

namespace {

// The picture drawn over a new picture of w x h (real sizes, truncated, at
// least one pixel each).
std::optional<QImage> resized(const QImage& picture, double w, double h) {
    if (picture.isNull() || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    // A hair of slack so that, say, 4000 x 0.12 still counts as 480.
    w = std::floor(w + 1e-9);
    h = std::floor(h + 1e-9);
    if (!(w < INT_MAX && h < INT_MAX)) return std::nullopt;
    const int iw = std::max(1, int(w)), ih = std::max(1, int(h));
    QImage out = (iw == picture.width() && ih == picture.height())
                     ? picture
                     : picture.scaled(iw, ih, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out = Painting::standard(out);
    if (out.isNull()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<QImage> thumbnail(const QImage& picture, double maxSide) {
    if (picture.isNull() || !std::isfinite(maxSide)) return std::nullopt;
    const double longer = std::max(picture.width(), picture.height());
    if (maxSide >= longer) return resized(picture, picture.width(), picture.height());
    return resized(picture, picture.width() * maxSide / longer, picture.height() * maxSide / longer);
}

std::optional<QImage> scaled(const QImage& picture, double factor) {
    return resized(picture, picture.width() * factor, picture.height() * factor);
}

std::optional<QByteArray> jpeg(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    QImage flat(picture.size(), QImage::Format_RGB32);
    if (flat.isNull()) return std::nullopt;
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
    }
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(flat) || data.isEmpty()) return std::nullopt;
    return data;
}

}  // namespace pictova::Renderer
