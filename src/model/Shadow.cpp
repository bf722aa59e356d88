#include "model/Shadow.h"

#include "platform/PaintArea.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pictova::Shadow {

namespace {

// Larger blurs look the same as this one on any real picture, and the cap
// keeps the box sizes in the range the fixed-point division below handles.
constexpr double kMaxSigma = 1000;

// Widths of three box filters whose succession approximates a Gaussian of
// standard deviation sigma (all odd, so each box is centred).
std::array<int, 3> boxSizes(double sigma) {
    sigma = std::min(sigma, kMaxSigma);
    if (!(sigma > 0)) return {1, 1, 1};
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) sizes[size_t(i)] = i < m ? lower : upper;
    return sizes;
}

// Divides a running sum by the box size, rounding to nearest, by a
// multiplication instead of a division per pixel.
struct Divider {
    uint64_t recip;
    uint32_t half;
    explicit Divider(int size) : recip((uint64_t(1) << 32) / uint64_t(size) + 1), half(uint32_t(size / 2)) {}
    uint8_t operator()(uint32_t sum) const { return uint8_t(((sum + half) * recip) >> 32); }
};

// One box pass along rows over interleaved C-channel pixels; outside is zero.
template <int C>
void boxRows(const uint8_t* in, uint8_t* out, int w, int h, qsizetype stride, int radius) {
    const Divider div(2 * radius + 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = in + y * stride;
        uint8_t* dst = out + y * stride;
        uint32_t sum[C] = {};
        for (int x = 0; x <= radius && x < w; ++x)
            for (int c = 0; c < C; ++c) sum[c] += src[x * C + c];
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < C; ++c) dst[x * C + c] = div(sum[c]);
            const int add = x + radius + 1;
            const int sub = x - radius;
            if (add < w)
                for (int c = 0; c < C; ++c) sum[c] += src[add * C + c];
            if (sub >= 0)
                for (int c = 0; c < C; ++c) sum[c] -= src[sub * C + c];
        }
    }
}

// One box pass along columns, walking rows so memory is read in order.
void boxColumns(const uint8_t* in, uint8_t* out, int rowBytes, int h, qsizetype stride, int radius,
                std::vector<uint32_t>& sums) {
    const Divider div(2 * radius + 1);
    sums.assign(size_t(rowBytes), 0);
    for (int y = 0; y <= radius && y < h; ++y) {
        const uint8_t* src = in + y * stride;
        for (int k = 0; k < rowBytes; ++k) sums[size_t(k)] += src[k];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = out + y * stride;
        for (int k = 0; k < rowBytes; ++k) dst[k] = div(sums[size_t(k)]);
        const int add = y + radius + 1;
        const int sub = y - radius;
        if (add < h) {
            const uint8_t* src = in + add * stride;
            for (int k = 0; k < rowBytes; ++k) sums[size_t(k)] += src[k];
        }
        if (sub >= 0) {
            const uint8_t* src = in + sub * stride;
            for (int k = 0; k < rowBytes; ++k) sums[size_t(k)] -= src[k];
        }
    }
}

// Blurs a plane of interleaved C-channel pixels in place.
template <int C>
void blurPlane(uint8_t* data, int w, int h, qsizetype stride, double sigma) {
    if (w <= 0 || h <= 0) return;
    const std::array<int, 3> sizes = boxSizes(sigma);
    std::vector<uint8_t> temp(size_t(stride) * size_t(h));
    std::vector<uint32_t> sums;
    uint8_t* a = data;
    uint8_t* b = temp.data();
    int passes = 0;
    for (int size : sizes) {
        if (size <= 1) continue;
        boxRows<C>(a, b, w, h, stride, size / 2);
        std::swap(a, b);
        ++passes;
    }
    for (int size : sizes) {
        if (size <= 1) continue;
        boxColumns(a, b, w * C, h, stride, size / 2, sums);
        std::swap(a, b);
        ++passes;
    }
    if (passes % 2 == 1) std::copy(temp.begin(), temp.end(), data);
}

