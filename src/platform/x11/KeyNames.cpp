/*
 * Looks up the character on a key in an xkbcommon keymap and prefers a Latin one when the current
 * group writes another script. name() keeps one Source for the life of the process. Each call asks
 * it for the current group and, after a change notice, a rebuilt keymap, then passes both to
 * nameIn(), which depends on its arguments alone.
 */
#include "platform/x11/KeyNames.h"

#include <QByteArray>
#include <QChar>
#include <QList>

#include <xcb/xcb.h>
// xkb.h names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace pictova::KeyNames {

namespace {

// The text of level 0 of a key in one group; empty when it prints nothing.
QString levelZero(xkb_keymap* keymap, xkb_layout_index_t layout, xkb_keycode_t key) {
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &syms);
    // A key with no symbol, or with several at this level, has no single character to show.
    if (n != 1 || !syms) return {};
    const uint32_t cp = xkb_keysym_to_utf32(syms[0]);
    // Dead keys and modifiers give 0, and control characters are dropped too: Return gives 0x0d.
    // Space, 0x20, passes.
    if (cp == 0 || cp < 0x20 || cp == 0x7f) return {};
    const char32_t c = cp;
    return QString::fromUcs4(&c, 1);
}

bool latinOrNoLetter(const QString& text) {
    // Read as UCS-4 because a character beyond U+FFFF takes two QChars; an empty text gives 0,
    // which is no letter.
    const uint cp = text.toUcs4().value(0);
    return !QChar::isLetter(cp) || QChar::script(cp) == QChar::Script_Latin;
}

// The keymap of the X server's core keyboard, rebuilt when the server says
// the layout or the key mapping changed; or the default layout without one.
class Source {
public:
    Source() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
        if (!context_) return;
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) connectServer();
        if (!conn_) {
            xkb_rule_names names{};
            keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        }
    }
    ~Source() {
        keymap_.reset();
        if (conn_) xcb_disconnect(conn_);
    }

    // The keymap in force and its current group; null when there is none.
    xkb_keymap* keymap(xkb_layout_index_t* layout) {
        *layout = 0;
        if (!conn_) return keymap_.get();
        // The state request is a round trip, so every change notice the
        // server sent before it has arrived when it returns.
        xcb_xkb_get_state_cookie_t cookie = xcb_xkb_get_state(conn_, uint16_t(device_));
        std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
            xcb_xkb_get_state_reply(conn_, cookie, nullptr), &std::free);
        bool changed = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
            // XKB events share one event number, and the second byte tells which kind it is.
            if ((e->response_type & 0x7f) == firstEvent_) {
                const uint8_t type = reinterpret_cast<const uint8_t*>(e)[1];
                if (type == XCB_XKB_NEW_KEYBOARD_NOTIFY || type == XCB_XKB_MAP_NOTIFY) changed = true;
            }
            std::free(e);
        }
        // A keymap that failed to load is tried again at the next call, even without a change.
        if (changed || !keymap_) load();
        // If the state request failed, group 0 is used.
        if (state) *layout = state->group;
        return keymap_.get();
    }

private:
    struct KeymapFree {
        void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    };
    struct ContextFree {
        void operator()(xkb_context* c) const { xkb_context_unref(c); }
    };

    // Sets conn_ only after each step has worked; on failure it stays null and the constructor
    // builds the default keymap.
    void connectServer() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (!c || xcb_connection_has_error(c)) {
            if (c) xcb_disconnect(c);
            return;
        }
        uint8_t first = 0;
        if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &first, nullptr)) {
            xcb_disconnect(c);
            return;
        }
        device_ = xkb_x11_get_core_keyboard_device_id(c);
        if (device_ < 0) {
            xcb_disconnect(c);
            return;
        }
        conn_ = c;
        firstEvent_ = first;
        // Only these two kinds are asked for. Group switches need no event, since keymap()
        // requests the state on each call.
        const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t parts = 0xff;
        xcb_xkb_select_events(conn_, uint16_t(device_), events, 0, events, parts, parts, nullptr);
        load();
    }

    void load() {
        keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), conn_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    std::unique_ptr<xkb_context, ContextFree> context_;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
    xcb_connection_t* conn_ = nullptr;
    int32_t device_ = -1;
    uint8_t firstEvent_ = 0;
};

}  // namespace

QString nameIn(xkb_keymap* keymap, unsigned layout, int xKeycode) {
    // X key codes run from 8 to 255.
    if (!keymap || xKeycode < 8 || xKeycode > 255) return {};
    const xkb_keycode_t key = xkb_keycode_t(xKeycode);
    const xkb_layout_index_t count = xkb_keymap_num_layouts_for_key(keymap, key);
    if (count == 0) return {};
    // Keys can have fewer groups than the keyboard: with group 2 in force, a key that has one
    // group is read in group 0.
    const xkb_layout_index_t current = layout < count ? layout : 0;
    const QString own = levelZero(keymap, current, key);
    if (own.isEmpty() || latinOrNoLetter(own)) return own;
    // With Russian in force and a US group beside it, the key that gives "ф" is named "a". If no
    // group has a Latin character, the key keeps its own.
    for (xkb_layout_index_t g = 0; g < count; ++g) {
        if (g == current) continue;
        const QString other = levelZero(keymap, g, key);
        if (!other.isEmpty() && QChar::script(other.toUcs4().value(0)) == QChar::Script_Latin) return other;
    }
    return own;
}

QString name(int xKeycode) {
    static Source source;
    xkb_layout_index_t layout = 0;
    xkb_keymap* keymap = source.keymap(&layout);
    return nameIn(keymap, layout, xKeycode);
}

}  // namespace pictova::KeyNames
