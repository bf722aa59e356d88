/*
 * Finds the control of another application under a point and describes it with AX role and
 * attribute names. elementAt() turns the point into root pixels, asks the X server for the top
 * window there and its process, matches that to a top-level accessible and walks down to the
 * innermost element. The AT-SPI connection is made once, on first use, and its outcome is kept. An
 * AtspiElement holds one reference and no copies of what it read, so string() and parent() ask the
 * library again each time. Failed reads of an element come out as empty optionals or null
 * pointers, with their GError already cleared.
 */
#include "platform/x11/Accessibility.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

// GLib's headers use the word "signals"; Qt's keywords are off in this project.
#include <atspi/atspi.h>

namespace pictova {

namespace Accessibility {

// A pure mapping that needs no running service. Each flag matters to a few roles only: inMenuBar
// to menus and plain menu items, editable to combo boxes, texts and terminals, multiLine to
// entry-like fields and editable texts.
RoleNames roleNames(int atspiRole, bool editable, bool multiLine, bool inMenuBar) {
    auto names = [](const char* role, const char* subrole = "") {
        return RoleNames{QString::fromLatin1(role), QString::fromLatin1(subrole)};
    };
    // The range is checked before the cast, as the service may know roles newer than the headers
    // used here. Both -1 and ATSPI_ROLE_LAST_DEFINED itself give AXUnknown.
    if (atspiRole < 0 || atspiRole >= int(ATSPI_ROLE_LAST_DEFINED)) return names("AXUnknown");
    switch (AtspiRole(atspiRole)) {
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_ITEM:
        return names(inMenuBar ? "AXMenuBarItem" : "AXMenuItem");
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
        return names("AXMenuItem");
    case ATSPI_ROLE_MENU_BAR: return names("AXMenuBar");
    case ATSPI_ROLE_POPUP_MENU: return names("AXMenu");
    case ATSPI_ROLE_PUSH_BUTTON: return names("AXButton");
    case ATSPI_ROLE_PUSH_BUTTON_MENU: return names("AXMenuButton");
    case ATSPI_ROLE_TOGGLE_BUTTON: return names("AXCheckBox", "AXSwitch");
    case ATSPI_ROLE_CHECK_BOX: return names("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON: return names("AXRadioButton");
    case ATSPI_ROLE_PAGE_TAB: return names("AXRadioButton", "AXTabButton");
    case ATSPI_ROLE_PAGE_TAB_LIST: return names("AXTabGroup");
    case ATSPI_ROLE_COMBO_BOX: return names(editable ? "AXComboBox" : "AXPopUpButton");
    case ATSPI_ROLE_PASSWORD_TEXT: return names("AXTextField", "AXSecureTextField");
    // The editable flag is not looked at here: a read-only entry still counts as a field, so
    // editable false with multiLine true gives AXTextArea.
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_DATE_EDITOR:
        return names(multiLine ? "AXTextArea" : "AXTextField");
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_TERMINAL:
        // Here editable decides first: the same flags, false and true, give AXStaticText, because
        // multiLine is read for editable text alone.
        if (!editable) return names("AXStaticText");
        return names(multiLine ? "AXTextArea" : "AXTextField");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_ACCELERATOR_LABEL:
    case ATSPI_ROLE_PARAGRAPH:
        return names("AXStaticText");
    case ATSPI_ROLE_HEADING: return names("AXHeading");
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
    case ATSPI_ROLE_ANIMATION:
        return names("AXImage");
    case ATSPI_ROLE_LINK: return names("AXLink");
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_DIAL:
        return names("AXSlider");
    case ATSPI_ROLE_SCROLL_BAR: return names("AXScrollBar");
    case ATSPI_ROLE_PROGRESS_BAR:
    case ATSPI_ROLE_LEVEL_BAR:
        return names("AXProgressIndicator");
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TABLE_ROW:
        return names("AXRow");
    case ATSPI_ROLE_TABLE_CELL: return names("AXCell");
    case ATSPI_ROLE_TREE_ITEM: return names("AXOutlineRow");
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return names("AXList");
    case ATSPI_ROLE_TABLE: return names("AXTable");
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return names("AXOutline");
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
        return names("AXCell");
    case ATSPI_ROLE_TOOL_BAR: return names("AXToolbar");
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
        return names("AXScrollArea");
    case ATSPI_ROLE_SPLIT_PANE: return names("AXSplitGroup");
    case ATSPI_ROLE_SEPARATOR: return names("AXSplitter");
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_HTML_CONTAINER:
        return names("AXWebArea");
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_COLOR_CHOOSER:
    case ATSPI_ROLE_FONT_CHOOSER:
        return names("AXWindow");
    case ATSPI_ROLE_APPLICATION: return names("AXApplication");
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_GLASS_PANE:
    case ATSPI_ROLE_OPTION_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_INFO_BAR:
    case ATSPI_ROLE_PAGE:
    case ATSPI_ROLE_EMBEDDED:
        return names("AXGroup");
    default:
        return names("AXUnknown");
    }
}

}  // namespace Accessibility

namespace {

// Owning handles of the GLib objects the service hands out.
template <typename T>
struct GUnref {
    void operator()(T* p) const { g_object_unref(p); }
};
template <typename T>
using GRef = std::unique_ptr<T, GUnref<T>>;

// Frees a string the library allocated when the scope ends; g_free accepts null, so an absent
// string needs no test.
struct StringHandle {
    gchar* p = nullptr;
    ~StringHandle() { g_free(p); }
};

// Clears the error of one call and tells whether there was one.
bool failed(GError*& error) {
    // Clearing also sets the caller's pointer back to null, which GLib requires before the same
    // variable goes into another call.
    if (!error) return false;
    g_clear_error(&error);
    return true;
}

// The static initializer runs once; success or failure is then returned to every later caller
// without a new attempt.
bool connect() {
    static const bool connected = [] {
        const int rc = atspi_init();
        if ((rc != 0 && rc != 1) || atspi_get_a11y_bus() == nullptr) return false;
        // The first read of the desktop starts loading its list of
        // applications, which arrives a moment later.
        GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
        GError* error = nullptr;
        if (desktop) atspi_accessible_get_child_count(desktop.get(), &error);
        // A failed count does not undo the connection: the error is cleared and the result stays
        // true.
        failed(error);
        return true;
    }();
    return connected;
}

// Takes ownership of value. error is a reference, so it can be passed in the same expression as
// the call that sets it: it is read in here, after that call has finished. An empty string is a
// value; null or an error gives nothing.
std::optional<QString> takeString(gchar* value, GError*& error) {
    StringHandle owned{value};
    if (failed(error) || !value) return std::nullopt;
    return QString::fromUtf8(value);
}

bool hasState(AtspiAccessible* obj, AtspiStateType state) {
    GRef<AtspiStateSet> set(atspi_accessible_get_state_set(obj));
    return set && atspi_state_set_contains(set.get(), state);
}

std::optional<AtspiRole> roleOf(AtspiAccessible* obj) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(obj, &error);
    if (failed(error) || role == ATSPI_ROLE_INVALID) return std::nullopt;
    return role;
}

class AtspiElement final : public AccessibleElement {
public:
    // obj must not be null, since the reads pass it on unchecked, and the caller must not unref it
    // afterwards.
    explicit AtspiElement(AtspiAccessible* obj) : obj_(obj) {}  // takes the reference

