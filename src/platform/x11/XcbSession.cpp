/*
 * Opens an xcb connection, gathers what is needed from it up front and offers small blocking
 * queries on top. The constructor finds the screen, interns the atoms and then negotiates the
 * extensions; if connecting or finding the screen fails, it stops early and leaves the connection
 * null. The queries check for that and return nothing, as they do for a failed reply. The atoms
 * fetched at the start are also what the text query uses to tell UTF-8 from Latin-1.
 */
#include "platform/x11/XcbSession.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

namespace pictova {

namespace {

// Screens can only be reached by walking the list, so the loop counts up to the wanted number and
// gives null when the list ends first.
xcb_screen_t* screenOfNumber(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == number) return it.data;
    return nullptr;
}

bool present(xcb_connection_t* c, xcb_extension_t* ext) {
    // The data belongs to xcb's cache and must not be freed, unlike ordinary replies.
    const xcb_query_extension_reply_t* r = xcb_get_extension_data(c, ext);
    return r && r->present;
}

}  // namespace

// Without a NUL the search stops at the end of the bytes, so the whole text is used; "one\0two\0"
// gives "one".
QString textFromProperty(const char* bytes, int length, bool utf8) {
    if (!bytes || length <= 0) return {};
    // Lists of strings are NUL separated; a window name is the first one.
    const int end = int(std::find(bytes, bytes + length, '\0') - bytes);
    return utf8 ? QString::fromUtf8(bytes, end) : QString::fromLatin1(bytes, end);
}

XcbSession::XcbSession(const QByteArray& displayName) {
    int number = 0;
    // A null name makes xcb use $DISPLAY. The call also fills in the screen number, so ":0.1"
    // gives 1.
    xcb_connection_t* c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &number);
    if (!c) return;
    // xcb_connect hands back an object even when it fails, and that object still has to be
    // released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    conn_ = c;
    screen_ = screenOfNumber(c, number);
    if (!screen_) {
        xcb_disconnect(c);
        conn_ = nullptr;
        return;
    }

    // Each screen has its own compositor selection, such as _NET_WM_CM_S0 for screen 0.
    const QByteArray compositorName = "_NET_WM_CM_S" + QByteArray::number(number);
    // The order must be that of the members of Atoms, because the results are stored by position.
    // The assertion below compares only the counts, so two swapped names would go unnoticed.
    const char* names[] = {
        "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW",
        "_NET_CURRENT_DESKTOP", "_NET_WM_DESKTOP", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW",
        "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_WM_WINDOW_OPACITY",
        compositorName.constData()};
    constexpr size_t count = sizeof(names) / sizeof(names[0]);
    static_assert(count == sizeof(Atoms) / sizeof(xcb_atom_t));
    xcb_intern_atom_cookie_t cookies[count];
    // All requests go out before the first reply is awaited, which costs about one round trip
    // instead of one for each name.
    for (size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t* slots = reinterpret_cast<xcb_atom_t*>(&atoms_);
    for (size_t i = 0; i < count; ++i) {
        XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        // An atom that could not be fetched becomes NONE, which cardinals() and text() treat as a
        // missing property.
        slots[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Extensions must be asked for their version before their first use.
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_xfixes_id);
    xcb_prefetch_extension_data(c, &xcb_composite_id);
    if (present(c, &xcb_randr_id)) {
        // Names the highest version this code wants; the server answers with the one it will use,
        // and 1.5 is where monitor lists were introduced.
        XcbReply<xcb_randr_query_version_reply_t> r(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        if (r) {
            randrMajor_ = int(r->major_version);
            randrMinor_ = int(r->minor_version);
        }
    }
    if (present(c, &xcb_shm_id)) {
        XcbReply<xcb_shm_query_version_reply_t> r(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        shm_ = bool(r);
    }
    if (present(c, &xcb_xfixes_id)) {
        XcbReply<xcb_xfixes_query_version_reply_t> r(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        xfixes_ = r && r->major_version >= 1;
    }
    if (present(c, &xcb_composite_id)) {
        XcbReply<xcb_composite_query_version_reply_t> r(
            xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        // Naming a window's pixmap, which window grabs rely on, came with Composite 0.2. Version
        // 0.1 is therefore refused, while 0.2 and 1.0 pass.
        composite_ = r && (r->major_version > 0 || r->minor_version >= 2);
    }
}

XcbSession::~XcbSession() {
    if (conn_) xcb_disconnect(conn_);
}

QRect XcbSession::rootRect() const {
    if (!screen_) return {};
    return QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels);
}

// Joins two tables of the server: the pixmap formats tell how a depth is stored in memory, the
// visuals tell which bits hold which colour. Both must be found, or there is no layout.
std::optional<XcbSession::PixelLayout> XcbSession::layout(int depth, xcb_visualid_t visual) const {
    if (!conn_ || !screen_) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    PixelLayout out;
    out.depth = depth;
    out.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    bool haveFormat = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth) {
            // Storage size and depth are different things: pixels of depth 24 commonly take 32
            // bits each.
            out.bitsPerPixel = f.data->bits_per_pixel;
            out.scanlinePad = f.data->scanline_pad;
            haveFormat = true;
            break;
        }
    }
    if (!haveFormat) return std::nullopt;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == visual) {
                out.redMask = v.data->red_mask;
                out.greenMask = v.data->green_mask;
                out.blueMask = v.data->blue_mask;
                return out;
            }
        }
    }
    return std::nullopt;
}

// Reads at most maxItems values and cuts off a longer property. An empty result can mean a missing
// property, an empty one, a wrong type or a failed request.
std::vector<quint32> XcbSession::cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                           uint32_t maxItems) {
    std::vector<quint32> out;
    if (!conn_ || property == XCB_ATOM_NONE) return out;
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, w, property, type, 0, maxItems), nullptr));
    // If the stored type differs from the requested one, the server returns the actual type
    // without any value.
    if (!r || r->type != type || r->format != 32) return out;
    const int n = xcb_get_property_value_length(r.get()) / 4;
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    out.assign(v, v + n);
    return out;
}

QString XcbSession::text(xcb_window_t w, xcb_atom_t property) {
    if (!conn_ || property == XCB_ATOM_NONE) return {};
    // The limit is in 32-bit units, so up to 16384 bytes are read. Any type is accepted, and the
    // one returned chooses the decoding.
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    if (!r || r->format != 8) return {};
    return textFromProperty(static_cast<const char*>(xcb_get_property_value(r.get())),
                            xcb_get_property_value_length(r.get()), r->type == atoms_.utf8String);
}

QString XcbSession::atomName(xcb_atom_t atom) {
    if (!conn_ || atom == XCB_ATOM_NONE) return {};
    XcbReply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(conn_, xcb_get_atom_name(conn_, atom), nullptr));
    if (!r) return {};
    // The name in the reply has no terminating NUL, so its length must be passed along.
    return QString::fromUtf8(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
}

// Asks for the input focus only because that needs an answer and changes nothing. Once it arrives,
// the server has handled all earlier requests on this connection.
void XcbSession::roundTrip() {
    if (!conn_) return;
    XcbReply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
}

}  // namespace pictova
