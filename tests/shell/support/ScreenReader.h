#pragma once
// Finding a control of another program on the screen as a screen reader
// does: through the desktop's accessibility service (AT-SPI), by the role and
// the name the program gives it. It only reads where controls are and what
// they say; pressing them is the test's business (xdotool). Menus and popups
// are not part of the service's tree; reach them with keys.
//
// The program must run with its accessibility bridge on
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on the same session bus as the test.

#include <QList>
#include <QRect>
#include <QString>

// GLib's headers use the word "signals"; Qt's keywords are off in this project.
#include <atspi/atspi.h>

namespace screenreader {

struct Control {
    QString window;  // the name of the window that holds it
    QString role;    // the service's role name: "push button", "check box", "list item", "label", "text"…
    QString name;
    QRect rect;  // on the screen
    bool checked = false;
};

namespace detail {

inline QString take(gchar* text) {
    const QString out = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return out;
}

inline bool has(AtspiAccessible* a, AtspiStateType state, bool& checked) {
    AtspiStateSet* set = atspi_accessible_get_state_set(a);
    if (!set) return false;
    const bool on = atspi_state_set_contains(set, state);
    checked = atspi_state_set_contains(set, ATSPI_STATE_CHECKED);
    g_object_unref(set);
    return on;
}

inline void collect(AtspiAccessible* a, const QString& window, QList<Control>& out, int depth) {
    if (depth > 40) return;
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(a, &error);
    if (error) {
        g_clear_error(&error);
        return;
    }
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, &error);
        if (error) g_clear_error(&error);
        if (!child) continue;
        bool checked = false;
        if (has(child, ATSPI_STATE_SHOWING, checked)) {
            Control c;
            c.window = window;
            c.role = take(atspi_accessible_get_role_name(child, &error));
            if (error) g_clear_error(&error);
            c.name = take(atspi_accessible_get_name(child, &error));
            if (error) g_clear_error(&error);
            c.checked = checked;
            if (AtspiComponent* component = atspi_accessible_get_component_iface(child)) {
                if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
                    c.rect = QRect(r->x, r->y, r->width, r->height);
                    g_free(r);
                }
                if (error) g_clear_error(&error);
                g_object_unref(component);
            }
            out.append(c);
            collect(child, window, out, depth + 1);
        }
        g_object_unref(child);
    }
}

}  // namespace detail

// Connects to the service; call once, with the session bus already chosen.
inline bool start() {
    if (atspi_init() > 1) return false;
    // Read everything afresh: the tree changes while the test runs.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return false;
    atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_NONE);
    g_object_unref(desktop);
    return true;
}

// Every control on the screen of the program with this process id, window
// by window (a window's own entry first, with the window's name).
inline QList<Control> controls(qint64 pid) {
    QList<Control> out;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return out;
    GError* error = nullptr;
    const int apps = atspi_accessible_get_child_count(desktop, &error);
    if (error) g_clear_error(&error);
    for (int i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
        if (error) g_clear_error(&error);
        if (!app) continue;
        const guint appPid = atspi_accessible_get_process_id(app, &error);
        if (error) g_clear_error(&error);
        if (qint64(appPid) == pid) {
            const int windows = atspi_accessible_get_child_count(app, &error);
            if (error) g_clear_error(&error);
            for (int w = 0; w < windows; ++w) {
                AtspiAccessible* window = atspi_accessible_get_child_at_index(app, w, &error);
                if (error) g_clear_error(&error);
                if (!window) continue;
                bool checked = false;
                if (detail::has(window, ATSPI_STATE_SHOWING, checked)) {
                    Control c;
                    c.name = c.window = detail::take(atspi_accessible_get_name(window, &error));
                    if (error) g_clear_error(&error);
                    c.role = detail::take(atspi_accessible_get_role_name(window, &error));
                    if (error) g_clear_error(&error);
                    out.append(c);
                    detail::collect(window, c.window, out, 0);
                }
                g_object_unref(window);
            }
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return out;
}

// The controls with this role and name, in windows with this name (any
// window when `window` is empty), in the order of the tree.
inline QList<Control> find(qint64 pid, const QString& window, const QString& role, const QString& name) {
    QList<Control> out;
    for (const Control& c : controls(pid))
        if ((window.isEmpty() || c.window == window) && c.role == role && c.name == name && !c.rect.isEmpty())
            out.append(c);
    return out;
}

}  // namespace screenreader