    std::optional<QString> string(const QString& attribute) const override {
        GError* error = nullptr;
        if (attribute == QLatin1String("AXRole")) {
            const auto names = roles();
            if (!names) return std::nullopt;
            return names->role;
        }
        if (attribute == QLatin1String("AXSubrole")) {
            const auto names = roles();
            if (!names || names->subrole.isEmpty()) return std::nullopt;
            return names->subrole;
        }
        if (attribute == QLatin1String("AXTitle"))
            return takeString(atspi_accessible_get_name(obj_.get(), &error), error);
        if (attribute == QLatin1String("AXDescription"))
            return takeString(atspi_accessible_get_description(obj_.get(), &error), error);
        if (attribute == QLatin1String("AXPlaceholderValue"))
            return objectAttribute("placeholder-text");
        // Help texts have no counterpart here: toolkits report tool tips as
        // the description.
        if (attribute == QLatin1String("AXValue")) return text();
        return std::nullopt;
    }

    std::shared_ptr<const AccessibleElement> parent() const override {
        GError* error = nullptr;
        AtspiAccessible* up = atspi_accessible_get_parent(obj_.get(), &error);
        if (failed(error) || !up) {
            if (up) g_object_unref(up);
            return nullptr;
        }
        return std::make_shared<AtspiElement>(up);
    }

private:
    // Asks for the parent only for the two roles whose name depends on it, which spares the other
    // elements an extra call.
    std::optional<Accessibility::RoleNames> roles() const {
        const auto role = roleOf(obj_.get());
        if (!role) return std::nullopt;
        bool inMenuBar = false;
        if (*role == ATSPI_ROLE_MENU || *role == ATSPI_ROLE_MENU_ITEM) {
            GError* error = nullptr;
            GRef<AtspiAccessible> up(atspi_accessible_get_parent(obj_.get(), &error));
            // An unreadable parent role compares unequal and leaves this false. With File in a
            // menu bar and Open inside File, File becomes AXMenuBarItem and Open AXMenuItem.
            if (!failed(error) && up) inMenuBar = roleOf(up.get()) == ATSPI_ROLE_MENU_BAR;
        }
        return Accessibility::roleNames(*role, hasState(obj_.get(), ATSPI_STATE_EDITABLE),
                                        hasState(obj_.get(), ATSPI_STATE_MULTI_LINE), inMenuBar);
    }

