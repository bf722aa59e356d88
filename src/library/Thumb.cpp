/*
 * Works out the geometry and texts of a library cell and paints it. paint() goes from the back to
 * the front: background, picture, star and outline, then the name and the details line below.
 * cellHeight() adds up the same parts that paint() stacks, so the two must change together or the
 * text leaves the cell. Dates go through a cached ICU formatter, with Qt's own formats as the
 * fallback.
 */
#include "library/Thumb.h"

#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace pictova {

namespace {
const QColor kStarYellow(255, 204, 0);
}

QFont Thumb::nameFont() { return Fonts::ui(12, QFont::Medium); }
QFont Thumb::detailsFont() { return Fonts::ui(11); }

double Thumb::pictureHeight(double size) { return 0.72 * size; }

// Each line height is rounded up on its own, just as paint() does for its text boxes. For a size
// of 200 the picture takes 144 of the result.
double Thumb::cellHeight(double size) {
    return pictureHeight(size) + kSpacing + std::ceil(QFontMetricsF(nameFont()).height()) + kSpacing +
           std::ceil(QFontMetricsF(detailsFont()).height());
}

QRectF Thumb::pictureRect(const QRectF& cell, double size) {
    return QRectF(cell.left(), cell.top(), cell.width(), pictureHeight(size));
}

// Fits the image inside the margins with its proportions kept, against the top and right edges;
// small images are enlarged. In an inside area of 180 x 130, a 400 x 200 image becomes 180 x 90,
// and a 50 x 50 one becomes 130 x 130 with 50 free on its left. An empty image or area gives an
// empty rectangle.
QRectF Thumb::imageRect(const QRectF& area, QSizeF imageSize) {
    const QRectF inside = area.adjusted(kImageMargin, kImageMargin, -kImageMargin, -kImageMargin);
    if (imageSize.isEmpty() || inside.isEmpty()) return QRectF();
    const QSizeF fit = imageSize.scaled(inside.size(), Qt::KeepAspectRatio);
    return QRectF(inside.right() - fit.width(), inside.top(), fit.width(), fit.height());
}

// Placed by the picture area and not by the image in it, so the star sits at the same spot
// whatever the image's shape.
QRectF Thumb::starRect(const QRectF& area) {
    return QRectF(area.right() - kStarMargin - kStarSize, area.top() + kStarMargin, kStarSize, kStarSize);
}

namespace {

// The locale's own form of the abbreviated month, the day, the hour and the
// minute, from ICU's pattern generator: "Mar 10, 9:05 PM", "10. März, 21:05",
// "3月10日 21:05", "3월 10일 오후 9:05". One formatter per locale and thread,
// set to show the wall-clock time it is handed. Null when ICU has no such
// locale.
icu::SimpleDateFormat* monthDayTimeFormat(const QLocale& locale) {
    // The map owns the formatters: callers must not delete the pointer or hand it to another
    // thread, as it ends with this one.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const std::string tag = locale.bcp47Name().toStdString();
    auto it = formats.find(tag);
    // A stored null counts as found, so a locale that failed once is not tried again.
    if (it != formats.end()) return it->second.get();

    std::unique_ptr<icu::SimpleDateFormat> format;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(tag, status);
    if (U_SUCCESS(status) && !icuLocale.isBogus()) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale, status));
        // In a skeleton "j" asks for the hour in the cycle the locale prefers, which is how one
        // request yields both "9:05 PM" and "21:05".
        icu::UnicodeString pattern =
            U_SUCCESS(status) ? generator->getBestPattern(icu::UnicodeString(u"MMMdjmm"), status)
                              : icu::UnicodeString();
        if (U_SUCCESS(status) && !pattern.isEmpty()) {
            format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
            // The constructor leaves an object behind even when it fails, so it is dropped here
            // and null gets cached.
            if (U_FAILURE(status))
                format.reset();
            else
                format->setTimeZone(*icu::TimeZone::getGMT());
        }
    }
    return formats.emplace(tag, std::move(format)).first->second.get();
}

}  // namespace

