#pragma once
// The answer of the selection overlay: an area of one display, a window or
// a whole display. A cancelled overlay answers with no Selection at all.

#include "platform/Screens.h"

#include <QRectF>

namespace pictova {

struct Selection {
    enum class Kind { region, window, screen };

    Kind kind = Kind::screen;
    Screen display;         // region and screen: the display chosen on
    QRectF rect;            // region: screen-local points, inside the display's bounds
    WindowInfo windowInfo;  // window: the window chosen

    static Selection region(const Screen& display, const QRectF& rect) {
        return {Kind::region, display, rect, {}};
    }
    static Selection window(const WindowInfo& info) { return {Kind::window, {}, {}, info}; }
    static Selection screen(const Screen& display) { return {Kind::screen, display, {}, {}}; }

    bool operator==(const Selection&) const = default;
};

}  // namespace pictova