    std::optional<QString> objectAttribute(const char* key) const {
        GError* error = nullptr;
        GHashTable* table = atspi_accessible_get_attributes(obj_.get(), &error);
        if (failed(error) || !table) {
            if (table) g_hash_table_unref(table);
            return std::nullopt;
        }
        std::optional<QString> value;
        // found points into the table, so it is copied to a QString before the table is released.
        if (auto* found = static_cast<const gchar*>(g_hash_table_lookup(table, key)))
            value = QString::fromUtf8(found);
        g_hash_table_unref(table);
        return value;
    }

    // The length is fetched first because the read takes an end offset: a count of 5 reads offsets
    // 0 up to 5, exclusive.
    std::optional<QString> text() const {
        GRef<AtspiText> iface(atspi_accessible_get_text_iface(obj_.get()));
        if (!iface) return std::nullopt;
        GError* error = nullptr;
        const gint count = atspi_text_get_character_count(iface.get(), &error);
        if (failed(error) || count < 0) return std::nullopt;
        return takeString(atspi_text_get_text(iface.get(), 0, count, &error), error);
    }

    GRef<AtspiAccessible> obj_;
};

// The top-level X window under a point: its frame on the root window and the
// process that owns it, when it says so.
struct TopWindow {
    QRect frame;
    std::optional<quint32> pid;
};

// Prefers the connection Qt already has. Otherwise it opens one of its own and keeps it for later
// calls; a failed attempt is not kept, so the next call tries again.
xcb_connection_t* xConnection() {
    static xcb_connection_t* own = nullptr;
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                            : nullptr) {
        if (x11->connection()) return x11->connection();
    }
    if (!own) {
        own = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even on failure, and that object must be released with
        // xcb_disconnect.
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            own = nullptr;
            return nullptr;
        }
    }
    return own;
}

// The 1 asks for an existing atom only: a name the server doesn't know gives XCB_ATOM_NONE instead
// of being created.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 1, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Tries w, then its children from the top one down, as deep as depth allows: the 2 passed by
// topWindowAt() reaches grandchildren.
std::optional<quint32> windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom, int depth) {
    auto cookie = xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &free);
    // A missing property comes back with format 0 and no data, so item width and length are
    // checked before the value is read.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    if (depth == 0) return std::nullopt;
    // A window manager's frame holds the client window that carries the pid.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &free);
    if (!tree) return std::nullopt;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        if (auto pid = windowPid(c, kids[i], pidAtom, depth - 1)) return pid;
    return std::nullopt;
}

std::optional<TopWindow> topWindowAt(QPoint p) {
    xcb_connection_t* c = xConnection();
    if (!c) return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return std::nullopt;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &free);
    if (!tree) return std::nullopt;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    // Children come bottom to top: look from the top down.
    for (int i = n - 1; i >= 0; --i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attrs(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr),
            &free);
        // Unmapped windows can't be seen, and input-only windows draw nothing though they may
        // cover the whole screen.
        if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE ||
            attrs->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geo(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr), &free);
        if (!geo) continue;
        const int border = geo->border_width;
        // X gives the size without the border but the position with it: a width of 800 with a
        // border of 1 takes up 802 pixels.
        const QRect frame(geo->x, geo->y, geo->width + 2 * border, geo->height + 2 * border);
        if (!frame.contains(p)) continue;
        // The hit nearest the top decides, whether or not its process is known; nothing below it
        // is considered.
        return TopWindow{frame, windowPid(c, kids[i], atom(c, "_NET_WM_PID"), 2)};
    }
    return std::nullopt;
}

std::optional<QRect> extentsOf(AtspiAccessible* obj) {
    GRef<AtspiComponent> comp(atspi_accessible_get_component_iface(obj));
    if (!comp) return std::nullopt;
    GError* error = nullptr;
    AtspiRect* r = atspi_component_get_extents(comp.get(), ATSPI_COORD_TYPE_SCREEN, &error);
    if (failed(error) || !r) {
        g_free(r);
        return std::nullopt;
    }
    const QRect rect(r->x, r->y, r->width, r->height);
    g_free(r);
    return rect;
}

