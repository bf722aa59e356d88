/*
 * Builds a list of menu rows once, in the constructor, and paints them by hand as a single widget.
 * Titles, symbols and shortcuts come from the same sources as the real menu, copied as plain
 * strings, so nothing here can be triggered. A row whose symbol is "-" is a divider, a convention
 * shared by defaultRows, rowHeight and paintEvent. sizeHint and paintEvent both add up rowHeight,
 * which keeps the painted rows inside the suggested height.
 */
#include "automation/MenuMock.h"

#include "app/AppCommands.h"
#include "app/StatusMenuItems.h"
#include "core/Settings.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QAction>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pictova {

namespace {

constexpr double kPadding = 12;   // at each side of a row
constexpr double kRowPadding = 4; // above and below a row
// Side of the square icon, and the least height of a row's content.
constexpr double kIcon = 18;
constexpr double kSpacing = 8;
constexpr double kEdge = 6;       // above and below the rows

QFont rowFont() { return Fonts::ui(13); }

}  // namespace

// An opaque paint event tells Qt not to clear the background first, so paintEvent has to fill the
// whole widget itself.
MenuMock::MenuMock(QWidget* parent) : QWidget(parent), rows_(defaultRows()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QList<MenuMock::Row> MenuMock::defaultRows() {
    // The tray menu's own items, with the default shortcuts and the delay of
    // the run's settings (the default, in a documentation run), with presets
    // and recent captures to show.
    const QString more = QStringLiteral("›");
    const QString separator = QStringLiteral("-");
    // Looks up the default combination of an action, not one the user may have set.
    const auto key = [](ShortcutAction action) {
        return StatusMenuItems::keyText(StatusMenuItems::keyEquivalent(ShortcutActions::defaultCombo(action)));
    };
    QList<Row> rows;
    for (const StatusMenuItems::Capture& item : StatusMenuItems::captures(Settings::shared().delaySeconds(), false))
        rows.append({item.symbol, item.title, key(item.shortcut)});
    rows.append({StatusMenuItems::presetsSymbol(), StatusMenuItems::presetsTitle(), more});
    rows.append({separator, QString(), QString()});
    // Lives only as long as this function; the rows keep copies of the texts, not the actions.
    const AppCommands commands;
    rows.append({StatusMenuItems::librarySymbol(), commands.openLibrary->text(), key(ShortcutAction::library)});
    rows.append({StatusMenuItems::recentSymbol(), StatusMenuItems::recentTitle(), more});
    rows.append({separator, QString(), QString()});
    for (const StatusMenuItems::Command& item : StatusMenuItems::commands(commands))
        rows.append({item.symbol, item.action->text(),
                     item.showsKey ? StatusMenuItems::keyText(item.action->shortcut()) : QString()});
    return rows;
}

int MenuMock::rowHeight(const Row& row) {
    // 5 + 1 + 5, matching the line that paintEvent draws 5 below the top of the row.
    if (row.symbol == QLatin1String("-")) return 11;  // a divider with 5 points above and below
    const QFontMetricsF metrics(rowFont());
    // Rounded up to whole units: a font height of 16 gives max(16, 18) + 8 = 26, and one of 19.2
    // gives 27.2, so 28.
    return int(std::ceil(std::max(metrics.height(), kIcon) + 2 * kRowPadding));
}

QSize MenuMock::sizeHint() const {
    // The edge counts twice here, while paintEvent starts one edge down, which leaves the other
    // below the last row.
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
            // The device ratio goes into the making of the icon, while the target rectangle stays
            // in logical units, so the icon covers 18 by 18 units on any screen.
            const double ratio = p.device()->devicePixelRatioF();
            const QImage icon = Symbols::image(row.symbol, kIcon, QFont::Normal, text, QColor(), ratio);
            if (!icon.isNull()) p.drawImage(QRectF(x, y + (h - kIcon) / 2, kIcon, kIcon), icon);
        }
        // Moves on even when there is no icon, so the titles of all rows line up.
        x += kIcon + kSpacing;
        // drawText takes the baseline, not the top. In a row of 26 with a font height of 16 and an
        // ascent of 12, it lies 5 + 12 = 17 below the row's top.
        const double baseline = y + (h - metrics.height()) / 2 + metrics.ascent();
        p.setPen(text);
        p.drawText(QPointF(x, baseline), row.title);
        p.setPen(dim);
        // Subtracting the text's own width aligns the shortcuts at the right padding.
        p.drawText(QPointF(width() - kPadding - metrics.horizontalAdvance(row.shortcut), baseline), row.shortcut);
        y += h;
    }
}

}  // namespace pictova
