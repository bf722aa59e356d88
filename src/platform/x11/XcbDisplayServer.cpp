/*
 * Answers questions about an X11 desktop (its monitors, windows, pointer and active application)
 * and copies pixels from it. The methods share the connection and the shared-memory segment held
 * in Impl, and those that return something give a null, empty or false result when there is no
 * connection. Window and monitor queries turn raw property and RandR replies into plain structs
 * through the small helpers at the top. Both grab methods work out a rectangle in root-window
 * pixels, hand the reading to XcbPictures and then draw the pointer relative to that rectangle's
 * corner. Window grabs also depend on a running compositor, which is asked for on each call.
 */
#include "platform/x11/XcbDisplayServer.h"

#include "platform/x11/XcbPictures.h"
#include "platform/x11/XcbSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/composite.h>
#include <xcb/randr.h>

#include <algorithm>

namespace pictova {

// The member order matters: shm keeps a reference to session, so it must be built after it and
// destroyed before it. The segment can then still tell the server to detach while the connection
// is open.
struct XcbDisplayServer::Impl {
    explicit Impl(const QByteArray& name) : session(name), shm(session) {}
    XcbSession session;
    ShmSegment shm;
};

namespace {

// Reads one property reply as 32-bit items, or nothing.
std::vector<quint32> items32(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    // Items may only be read as 32-bit words when the property was stored in that format; a
    // missing property has format 0 and ends here too.
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    // The length is in bytes, so 16 bytes make 4 items. The values are copied out because the
    // reply is freed on return.
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

// Reads one property reply as bytes (format 8), or nothing.
QByteArray bytes8(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t* type = nullptr) {
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->format != 8) return {};
    // The type is written only for a usable reply, so the caller's starting value survives a
    // failure.
    if (type) *type = r->type;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

// WM_CLASS holds "instance\0class\0": the class names the application.
QString applicationOf(const QByteArray& wmClass) {
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty tail, so the class is item 1.
    // When it is absent or empty, the instance name in item 0 serves instead.
    const QList<QByteArray> parts = wmClass.split('\0');
    if (parts.size() > 1 && !parts[1].isEmpty()) return QString::fromLocal8Bit(parts[1]);
    if (!parts.isEmpty()) return QString::fromLocal8Bit(parts[0]);
    return {};
}

// Left, right, top, bottom; zeros when the property is missing.
struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
    static Extents from(const std::vector<quint32>& v) {
        // A property with fewer than four values is malformed and counts as no extents at all.
        if (v.size() < 4) return {};
        // Clients can put any number here. The cap keeps the conversion to int and the later
        // rectangle sums from overflowing: 5000 becomes 4096.
        auto clamp = [](quint32 x) { return int(std::min<quint32>(x, 4096)); };
        return {clamp(v[0]), clamp(v[1]), clamp(v[2]), clamp(v[3])};
    }
};

// The window's outline on the root window: the client area grown by the
// window manager's frame; a client-drawn shadow (GTK) is left out unless
// `withShadow` is set.
QRect outline(const QPoint& clientPos, const QSize& clientSize, const Extents& frame, const Extents& shadow,
              bool withShadow) {
    QRect r(clientPos, clientSize);
    // An 800x600 client at (100, 100) with a frame of 4 left, 4 right, 30 top and 4 bottom becomes
    // 808x634 at (96, 70).
    r.adjust(-frame.left, -frame.top, frame.right, frame.bottom);
    // A client-drawn shadow lies inside the client's own window, so it is cut off inwards, whereas
    // the frame was added outwards.
    if (!withShadow) r.adjust(shadow.left, shadow.top, -shadow.right, -shadow.bottom);
    return r;
}

}  // namespace

// A failed connection is not reported here; it shows later, when usable() returns false.
XcbDisplayServer::XcbDisplayServer(const QByteArray& displayName)
    : d(std::make_unique<Impl>(displayName)) {}

// Defined here because the unique_ptr can only delete Impl where that type is complete, and the
// header merely declares it.
XcbDisplayServer::~XcbDisplayServer() = default;

bool XcbDisplayServer::usable() const {
    if (!d->session.connected()) return false;
    // On a Wayland session the X server only sees X clients.
    return qgetenv("XDG_SESSION_TYPE").toLower() != "wayland";
}

// The composite flag only tells that the extension can be used. grabWindow() needs a running
// compositor as well, which compositorRunning() checks.
DisplayServer::Capabilities XcbDisplayServer::capabilities() const {
    Capabilities caps;
    const XcbSession& s = d->session;
    if (!s.connected()) return caps;
    if (s.hasRandr()) caps |= Capability::randr;
    if (s.hasShm()) caps |= Capability::shm;
    if (s.hasXfixes()) caps |= Capability::xfixes;
    if (s.hasComposite()) caps |= Capability::composite;
    if (s.atoms().clientListStacking != XCB_ATOM_NONE) caps |= Capability::ewmh;
    return caps;
}

// A compositor announces itself by owning a selection named after the screen, so an owner means
// that one is running. The answer is not cached, since a compositor can start or stop at any time.
bool XcbDisplayServer::compositorRunning() {
    XcbSession& s = d->session;
    if (!s.connected() || s.atoms().compositor == XCB_ATOM_NONE) return false;
    XcbReply<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(
        s.conn(), xcb_get_selection_owner(s.conn(), s.atoms().compositor), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

// Tries three sources in turn, each only while the list is still empty: RandR monitors, then RandR
// CRTCs, then the whole root window. With a connection the result therefore has at least one
// entry. Qt's screens then add the scale and a friendlier name.
QList<Monitor> XcbDisplayServer::monitors() {
    XcbSession& s = d->session;
    QList<Monitor> out;
    if (!s.connected()) return out;
    xcb_connection_t* c = s.conn();

    if (s.hasRandrMonitors()) {
        // The last argument asks for active monitors only.
        XcbReply<xcb_randr_get_monitors_reply_t> r(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, s.root(), 1), nullptr));
        if (r) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                Monitor mon;
                mon.native = QRect(m->x, m->y, m->width, m->height);
                mon.primary = m->primary;
                const int outputs = xcb_randr_monitor_info_outputs_length(m);
                // A monitor made without an output is still a part of the root
                // window we can read; its name atom numbers it.
                mon.id = outputs > 0 ? xcb_randr_monitor_info_outputs(m)[0] : m->name;
                mon.name = s.atomName(m->name);
                out.append(mon);
            }
        }
    }
    if (out.isEmpty() && s.hasRandr()) {
        XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, s.root()), nullptr));
        // The primary output is a property of the whole screen, so it is fetched once. If this
        // fails, no CRTC is marked primary but the list is still built.
        XcbReply<xcb_randr_get_output_primary_reply_t> primary(
            xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, s.root()), nullptr));
        if (res) {
            const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(res.get());
            const int n = xcb_randr_get_screen_resources_current_crtcs_length(res.get());
            for (int i = 0; i < n; ++i) {
                XcbReply<xcb_randr_get_crtc_info_reply_t> info(xcb_randr_get_crtc_info_reply(
                    c, xcb_randr_get_crtc_info(c, crtcs[i], res->config_timestamp), nullptr));
                // A CRTC without a mode or outputs shows nothing, so it is no monitor.
                if (!info || info->mode == XCB_NONE || info->num_outputs == 0) continue;
                const xcb_randr_output_t* outs = xcb_randr_get_crtc_info_outputs(info.get());
                Monitor mon;
                mon.native = QRect(info->x, info->y, info->width, info->height);
                // Mirrored outputs share one CRTC and make one entry. The first output gives the
                // id and name, but the primary output may be any of them, so all are searched.
                mon.id = outs[0];
                mon.primary = primary && std::find(outs, outs + info->num_outputs, primary->output) !=
                                             outs + info->num_outputs;
                XcbReply<xcb_randr_get_output_info_reply_t> oi(xcb_randr_get_output_info_reply(
                    c, xcb_randr_get_output_info(c, outs[0], res->config_timestamp), nullptr));
                if (oi)
                    mon.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(oi.get())),
                                                 xcb_randr_get_output_info_name_length(oi.get()));
                out.append(mon);
            }
        }
    }
    if (out.isEmpty()) {
        // No RandR: the whole root window is one display.
        Monitor mon;
        mon.native = s.rootRect();
        mon.id = s.root();
        mon.name = QStringLiteral("Screen");
        mon.primary = true;
        out.append(mon);
    }

    // Qt knows each display's scale and the monitor's own name (EDID).
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QList<QScreen*> qscreens = QGuiApplication::screens();
        for (Monitor& mon : out) {
            QScreen* match = nullptr;
            // The name is compared before it is replaced below, while it is still the one from the
            // server. Position is only a second attempt, for screens whose names differ.
            for (QScreen* q : qscreens)
                if (q->name() == mon.name) match = q;
            if (!match)
                for (QScreen* q : qscreens)
                    if (q->geometry().topLeft() == mon.native.topLeft()) match = q;
            if (!match) continue;
            mon.scale = match->devicePixelRatio();
            // An empty model keeps the server's name.
            if (!match->model().trimmed().isEmpty()) mon.name = match->model().trimmed();
        }
    }
    return out;
}