// The showing top-level accessible of another application that lies under the
// point. When the X window there is known, only windows of its process that
// fit inside its frame count; the smallest candidate wins, since popups and
// dialogs lie over the larger windows they belong to.
GRef<AtspiAccessible> windowAt(QPoint p, const std::optional<TopWindow>& top) {
    GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    const quint32 self = quint32(getpid());
    GRef<AtspiAccessible> best;
    qint64 bestArea = -1;
    GError* error = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop.get(), &error);
    if (failed(error)) return nullptr;
    for (gint a = 0; a < apps; ++a) {
        GRef<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), a, &error));
        if (failed(error) || !app) continue;
        const quint32 pid = atspi_accessible_get_process_id(app.get(), &error);
        if (failed(error) || pid == self) continue;
        // With the pid unknown, applications are not filtered here and the frame test below has to
        // tell them apart.
        if (top && top->pid && *top->pid != pid) continue;
        const gint windows = atspi_accessible_get_child_count(app.get(), &error);
        if (failed(error)) continue;
        for (gint w = 0; w < windows; ++w) {
            GRef<AtspiAccessible> win(atspi_accessible_get_child_at_index(app.get(), w, &error));
            if (failed(error) || !win || !hasState(win.get(), ATSPI_STATE_SHOWING)) continue;
            const auto extents = extentsOf(win.get());
            if (!extents || !extents->contains(p)) continue;
            // Two pixels of slack on each side: for a frame covering x 100 to 899, extents from 98
            // to 901 still fit.
            if (top && !top->frame.adjusted(-2, -2, 2, 2).contains(*extents)) continue;
            const qint64 area = qint64(extents->width()) * extents->height();
            // The strict comparison keeps the earlier window on equal areas. A 300 by 200 dialog
            // (60000) beats a 1200 by 800 window (960000) whichever comes first.
            if (bestArea < 0 || area < bestArea) {
                best = std::move(win);
                bestArea = area;
            }
        }
    }
    return best;
}

// Walks down from a window to the innermost element under the point.
GRef<AtspiAccessible> innermostAt(GRef<AtspiAccessible> obj, QPoint p) {
    // The bound ends the walk even if an application's tree leads in a circle.
    for (int depth = 0; depth < 64; ++depth) {
        GRef<AtspiComponent> comp(atspi_accessible_get_component_iface(obj.get()));
        if (!comp) break;
        GError* error = nullptr;
        AtspiAccessible* child = atspi_component_get_accessible_at_point(
            comp.get(), p.x(), p.y(), ATSPI_COORD_TYPE_SCREEN, &error);
        // An element that names itself has nothing deeper at the point. The returned pointer is a
        // reference of its own, so it is released here while obj keeps the one it holds.
        if (failed(error) || !child || child == obj.get()) {
            if (child) g_object_unref(child);
            break;
        }
        obj.reset(child);
    }
    return obj;
}

}  // namespace

namespace Accessibility {

QPoint nativePoint(QPointF global) {
    // Qt keeps each display's top left corner in root pixels and scales only
    // what lies beyond it, so the scale applies to the display-local offset.
    QScreen* screen = qGuiApp ? QGuiApplication::screenAt(global.toPoint()) : nullptr;
    // A point that lies on no display is scaled like one on the primary display.
    if (!screen && qGuiApp) screen = QGuiApplication::primaryScreen();
    if (!screen) return QPoint(int(std::floor(global.x())), int(std::floor(global.y())));
    const double ratio = screen->devicePixelRatio();
    const QPointF origin = screen->geometry().topLeft();
    // With a display at x 1920 and a ratio of 2, global x 2020 is 100 into the display and becomes
    // 1920 + 200 = 2120.
    const QPointF native = origin + (global - origin) * ratio;
    // A cast alone would round towards zero: -0.5 must land on pixel -1, not on 0.
    return QPoint(int(std::floor(native.x())), int(std::floor(native.y())));
}

bool isTrusted() { return connect(); }

std::shared_ptr<const AccessibleElement> elementAt(QPointF global) {
    // Converting NaN or infinity to int is undefined, so such points stop here.
    if (!std::isfinite(global.x()) || !std::isfinite(global.y())) return nullptr;
    const QPoint p = nativePoint(global);
    const auto top = topWindowAt(p);
    // An unknown pid compares unequal, so such a window goes on to windowAt(), which skips this
    // process by itself.
    if (top && top->pid == quint32(getpid())) return nullptr;  // our own window
    if (!connect()) return nullptr;
    GRef<AtspiAccessible> window = windowAt(p, top);
    if (!window) return nullptr;
    // window is not null here, as innermostAt() requires. release() hands the reference over to
    // the element, which drops it when destroyed.
    return std::make_shared<AtspiElement>(innermostAt(std::move(window), p).release());
}

}  // namespace Accessibility
}  // namespace pictova
