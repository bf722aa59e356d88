// The colour filters of a document, computed pixel by pixel on straight
// (unpremultiplied) colour, alpha kept.

#include "model/CaptureDoc.h"
#include "model/Painting.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

namespace pictova {

namespace {

// Saturation, brightness and contrast in one step: colour mixed with its luma
// by `saturation`, `brightness` added, then spread about mid grey by `contrast`.
struct ColorControls {
    float saturation = 1, brightness = 0, contrast = 1;
};

// 3 x 3 colour matrix mixed with the identity by `amount`.
struct Matrix {
    std::array<float, 9> m;
};

constexpr Matrix kSepia{{0.393f, 0.769f, 0.189f,
                         0.349f, 0.686f, 0.168f,
                         0.272f, 0.534f, 0.131f}};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Runs `f` on every pixel's straight colour (components 0..1) and stores the
// result premultiplied again. Fully transparent pixels stay as they are.
template <typename F>
QImage mapColours(const QImage& picture, F f) {
    QImage out = Painting::standard(picture);
    if (out.isNull()) return picture;
    out.detach();
    if (out.isNull() || out.constBits() == nullptr) return picture;
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        uchar* px = out.scanLine(y);
        for (int x = 0; x < w; ++x, px += 4) {
            const int a = px[3];
            if (a == 0) continue;
            const float inv = 1.0f / float(a);
            float c[3] = {px[0] * inv, px[1] * inv, px[2] * inv};
            f(c);
            const float af = float(a);
            for (int i = 0; i < 3; ++i) px[i] = uchar(std::lround(clamp01(c[i]) * af));
        }
    }
    return out;
}

QImage colorControls(const QImage& picture, ColorControls cc) {
    return mapColours(picture, [cc](float* c) {
        const float luma = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        for (int i = 0; i < 3; ++i) {
            float v = luma + (c[i] - luma) * cc.saturation;
            v += cc.brightness;
            c[i] = (v - 0.5f) * cc.contrast + 0.5f;
        }
    });
}

QImage matrix(const QImage& picture, const Matrix& mx, float amount) {
    return mapColours(picture, [&mx, amount](float* c) {
        float t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = mx.m[3 * i] * c[0] + mx.m[3 * i + 1] * c[1] + mx.m[3 * i + 2] * c[2];
        for (int i = 0; i < 3; ++i) c[i] = c[i] + (clamp01(t[i]) - c[i]) * amount;
    });
}

QImage grayscale(const QImage& picture) {
    // A black-and-white print: luma with a gentle S-curve for a little punch.
    return mapColours(picture, [](float* c) {
        float l = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        l = l + 0.12f * (l - 0.5f) * (1.0f - std::abs(2.0f * l - 1.0f));
        c[0] = c[1] = c[2] = l;
    });
}

// Inverting on premultiplied bytes is exact: c' = a - c, so twice is identity.
QImage invert(const QImage& picture) {
    QImage out = Painting::standard(picture);
    if (out.isNull()) return picture;
    out.detach();
    if (out.constBits() == nullptr) return picture;
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        uchar* px = out.scanLine(y);
        for (int x = 0; x < w; ++x, px += 4) {
            const uchar a = px[3];
            px[0] = uchar(a - std::min(px[0], a));
            px[1] = uchar(a - std::min(px[1], a));
            px[2] = uchar(a - std::min(px[2], a));
        }
    }
    return out;
}

}  // namespace

QImage apply(PictureFilter filter, const QImage& picture) {
    if (picture.isNull()) return picture;
    switch (filter) {
    case PictureFilter::none: return picture;
    case PictureFilter::grayscale: return grayscale(picture);
    case PictureFilter::sepia: return matrix(picture, kSepia, 0.85f);
    case PictureFilter::invert: return invert(picture);
    case PictureFilter::contrast: return colorControls(picture, {1.1f, 0.0f, 1.35f});
    case PictureFilter::fade: return colorControls(picture, {0.6f, 0.08f, 0.75f});
    }
    return picture;
}

}  // namespace pictova