// Lists the window manager's clients, front-most first. It sends the requests for all windows in
// one pass and collects the replies in a second one, so the waiting time hardly grows with the
// number of windows.
QList<ClientWindow> XcbDisplayServer::clientWindows() {
    XcbSession& s = d->session;
    QList<ClientWindow> out;
    if (!s.connected()) return out;
    xcb_connection_t* c = s.conn();
    const XcbSession::Atoms& a = s.atoms();

    std::vector<quint32> stack = s.cardinals(s.root(), a.clientListStacking, XCB_ATOM_WINDOW, 1 << 16);
    // This list is not in stacking order but in the order windows were mapped; after the reversal
    // the newest window comes first.
    if (stack.empty()) stack = s.cardinals(s.root(), a.clientList, XCB_ATOM_WINDOW, 1 << 16);
    std::reverse(stack.begin(), stack.end());  // front-most first
    const std::vector<quint32> current = s.cardinals(s.root(), a.currentDesktop, XCB_ATOM_CARDINAL);

    // Every request first, then every reply: one round trip for the lot.
    struct Pending {
        // The cookies of one window. Entry i of the list belongs to entry i of the stack, which is
        // how the second pass finds the id again.
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t pid, netName, name, wmClass, type, state, desktop, frame, shadow, opacity;
    };
    std::vector<Pending> pending;
    pending.reserve(stack.size());
    auto prop = [&](xcb_window_t w, xcb_atom_t p, xcb_atom_t type, uint32_t len) {
        // The length counts 32-bit units, so 1024 allows up to 4096 bytes of text.
        return xcb_get_property(c, 0, w, p, type, 0, len);
    };
    for (xcb_window_t w : stack) {
        // The values fill the members by position. The property cookies all have the same type, so
        // a changed order would compile and silently mix up the properties.
        pending.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                           xcb_translate_coordinates(c, w, s.root(), 0, 0),
                           prop(w, a.wmPid, XCB_ATOM_CARDINAL, 1), prop(w, a.netWmName, a.utf8String, 1024),
                           prop(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024),
                           prop(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024), prop(w, a.windowType, XCB_ATOM_ATOM, 32),
                           prop(w, a.wmState, XCB_ATOM_ATOM, 64), prop(w, a.wmDesktop, XCB_ATOM_CARDINAL, 1),
                           prop(w, a.frameExtents, XCB_ATOM_CARDINAL, 4),
                           prop(w, a.gtkFrameExtents, XCB_ATOM_CARDINAL, 4),
                           prop(w, a.opacity, XCB_ATOM_CARDINAL, 1)});
    }

    for (size_t i = 0; i < stack.size(); ++i) {
        const Pending& p = pending[i];
        // All replies are collected before the window may be skipped, because xcb keeps a reply
        // that nobody fetches queued on the connection.
        XcbReply<xcb_get_window_attributes_reply_t> attrs(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, p.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> pos(xcb_translate_coordinates_reply(c, p.position, nullptr));
        const std::vector<quint32> pid = items32(c, p.pid);
        const QByteArray netName = bytes8(c, p.netName);
        // WM_NAME was requested with any type, so the actual type is kept to choose the decoding
        // below.
        xcb_atom_t nameType = XCB_ATOM_NONE;
        const QByteArray name = bytes8(c, p.name, &nameType);
        const QByteArray wmClass = bytes8(c, p.wmClass);
        const std::vector<quint32> types = items32(c, p.type);
        const std::vector<quint32> states = items32(c, p.state);
        const std::vector<quint32> desktop = items32(c, p.desktop);
        const Extents frame = Extents::from(items32(c, p.frame));
        const Extents shadow = Extents::from(items32(c, p.shadow));
        const std::vector<quint32> opacity = items32(c, p.opacity);
        if (!attrs || !geo || !pos) continue;  // the window went away meanwhile

        ClientWindow w;
        w.id = stack[i];
        w.nativeFrame = outline(QPoint(pos->dst_x, pos->dst_y), QSize(geo->width, geo->height), frame, shadow, false);
        // A value beyond the signed range cannot be a process id and leaves the default in place.
        if (!pid.empty() && pid[0] <= 0x7fffffffu) w.pid = qint32(pid[0]);
        w.app = applicationOf(wmClass);
        // The UTF-8 title wins. The older WM_NAME is decoded as UTF-8 only if its type says so,
        // otherwise as Latin-1.
        w.title = !netName.isEmpty() ? textFromProperty(netName.constData(), int(netName.size()), true)
                                     : textFromProperty(name.constData(), int(name.size()), nameType == a.utf8String);
        auto has = [&](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
        // Only the first type listed is looked at, and a window without a type counts as normal.
        // Windows kept above or below the others are excluded whatever their type.
        w.normalLayer = (types.empty() || types[0] == a.typeNormal || types[0] == a.typeDialog) &&
                        !has(a.stateAbove) && !has(a.stateBelow);
        // 0xffffffff marks a window shown on all desktops. With desktop 1 current, a window on
        // desktop 0 is elsewhere; if either value is missing, the window is taken to be on the
        // current one.
        const bool otherDesktop = !desktop.empty() && !current.empty() && desktop[0] != 0xffffffffu &&
                                  desktop[0] != current[0];
        // Being mapped is not enough, as a window manager may keep minimised windows or those of
        // other desktops mapped.
        w.onScreen = attrs->map_state == XCB_MAP_STATE_VIEWABLE && !has(a.stateHidden) && !otherDesktop;
        // The full 32-bit range stands for 0 to 1, so 0x7fffffff is about 0.5. Without the
        // property the default stays.
        if (!opacity.empty()) w.opacity = double(opacity[0]) / double(0xffffffffu);
        out.append(w);
    }
    return out;
}

std::optional<QPoint> XcbDisplayServer::pointer() {
    XcbSession& s = d->session;
    if (!s.connected()) return std::nullopt;
    XcbReply<xcb_query_pointer_reply_t> r(
        xcb_query_pointer_reply(s.conn(), xcb_query_pointer(s.conn(), s.root()), nullptr));
    if (!r) return std::nullopt;
    // Root-window pixels, the same space as Monitor::native and the grab rectangles.
    return QPoint(r->root_x, r->root_y);
}

QString XcbDisplayServer::activeApplication() {
    XcbSession& s = d->session;
    if (!s.connected()) return {};
    const std::vector<quint32> active = s.cardinals(s.root(), s.atoms().activeWindow, XCB_ATOM_WINDOW);
    // Window 0 means that no window is active, for instance when the bare desktop has the focus.
    if (active.empty() || active[0] == XCB_WINDOW_NONE) return {};
    return applicationOf(
        bytes8(s.conn(), xcb_get_property(s.conn(), 0, active[0], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024)));
}

// Waits until the server has handled what was sent so far on both connections. The server keeps
// order within one connection only, so a grab on ours could otherwise overtake a request sent on
// Qt's.
void XcbDisplayServer::sync() {
    // Qt's own connection carries our windows' requests (hiding them, say).
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t* qt = x11->connection(); qt && qt != d->session.conn()) {
                // The reply's content is of no interest; having it proves that the requests before
                // it were processed.
                XcbReply<xcb_get_input_focus_reply_t> r(
                    xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
            }
        }
    }
    d->session.roundTrip();
}