QImage toPremultiplied(const QImage& image) {
    return image.format() == QImage::Format_RGBA8888_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace

double sigmaForBlur(double blur) { return blur > 0 ? blur / 2 : 0; }

int spread(double sigma) {
    if (!(sigma > 0)) return 0;
    int total = 0;
    for (int size : boxSizes(sigma)) total += size / 2;
    return total;
}

QImage blurred(const QImage& image, double sigma) {
    if (image.isNull()) return image;
    QImage out = toPremultiplied(image);
    if (!(sigma > 0)) return out;
    out.detach();
    blurPlane<4>(out.bits(), out.width(), out.height(), out.bytesPerLine(), sigma);
    return out;
}

QImage cast(const QImage& shape, const Params& params, QPoint* origin) {
    if (shape.isNull() || !params.isVisible()) return QImage();
    const double sigma = sigmaForBlur(params.blur);
    const int e = spread(sigma);
    const int w = shape.width() + 2 * e;
    const int h = shape.height() + 2 * e;

    // Alpha plane of the shape, padded with transparent pixels.
    const QImage src = toPremultiplied(shape);
    std::vector<uint8_t> alpha(size_t(w) * size_t(h), 0);
    for (int y = 0; y < src.height(); ++y) {
        const uint8_t* line = src.constScanLine(y);
        uint8_t* dst = alpha.data() + size_t(y + e) * size_t(w) + size_t(e);
        for (int x = 0; x < src.width(); ++x) dst[x] = line[x * 4 + 3];
    }
    blurPlane<1>(alpha.data(), w, h, w, sigma);

    // Tint: the colour premultiplied by its own alpha and the coverage.
    QImage out(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return QImage();
    const QColor c = params.color.toRgb();
    const uint32_t ca = uint32_t(c.alpha());
    const uint32_t cr = uint32_t(c.red()), cg = uint32_t(c.green()), cb = uint32_t(c.blue());
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = alpha.data() + size_t(y) * size_t(w);
        uint8_t* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t k = (uint32_t(a[x]) * ca + 127) / 255;  // final alpha
            dst[x * 4 + 0] = uint8_t((cr * k + 127) / 255);
            dst[x * 4 + 1] = uint8_t((cg * k + 127) / 255);
            dst[x * 4 + 2] = uint8_t((cb * k + 127) / 255);
            dst[x * 4 + 3] = uint8_t(k);
        }
    }
    if (origin) *origin = QPoint(-e, -e) + params.offset.toPoint();
    return out;
}

void paint(QPainter& p, const Params& params, const std::function<void(QPainter&)>& draw,
           const QRectF& bounds) {
    if (!draw) return;
    QPaintDevice* dev = p.device();
    if (!params.isVisible() || !dev || !p.isActive()) {
        draw(p);
        return;
    }
    const double sigma = sigmaForBlur(params.blur);
    const int e = spread(sigma);
    const QPoint shift = params.offset.toPoint();
    const QTransform device = p.deviceTransform();

    // Only what can cast onto the target matters: the target grown by the
    // blur's reach and moved back by the offset.
    QRect layerRect = PaintArea::visible(p).adjusted(-e, -e, e, e).translated(-shift);
    if (bounds.isValid())
        layerRect &= device.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (layerRect.isEmpty()) {
        draw(p);
        return;
    }

    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {  // out of memory: draw without the shadow
        draw(p);
        return;
    }
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.setTransform(device * QTransform::fromTranslate(-layerRect.x(), -layerRect.y()));
        lp.setPen(p.pen());
        lp.setBrush(p.brush());
        lp.setFont(p.font());
        draw(lp);
    }

    QPoint origin;
    QImage shadow = cast(layer, params, &origin);
    // The shadow is in device pixels.
    const std::optional<QTransform> toPixels = PaintArea::toPixels(p);
    if (!shadow.isNull() && toPixels) {
        p.save();
        p.setWorldTransform(*toPixels);
        p.drawImage(QPointF(layerRect.topLeft() + origin), shadow);
        p.restore();
    }
    draw(p);
}

}  // namespace pictova::Shadow
