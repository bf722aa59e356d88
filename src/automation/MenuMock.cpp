#include "automation/MenuMock.h"

#include "editing/KeyCombo.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pictova {

namespace {

constexpr double kPadding = 12;   // at each side of a row
constexpr double kRowPadding = 4; // above and below a row
constexpr double kIcon = 18;
constexpr double kSpacing = 8;
constexpr double kEdge = 6;       // above and below the rows

QString label(qint64 keyCode) {
    return KeyCombo{keyCode, KeyCombo::control | KeyCombo::shift}.label();
}

QFont rowFont() { return Fonts::ui(13); }

}  // namespace

MenuMock::MenuMock(QWidget* parent) : QWidget(parent), rows_(defaultRows()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QList<MenuMock::Row> MenuMock::defaultRows() {
    const QString more = QStringLiteral("›");
    return {
        {QStringLiteral("viewfinder"), QStringLiteral("Capture Area or Window"), label(0)},
        {QStringLiteral("display"), QStringLiteral("Capture Full Screen"), label(3)},
        {QStringLiteral("arrow.up.and.down.text.horizontal"), QStringLiteral("Scrolling Capture"), label(1)},
        {QStringLiteral("list.number"), QStringLiteral("Step Capture"), label(15)},
        {QStringLiteral("timer"), QStringLiteral("Capture in 5 Seconds"), label(2)},
        {QStringLiteral("text.viewfinder"), QStringLiteral("Grab Text"), label(17)},
        {QStringLiteral("star.square.on.square"), QStringLiteral("Presets"), more},
        {QStringLiteral("-"), QString(), QString()},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("Open Library"), label(37)},
        {QStringLiteral("clock"), QStringLiteral("Recent Captures"), more},
        {QStringLiteral("-"), QString(), QString()},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Check for Updates…"), QString()},
        {QStringLiteral("gearshape"), QStringLiteral("Settings…"), QString()},
        {QStringLiteral("book"), QStringLiteral("Pictova Guides"), QString()},
        {QString(), QStringLiteral("Quit Pictova"), QStringLiteral("Ctrl+Q")},
    };
}

int MenuMock::rowHeight(const Row& row) {
    if (row.symbol == QLatin1String("-")) return 11;  // a divider with 5 points above and below
    const QFontMetricsF metrics(rowFont());
    return int(std::ceil(std::max(metrics.height(), kIcon) + 2 * kRowPadding));
}

QSize MenuMock::sizeHint() const {
    int height = int(2 * kEdge);
    for (const Row& row : rows_) height += rowHeight(row);
    return QSize(kWidth, height);
}

void MenuMock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), QColor(247, 247, 247));
    const QFont font = rowFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    const QColor primary(30, 30, 32), secondary(128, 128, 133), accent(0, 122, 255);
    double y = kEdge;
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_.at(i);
        const double h = rowHeight(row);
        if (row.symbol == QLatin1String("-")) {
            p.fillRect(QRectF(10, y + 5, width() - 20, 1), QColor(0, 0, 0, 30));
            y += h;
            continue;
        }
        const bool highlighted = i == 0;
        if (highlighted) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(5, y, width() - 10, h), 5, 5);
            p.fillPath(shape, accent);
        }
        const QColor text = highlighted ? QColor(Qt::white) : primary;
        const QColor dim = highlighted ? QColor(Qt::white) : secondary;
        double x = kPadding;
        if (!row.symbol.isEmpty()) {
            const double ratio = p.device()->devicePixelRatioF();
            const QImage icon = Symbols::image(row.symbol, kIcon, QFont::Normal, text, QColor(), ratio);
            if (!icon.isNull()) p.drawImage(QRectF(x, y + (h - kIcon) / 2, kIcon, kIcon), icon);
        }
        x += kIcon + kSpacing;
        const double baseline = y + (h - metrics.height()) / 2 + metrics.ascent();
        p.setPen(text);
        p.drawText(QPointF(x, baseline), row.title);
        p.setPen(dim);
        p.drawText(QPointF(width() - kPadding - metrics.horizontalAdvance(row.shortcut), baseline), row.shortcut);
        y += h;
    }
}

}  // namespace pictova
