#pragma once
// One cell of the library grid: the thumbnail in a rounded picture area (with
// a star on favourites and a thick accent border when selected), the capture's
// name, and its date with its tags. Geometry and painting only; the grid's
// delegate draws every cell through it. Lengths are logical pixels.

#include "model/CaptureDoc.h"

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QRectF>

class QPainter;
class QPalette;

namespace pictova {

struct Thumb {
    const CaptureDoc& doc;
    bool selected = false;
    double size = 200;  // the minimum column width the grid is set to
    QImage image;       // the thumbnail, null while none has arrived

    static constexpr double kSpacing = 6;       // between picture, name and details
    static constexpr double kCorner = 8;        // of the picture area
    static constexpr double kImageMargin = 8;   // around the thumbnail
    static constexpr double kStarMargin = 6;
    static constexpr double kStarSize = 16;

    static QFont nameFont();
    static QFont detailsFont();
    // 0.72 of the size.
    static double pictureHeight(double size);
    // The height of a whole cell: picture, name line and details line.
    static double cellHeight(double size);
    // The picture area of a cell whose top-left corner and width are `cell`'s.
    static QRectF pictureRect(const QRectF& cell, double size);
    // Where the thumbnail of a picture of `imageSize` goes inside the area:
    // fitted with its aspect ratio kept, inside the margin, in the top
    // trailing corner, where the star is too.
    static QRectF imageRect(const QRectF& pictureRect, QSizeF imageSize);
    static QRectF starRect(const QRectF& pictureRect);

    // The creation date as the abbreviated month, the day, the hour and the
    // minute, in the locale's own pattern, calendar and digits.
    static QString dateText(const QDateTime& created, const QLocale& locale = QLocale());
    // The date, then "· " and the tags joined by ", " when there are any.
    static QString detailsText(const CaptureDoc& doc, const QLocale& locale = QLocale());

    void paint(QPainter& p, const QRectF& cell, const QPalette& palette) const;
};

}  // namespace pictova