QImage XcbDisplayServer::grabArea(const QRect& native, bool withCursor) {
    XcbSession& s = d->session;
    // An area reaching outside the root window is refused, not cropped: on a 1920x1080 root, x =
    // 1900 with a width of 100 gives a null image.
    if (!s.connected() || native.isEmpty() || !s.rootRect().contains(native)) return {};
    QImage image = XcbPictures::read(s, s.root(), native, s.screen()->root_depth, s.rootVisual(), &d->shm);
    if (!image.isNull() && withCursor) XcbPictures::drawPointer(s, image, native.topLeft());
    return image;
}

// Reads one window from the picture the compositor's redirection keeps of it, so windows lying on
// top do not show. It climbs to the top-level window, names that window's pixmap and cuts the
// wanted outline out of it.
QImage XcbDisplayServer::grabWindow(quint32 id, bool withCursor, bool withShadow) {
    XcbSession& s = d->session;
    if (!s.connected() || !s.hasComposite() || !compositorRunning()) return {};
    xcb_connection_t* c = s.conn();
    const XcbSession::Atoms& a = s.atoms();

    // The window manager's frame around the client is what the compositor
    // keeps a picture of.
    xcb_window_t top = id;
    // Climbs until the parent is the root; a parent of none means that id is the root itself. The
    // limit ends the walk if the tree keeps changing underneath, and a window that vanished gives
    // a null image.
    for (int depth = 0;; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree || depth > 64) return {};
        if (tree->parent == s.root() || tree->parent == XCB_WINDOW_NONE) break;
        top = tree->parent;
    }
    XcbReply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr));
    XcbReply<xcb_get_geometry_reply_t> topGeo(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> topPos(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, top, s.root(), 0, 0), nullptr));
    XcbReply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> pos(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, s.root(), 0, 0), nullptr));
    // An unmapped window has no pixmap that could be named.
    if (!attrs || !topGeo || !topPos || !geo || !pos || attrs->map_state != XCB_MAP_STATE_VIEWABLE) return {};

    const int border = topGeo->border_width;
    // The pixmap includes the border, while the translated position is that of the corner inside
    // it. A 400x300 window at (100, 50) with a border of 2 gives 404x304 at (98, 48).
    const QRect pixmapRect(topPos->dst_x - border, topPos->dst_y - border, topGeo->width + 2 * border,
                           topGeo->height + 2 * border);
    // A client that is itself top-level has no frame window around it, so its extents would reach
    // beyond the pixmap.
    const Extents frame = top == id ? Extents{} : Extents::from(s.cardinals(id, a.frameExtents, XCB_ATOM_CARDINAL, 4));
    const Extents shadow = Extents::from(s.cardinals(id, a.gtkFrameExtents, XCB_ATOM_CARDINAL, 4));
    // The intersection keeps the request inside the pixmap, because the server rejects an image
    // request that goes past a pixmap's edges.
    const QRect wanted =
        outline(QPoint(pos->dst_x, pos->dst_y), QSize(geo->width, geo->height), frame, shadow, withShadow) &
        pixmapRect;
    if (wanted.isEmpty()) return {};

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (xcb_generic_error_t* error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, top, pixmap))) {
        std::free(error);  // not redirected (a full-screen window the compositor lets through)
        return {};
    }
    // The area moves from root to pixmap coordinates: (110, 60) in a pixmap placed at (98, 48)
    // becomes (12, 12). Depth and visual are those of the top-level window, which owns the pixmap,
    // and may differ from the client's.
    QImage image = XcbPictures::read(s, pixmap, wanted.translated(-pixmapRect.topLeft()), topGeo->depth,
                                     attrs->visual, &d->shm);
    // The pixels are already copied, so the name can go. The flush sends the request now instead
    // of leaving it in xcb's buffer.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    if (!image.isNull() && withCursor) XcbPictures::drawPointer(s, image, wanted.topLeft());
    return image;
}

// Created on the first call, with the display from $DISPLAY, and kept until the program ends.
// Callers borrow the reference and must not delete it.
DisplayServer& DisplayServer::shared() {
    static XcbDisplayServer server;
    return server;
}

}  // namespace pictova
