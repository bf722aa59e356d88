#include "platform/SubjectDetector.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pictova::SubjectDetector {

namespace {

// GrabCut's cost grows with the pixel count; this is plenty for a mask that
// is scaled back up with smooth edges.
constexpr int kWorkSide = 400;
constexpr int kIterations = 5;

// Colours are binned at 4 bits per component to tell colours that occur along
// the border from those that don't.
int bin(const uint8_t* p) { return (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4); }

// The bins of the border band's colours, grown by one bin in every direction
// so that noise and slight shading still count as border colour.
std::vector<bool> borderPalette(const cv::Mat& img, int band) {
    std::vector<bool> seen(4096, false);
    for (int y = 0; y < img.rows; ++y) {
        const uint8_t* row = img.ptr<uint8_t>(y);
        const bool edgeRow = y < band || y >= img.rows - band;
        for (int x = 0; x < img.cols; ++x) {
            if (!edgeRow && x >= band && x < img.cols - band) continue;
            seen[size_t(bin(row + 3 * x))] = true;
        }
    }
    std::vector<bool> grown(4096, false);
    for (int b = 0; b < 4096; ++b) {
        if (!seen[size_t(b)]) continue;
        const int r = b >> 8, g = (b >> 4) & 15, bl = b & 15;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dg = -1; dg <= 1; ++dg)
                for (int db = -1; db <= 1; ++db) {
                    const int nr = r + dr, ng = g + dg, nb = bl + db;
                    if (nr < 0 || ng < 0 || nb < 0 || nr > 15 || ng > 15 || nb > 15) continue;
                    grown[size_t(nr << 8 | ng << 4 | nb)] = true;
                }
    }
    return grown;
}

std::optional<QImage> detect(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) return std::nullopt;
    const double scale = std::min(1.0, double(kWorkSide) / std::max(rgb.width(), rgb.height()));
    const int sw = std::max(1, int(std::lround(rgb.width() * scale)));
    const int sh = std::max(1, int(std::lround(rgb.height() * scale)));
    const QImage small =
        scale < 1 ? rgb.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : rgb;
    if (small.isNull()) return std::nullopt;
    const cv::Mat img =
        cv::Mat(small.height(), small.width(), CV_8UC3, const_cast<uchar*>(small.constBits()),
                size_t(small.bytesPerLine()))
            .clone();

    const int band = std::max(2, int(std::lround(std::min(sw, sh) * 0.015)));
    if (sw <= 2 * band + 2 || sh <= 2 * band + 2) return std::nullopt;
    const std::vector<bool> palette = borderPalette(img, band);

    // Border band: certain background. Inside: probable subject where the
    // colour never occurs along the border, probable background elsewhere.
    cv::Mat mask(sh, sw, CV_8UC1, cv::Scalar(cv::GC_BGD));
    cv::Mat distinct(sh, sw, CV_8UC1, cv::Scalar(0));
    int distinctCount = 0;
    for (int y = band; y < sh - band; ++y) {
        const uint8_t* row = img.ptr<uint8_t>(y);
        uint8_t* m = mask.ptr<uint8_t>(y);
        uint8_t* d = distinct.ptr<uint8_t>(y);
        for (int x = band; x < sw - band; ++x) {
            if (palette[size_t(bin(row + 3 * x))]) {
                m[x] = cv::GC_PR_BGD;
            } else {
                m[x] = cv::GC_PR_FGD;
                d[x] = 1;
                ++distinctCount;
            }
        }
    }
    const int minCount = std::max(16, int(0.001 * sw * sh));
    if (distinctCount < minCount) return std::nullopt;

    cv::Mat bgModel, fgModel;
    cv::grabCut(img, mask, cv::Rect(), bgModel, fgModel, kIterations, cv::GC_INIT_WITH_MASK);

    // Subject = (probable) foreground parts that hold colours not found on
    // the border; stray patches of background colour are dropped.
    cv::Mat fg = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    cv::Mat labels;
    const int n = cv::connectedComponents(fg, labels, 8, CV_32S);
    std::vector<bool> keep(size_t(std::max(n, 1)), false);
    for (int y = 0; y < sh; ++y) {
        const int* l = labels.ptr<int>(y);
        const uint8_t* d = distinct.ptr<uint8_t>(y);
        for (int x = 0; x < sw; ++x)
            if (l[x] > 0 && d[x]) keep[size_t(l[x])] = true;
    }
    QImage out(sw, sh, QImage::Format_Grayscale8);
    if (out.isNull()) return std::nullopt;
    bool any = false;
    for (int y = 0; y < sh; ++y) {
        const int* l = labels.ptr<int>(y);
        uint8_t* o = out.scanLine(y);
        for (int x = 0; x < sw; ++x) {
            o[x] = l[x] > 0 && keep[size_t(l[x])] ? 255 : 0;
            any = any || o[x];
        }
    }
    if (!any) return std::nullopt;
    if (out.size() != picture.size())
        out = out.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.isNull()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<QImage> foregroundMask(const QImage& picture) {
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8) return std::nullopt;
    try {
        return detect(picture);
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace pictova::SubjectDetector
