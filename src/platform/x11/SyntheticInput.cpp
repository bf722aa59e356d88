/*
 * Sends wheel clicks and pointer moves over Qt's X connection and flushes them at once, without
 * waiting for a reply to show that they took effect.
 */
#include "platform/x11/SyntheticInput.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>

namespace pictova::SyntheticInput {

namespace {

// The connection belongs to Qt, so callers must not close it.
xcb_connection_t* connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : XCB_NONE;
}

bool hasXTest(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
    return ext && ext->present;
}

}  // namespace

bool available() {
    xcb_connection_t* c = connection();
    return c && hasXTest(c);
}

int scroll(int points, Qt::Orientation orientation) {
    xcb_connection_t* c = connection();
    if (!c || !hasXTest(c) || points == 0)
        return 0;
    // Rounded to the nearest click, halves upwards: 150 points give 2.5, so 3 clicks and a
    // returned distance of 180. 20 points round to 0 and are raised to 1 click, which returns 60.
    const int clicks = std::max(1, int(std::lround(std::abs(points) / double(kPointsPerClick))));
    const bool forward = points > 0;
    const quint8 button = orientation == Qt::Vertical ? (forward ? 5 : 4) : (forward ? 7 : 6);
    for (int i = 0; i < clicks; ++i) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_flush(c);
    const int distance = clicks * kPointsPerClick;
    return forward ? distance : -distance;
}

bool warpPointer(QPoint native) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_window_t root = rootWindow(c);
    if (root == XCB_NONE)
        return false;
    // With no source window the move is unconditional, and the target is measured from the root's
    // corner. The protocol carries coordinates as signed 16-bit numbers.
    xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, qint16(native.x()), qint16(native.y()));
    xcb_flush(c);
    return true;
}

}  // namespace pictova::SyntheticInput
