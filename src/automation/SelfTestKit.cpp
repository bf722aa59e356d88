#include "automation/SelfTestKit.h"

#include "platform/Files.h"
#include "platform/Fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pictova::SelfTest {

void log(const QString& line) {
    // As an argument, never as the format: a '%' in a finding stays as it is.
    qInfo("%s", qUtf8Printable(line));
}

QImage canvas(int width, int height) {
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGBA8888_Premultiplied);
    if (!picture.isNull()) picture.fill(Qt::transparent);
    return picture;
}

QFont font(double pixelSize, QFont::Weight weight) { return Fonts::ui(pixelSize, weight); }

void text(QPainter& p, QPointF topLeft, const QString& line, const QFont& font, const QColor& color) {
    const QFontMetricsF metrics(font);
    const QSizeF size = metrics.size(Qt::TextSingleLine, line);
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(topLeft, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    p.restore();
}

QImage sample(int width, int height, double hue, const QString& label) {
    QImage picture = canvas(width, height);
    if (picture.isNull()) return picture;
    const int w = picture.width();
    const int h = picture.height();
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(0, 0, w, h), QColor::fromHsvF(float(hue), 0.25f, 0.97f));
    p.fillRect(QRectF(0, 0, w, 70), QColor::fromHsvF(float(hue), 0.6f, 0.7f));
    static constexpr int rows[] = {120, 190, 260, 330, 400, 470};
    static constexpr float greys[] = {0.55f, 0.61f, 0.67f, 0.73f, 0.79f, 0.85f};
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRectF(60, rows[i], w / 2, 36), QColor::fromRgbF(greys[i], greys[i], greys[i]));

    const QFont bold = font(64, QFont::Bold);
    const QSizeF size = QFontMetricsF(bold).size(Qt::TextSingleLine, label);
    const QRectF quarter(w / 2, h / 2, w / 2, h / 2);
    const QPointF at(quarter.center().x() - size.width() / 2, quarter.center().y() - size.height() / 2);
    text(p, at, label, bold, QColor(85, 85, 85));
    return picture;
}

int alpha(const QImage& picture, int x, int y) {
    if (!picture.valid(x, y)) return 0;
    return qAlpha(picture.pixel(x, y));
}

void box(QPainter& p, const QRectF& rect, quint32 rgb, double radius) {
    const QColor color(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    p.restore();
}

std::optional<QByteArray> png(const std::optional<QImage>& picture) {
    return picture ? Files::encodePng(*picture) : std::nullopt;
}

void write(const std::optional<QImage>& picture, const QString& file) {
    const std::optional<QByteArray> data = png(picture);
    // Only a picture that was not made is reported: a folder that can't be
    // written fails every write alike, and the log says what the checks saw.
    if (!data) {
        log(QStringLiteral("SELFTEST failed: ") + QFileInfo(file).fileName());
        return;
    }
    Files::writeAtomically(file, *data);
}

void endOfEvent(QObject* object) { QCoreApplication::sendPostedEvents(object, QEvent::MetaCall); }

QString word(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace pictova::SelfTest
