/*
 * Finds a text line's rows by cutting a strip around row y out of the picture, taking its
 * commonest colour as the background and growing a band up and down from y while rows hold ink.
 * Rows are counted within the strip until the result, where top turns them back into picture rows.
 */
#include "model/TextBand.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace pictova::TextBand {

namespace {

// A colour stands apart from the background when one channel differs by more
// than this: anti-aliased edges and paper noise stay background.
constexpr int kInkDifference = 48;

bool differs(QRgb a, QRgb b) {
    // With paper at 255, a channel at 207 is still background and one at 206 is ink.
    return std::abs(qRed(a) - qRed(b)) > kInkDifference || std::abs(qGreen(a) - qGreen(b)) > kInkDifference ||
           std::abs(qBlue(a) - qBlue(b)) > kInkDifference;
}

}  // namespace

std::optional<std::pair<int, int>> rowsAround(const QImage& picture, int left, int right, int y, int maxHeight) {
    if (picture.isNull() || maxHeight < 1) return std::nullopt;
    left = std::max(left, 0);
    right = std::min(right, picture.width() - 1);
    if (left > right || y < 0 || y >= picture.height()) return std::nullopt;
    // Up to maxHeight rows on each side are enough: a band cut off by the strip's edge already has
    // more than maxHeight rows and is refused below. With y = 100 and maxHeight = 30, the strip is
    // rows 70 to 130.
    const QImage rgb = picture.copy(left, std::max(0, y - maxHeight), right - left + 1,
                                    std::min(picture.height(), y + maxHeight + 1) - std::max(0, y - maxHeight))
                           .convertToFormat(QImage::Format_RGB32);
    const int top = std::max(0, y - maxHeight);
    const int row0 = y - top;

    // The background: the commonest colour of the rows looked at.
    QHash<QRgb, int> counts;
    for (int r = 0; r < rgb.height(); ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(r));
        for (int x = 0; x < rgb.width(); ++x) ++counts[line[x] & 0xffffff];
    }
    QRgb paper = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), paper = it.key();

    const auto inked = [&](int r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(r));
        return std::any_of(line, line + rgb.width(), [&](QRgb c) { return differs(c, paper); });
    };
    if (!inked(row0)) return std::nullopt;
    int first = row0, last = row0;
    while (first > 0 && inked(first - 1)) --first;
    while (last + 1 < rgb.height() && inked(last + 1)) ++last;
    if (last - first + 1 > maxHeight) return std::nullopt;
    return std::make_pair(top + first, top + last);
}

}  // namespace pictova::TextBand
