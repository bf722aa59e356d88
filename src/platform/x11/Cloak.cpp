#include "platform/x11/Cloak.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace pictova::Cloak {

namespace {

constexpr char kFrame[] = "pictovaCloakedFrame";

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window's ancestor just below the root: the frame, when a window
// manager reparented it.
xcb_window_t topOf(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree) return XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

}  // namespace

bool hide(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->isVisible() || window->property(kFrame).isValid()) return false;
    const xcb_window_t top = topOf(c, xcb_window_t(window->winId()));
    if (top == XCB_WINDOW_NONE) return false;
    // Manual redirection: the window keeps its contents off screen and
    // nothing draws them, so the windows under it are shown instead. Only one
    // client may do this; with a compositing manager running it fails.
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_composite_redirect_window_checked(c, top, XCB_COMPOSITE_REDIRECT_MANUAL))) {
        std::free(error);
        return false;
    }
    window->setProperty(kFrame, quint32(top));
    return true;
}

void show(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->property(kFrame).isValid()) return;
    const xcb_window_t top = xcb_window_t(window->property(kFrame).toUInt());
    window->setProperty(kFrame, QVariant());
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_composite_unredirect_window_checked(c, top, XCB_COMPOSITE_REDIRECT_MANUAL)))
        std::free(error);
}

}  // namespace pictova::Cloak
