#include "model/Cutter.h"

#include "model/Painting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pictova {

namespace {

// One coordinate moved across the band [s, e] of a cut.
double across(double c, double s, double e) {
    if (c >= e) return c - (e - s);
    if (c > s) return s;
    return c;
}

QPointF moved(QPointF p, const Cut& cut) {
    if (cut.vertical) return QPointF(across(p.x(), cut.start, cut.end), p.y());
    return QPointF(p.x(), across(p.y(), cut.start, cut.end));
}

}  // namespace

Annotation Cut::map(const Annotation& mark) const {
    Annotation a = mark;
    a.start = moved(a.start, *this);
    a.end = moved(a.end, *this);
    for (QPointF& p : a.points) p = moved(p, *this);
    return a;
}

QRectF Cut::map(const QRectF& rect) const {
    const QRectF r = rect.normalized();
    const QPointF lo = moved(r.topLeft(), *this);
    const QPointF hi = moved(r.bottomRight(), *this);
    return QRectF(lo, hi);
}

namespace Cutter {

namespace {

// The band [lo, hi) of whole pixels that a cut removes from a picture of
// w x h; empty when it removes nothing.
std::pair<double, double> bandOf(const Cut& cut, int w, int h) {
    const double extent = cut.vertical ? w : h;
    double first = std::min(cut.start, extent);
    const double lo = (std::isnan(first) || first < 0) ? 0.0 : std::round(first);
    double last = std::min(cut.end, extent);
    const double hi = std::isnan(last) ? lo : std::round(std::max(lo, last));
    return {lo, hi};
}

}  // namespace

QSize appliedSize(QSize size, const QList<Cut>& cuts) {
    for (const Cut& cut : cuts) {
        const auto [lo, hi] = bandOf(cut, size.width(), size.height());
        if (hi <= lo) continue;
        const int d = int(hi - lo);
        const QSize next = cut.vertical ? QSize(size.width() - d, size.height()) : QSize(size.width(), size.height() - d);
        if (next.width() >= 1 && next.height() >= 1) size = next;
    }
    return size;
}

std::optional<QImage> apply(const QImage& picture, const Cut& cut) {
    if (picture.isNull()) return std::nullopt;
    const int w = picture.width(), h = picture.height();
    const auto [lo, hi] = bandOf(cut, w, h);
    if (hi <= lo) return picture;

    const int d = int(hi - lo);
    const int nw = cut.vertical ? w - d : w;
    const int nh = cut.vertical ? h : h - d;
    if (nw < 1 || nh < 1) return std::nullopt;

    const QImage source = Painting::standard(picture);
    QImage out = Painting::blank(nw, nh);
    if (source.isNull() || out.isNull()) return std::nullopt;

    const int l = int(lo), hiPx = int(hi);
    QPainter p(&out);
    Painting::prepare(p);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (cut.vertical) {
        if (l > 0) p.drawImage(QPoint(0, 0), source, QRect(0, 0, l, h));
        if (w - hiPx > 0) p.drawImage(QPoint(l, 0), source, QRect(hiPx, 0, w - hiPx, h));
    } else {
        if (l > 0) p.drawImage(QPoint(0, 0), source, QRect(0, 0, w, l));
        if (h - hiPx > 0) p.drawImage(QPoint(0, l), source, QRect(0, hiPx, w, h - hiPx));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawSeam(lo, cut.vertical, cut.edge, out.size(), p);
    p.end();
    return out;
}

QImage apply(const QImage& picture, const QList<Cut>& cuts) {
    QImage current = picture;
    for (const Cut& cut : cuts) {
        if (std::optional<QImage> next = apply(current, cut)) current = *next;
    }
    return current;
}

void drawSeam(double at, bool vertical, Cut::Edge edge, QSize size, QPainter& ctx) {
    if (edge == Cut::Edge::none) return;
    const double W = size.width(), H = size.height();
    const double s = std::max(6.0, std::min(W, H) / 120.0);

    ctx.save();
    ctx.setRenderHint(QPainter::Antialiasing, true);
    if (edge == Cut::Edge::line) {
        const double width = std::max(0.3 * s, 1.5);
        QPen pen(QColor::fromRgbF(0.55f, 0.55f, 0.55f, 0.9f), width, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({1.2 * s / width, 0.8 * s / width});
        pen.setDashOffset(0);
        ctx.setPen(pen);
        if (vertical)
            ctx.drawLine(QPointF(at, 0), QPointF(at, H));
        else
            ctx.drawLine(QPointF(0, at), QPointF(W, at));
    } else {
        const double length = vertical ? H : W;
        const double t = 1.6 * s;
        const int n = int(std::ceil(length / t));
        // (across, along) to picture coordinates.
        auto pt = [vertical](double acrossPos, double along) {
            return vertical ? QPointF(acrossPos, along) : QPointF(along, acrossPos);
        };
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(pt(at - 0.5 * s, 0));
        for (int i = 0; i <= n; ++i) path.lineTo(pt(i % 2 == 0 ? at - 0.5 * s : at - 1.5 * s, i * t));
        for (int i = n; i >= 0; --i) path.lineTo(pt(i % 2 == 0 ? at + 1.5 * s : at + 0.5 * s, i * t));
        path.closeSubpath();
        const Shadow::Params shadow = Painting::upShadow(QColor::fromRgbF(0, 0, 0, 0.35f), QPointF(0, 0), 0.8 * s);
        Shadow::paint(ctx, shadow, [&](QPainter& p) { p.fillPath(path, Qt::white); },
                      path.boundingRect());
    }
    ctx.restore();
}

}  // namespace Cutter
}  // namespace pictova