QString Thumb::dateText(const QDateTime& created, const QLocale& locale) {
    const QDateTime local = created.toLocalTime();
    if (locale.language() != QLocale::C) {
        if (icu::SimpleDateFormat* format = monthDayTimeFormat(locale)) {
            // The local wall-clock time, handed over as if it were GMT.
            const QDateTime wall(local.date(), QTime(local.time().hour(), local.time().minute()), Qt::UTC);
            icu::UnicodeString out;
            // UDate counts milliseconds since the epoch. As both the value and the formatter are
            // in GMT, 21:05 local time prints as 21:05 in any time zone.
            format->format(UDate(double(wall.toMSecsSinceEpoch())), out);
            // The buffer need not end in a null character, hence the explicit length.
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.getBuffer()), out.length());
        }
    }
    // The C locale, which ICU doesn't know: the day and month in the order of
    // the locale's short date, then its short time.
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // Only the order of the first "d" and the first "M" matters: "dd/MM/yyyy" gives "d MMM", while
    // "M/d/yy" gives "MMM d". If either is missing, the month goes first.
    const qsizetype day = shortDate.indexOf(QLatin1Char('d')), month = shortDate.indexOf(QLatin1Char('M'));
    const bool dayFirst = day >= 0 && month >= 0 && day < month;
    const QString date =
        locale.toString(local.date(), dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Cuts the seconds with the separator before them: "HH:mm:ss" becomes "HH:mm", and "h:mm:ss
    // AP" becomes "h:mm AP".
    time.remove(QRegularExpression(QStringLiteral("[.:]s{1,2}")));
    return date + QStringLiteral(", ") + locale.toString(local.time(), time.trimmed());
}

QString Thumb::detailsText(const CaptureDoc& doc, const QLocale& locale) {
    QString text = dateText(doc.created, locale);
    // With tags the line reads like "Mar 10, 9:05 PM · work, draft"; without any, the dot is left
    // out too.
    if (!doc.tags.isEmpty()) text += QStringLiteral(" \u00B7 ") + doc.tags.join(QStringLiteral(", "));
    return text;
}

void Thumb::paint(QPainter& p, const QRectF& cell, const QPalette& palette) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF area = pictureRect(cell, size);
    QPainterPath rounded;
    rounded.addRoundedRect(area, kCorner, kCorner);
    p.fillPath(rounded, palette.color(QPalette::Base));

    if (!image.isNull()) {
        const QRectF target = imageRect(area, QSizeF(image.size()) / image.devicePixelRatio());
        p.drawImage(target, image);
    }
    if (doc.favorite)
        Symbols::draw(p, QStringLiteral("star.fill"), starRect(area), QFont::Normal, kStarYellow);

    QColor text = palette.color(QPalette::Text);
    if (selected) {
        p.setPen(QPen(palette.color(QPalette::Highlight), 3));
        p.setBrush(Qt::NoBrush);
        // The pen is 3 wide and centred on its path, so an inset of 1.5 puts its outer edge on the
        // area's edge. The thin line below does the same with 1 and 0.5.
        p.drawRoundedRect(area.adjusted(1.5, 1.5, -1.5, -1.5), kCorner - 1, kCorner - 1);
    } else {
        QColor line = text;
        line.setAlphaF(0.08);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    }

    // Names, tags and application names are drawn as plain text on one line.
    const QFont name = nameFont();
    const QFontMetricsF nm(name);
    const QRectF nameRect(cell.left(), area.bottom() + kSpacing, cell.width(), std::ceil(nm.height()));
    p.setFont(name);
    p.setPen(text);
    // simplified() turns line breaks and runs of blanks into single spaces before the name is cut
    // to the cell's width.
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               nm.elidedText(doc.displayName().simplified(), Qt::ElideRight, cell.width()));

    const QFont details = detailsFont();
    const QFontMetricsF dm(details);
    const QRectF detailsRect(cell.left(), nameRect.bottom() + kSpacing, cell.width(), std::ceil(dm.height()));
    QColor secondary = text;
    secondary.setAlphaF(0.55);
    p.setFont(details);
    p.setPen(secondary);
    p.drawText(detailsRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dm.elidedText(detailsText(doc).simplified(), Qt::ElideRight, cell.width()));
    p.restore();
}

}  // namespace pictova
