/*
 * Renders a symbol for the painter's device and scale, then paints it centred in the rectangle,
 * sized by the shorter side.
 */
#include "capture/PanelSymbol.h"

#include "platform/Symbols.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace pictova {

void drawPanelSymbol(QPainter& p, const QString& name, const QRectF& square, QFont::Weight weight,
                     const QColor& color) {
    const double side = std::min(square.width(), square.height());
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Enlarging painters ask for more pixels, shrinking ones never for fewer: ratio 2 gives 3 at
    // m11 1.5, but stays 2 at 0.5.
    const double scale = ratio * std::max(p.transform().m11(), 1.0);
    const QImage symbol = Symbols::image(name, side, weight, color, QColor(), scale);
    if (symbol.isNull()) return;
    const QRectF at(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p.drawImage(at, symbol);
}

}  // namespace pictova
