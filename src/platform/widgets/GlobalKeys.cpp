/*
 * Turns key presses grabbed on the X root window into callbacks. grab() maps a stored key code to
 * an X keycode, reserves it under each lock variant and files a Grab under a numeric handle. The
 * native event filter matches key events against that table, drops repeats, and then either
 * triggers the active window's own shortcut or queues the callback on the Qt event loop.
 * Connection, key symbols and table live in Private; shared() fills them in before it installs the
 * filter.
 */
#include "platform/widgets/GlobalKeys.h"

#include "platform/KeyTable.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>
#include <vector>

namespace pictova {

namespace {

constexpr uint16_t kCarbonCommand = 0x100, kCarbonShift = 0x200, kCarbonOption = 0x800, kCarbonControl = 0x1000;
// Event state also carries lock and mouse button bits. Masking them off lets Control with Caps
// Lock on, 0x06, match a grab stored as 0x04.
constexpr uint16_t kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// One registered combination. Events are compared with the bare mods, while the two variant lists
// keep the exact masks held on the server, so that ungrab() lets go of just those.
struct Grab {
    int keycode = 0;
    int alternate = 0;  // a second X key for the same stored code, when grabbed
    std::vector<uint16_t> alternateVariants;
    uint16_t mods = 0;
    std::vector<uint16_t> variants;  // the full masks grabbed
    std::function<void()> pressed;
    bool down = false;
    // Signed and 64 bits wide, so that -1 for "none yet" can't clash with a 32-bit server time.
    qint64 lastPress = -1;    // server time, milliseconds
    qint64 lastRelease = -1;  // server time, milliseconds
};

// The Qt key of a key symbol for the keys shortcuts are made of; 0 otherwise.
int qtKey(xcb_keysym_t sym) {
    // Both letter cases give one Qt key: 'c' and 'C' are each 2 past the start of their range, so
    // both become Key_C.
    if (sym >= 'a' && sym <= 'z') return Qt::Key_A + int(sym - 'a');
    if (sym >= 'A' && sym <= 'Z') return Qt::Key_A + int(sym - 'A');
    if (sym >= '0' && sym <= '9') return Qt::Key_0 + int(sym - '0');
    if (sym >= 0xffbe && sym <= 0xffe0) return Qt::Key_F1 + int(sym - 0xffbe);  // F1 to F35
    return 0;
}

}  // namespace

class GlobalKeys::Private : public QAbstractNativeEventFilter {
public:
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    uint16_t numLock = 0;
    xcb_key_symbols_t* syms = nullptr;
    QHash<quint64, Grab> grabs;
    // Handles only count up, so a queued callback for a released grab can't reach a newer one.
    quint64 next = 1;

    ~Private() override {
        if (syms) xcb_key_symbols_free(syms);
    }

    // The modifier bit Num Lock sits on, read from the modifier mapping.
    void readNumLock() {
        numLock = 0;
        xcb_keycode_t* numCodes = xcb_key_symbols_get_keycode(syms, 0xff7f /* Num_Lock */);
        if (!numCodes) return;
        auto* map = xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr);
        if (map) {
            const int per = map->keycodes_per_modifier;
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
            // The mapping is eight rows of `per` keycodes, one row for each modifier bit. A Num
            // Lock code found in row 4 gives 1 << 4, or 0x10. When none is found numLock stays 0
            // and lockVariants() leaves it out.
            for (int m = 0; m < 8 && !numLock; ++m)
                for (int k = 0; k < per && !numLock; ++k)
                    for (const xcb_keycode_t* n = numCodes; *n; ++n)
                        if (codes[m * per + k] == *n) numLock = uint16_t(1u << m);
            std::free(map);
        }
        std::free(numCodes);
    }

    // The server matches a grab's modifiers exactly, so each lock state needs a mask of its own.
    // With Num Lock on 0x10 these are 0, 0x02, 0x10 and 0x12.
    std::vector<uint16_t> lockVariants() const {
        std::vector<uint16_t> v = {0, XCB_MOD_MASK_LOCK};
        if (numLock && numLock != XCB_MOD_MASK_LOCK) {
            v.push_back(numLock);
            v.push_back(uint16_t(numLock | XCB_MOD_MASK_LOCK));
        }
        return v;
    }

    // Grabs the key with each lock variant of `mods`, all asked for before
    // any answer is awaited: one round trip to the server. Answers the masks
    // held; none when any variant was refused (what was held of it is let go).
    std::vector<uint16_t> grabVariants(int keycode, uint16_t mods) {
        std::vector<std::pair<uint16_t, xcb_void_cookie_t>> asked;
        for (uint16_t lock : lockVariants()) {
            const uint16_t mask = uint16_t(mods | lock);
            asked.emplace_back(mask, xcb_grab_key_checked(conn, 1, root, mask, xcb_keycode_t(keycode),
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        std::vector<uint16_t> held;
        bool refused = false;
        for (const auto& [mask, cookie] : asked) {
            if (xcb_generic_error_t* err = xcb_request_check(conn, cookie)) {
                std::free(err);
                refused = true;
            } else {
                held.push_back(mask);
            }
        }
        if (!refused) return held;
        // Keeping part of the set would make the shortcut depend on whether Caps Lock or Num Lock
        // is on.
        for (uint16_t m : held) xcb_ungrab_key(conn, xcb_keycode_t(keycode), root, m);
        xcb_flush(conn);
        return {};
    }

    void ungrab(const Grab& g) {
        for (uint16_t m : g.variants) xcb_ungrab_key(conn, xcb_keycode_t(g.keycode), root, m);
        for (uint16_t m : g.alternateVariants) xcb_ungrab_key(conn, xcb_keycode_t(g.alternate), root, m);
        xcb_flush(conn);
    }

    // Runs the shortcut that the active window of this program has on this
    // key, if it has one; false when it has none.
    bool runOwnShortcut(int keycode, uint16_t mods) const {
        QWidget* window = QApplication::activeWindow();
        if (!window) return false;
        // Column 0 is the key's unshifted symbol. Shift is added back as a Qt modifier below, so
        // it must not change the symbol as well.
        const int key = qtKey(xcb_key_symbols_get_keysym(syms, xcb_keycode_t(keycode), 0));
        if (!key) return false;
        Qt::KeyboardModifiers qm;
        if (mods & XCB_MOD_MASK_CONTROL) qm |= Qt::ControlModifier;
        if (mods & XCB_MOD_MASK_1) qm |= Qt::AltModifier;
        if (mods & XCB_MOD_MASK_SHIFT) qm |= Qt::ShiftModifier;
        if (mods & XCB_MOD_MASK_4) qm |= Qt::MetaModifier;
        const QKeySequence seq(QKeyCombination(qm, Qt::Key(key)));
        QList<QAction*> actions = window->findChildren<QAction*>();
        // findChildren() finds only actions owned inside the window; actions() adds those attached
        // to it but owned elsewhere.
        actions += window->actions();
        for (QAction* a : actions)
            if (a->isEnabled() && a->shortcuts().contains(seq)) {
                QPointer<QAction> action(a);
                // Queued so that the action runs after the event filter has returned. It may open
                // a dialog with its own event loop, or be deleted before its turn, which the
                // QPointer notices.
                QMetaObject::invokeMethod(qApp, [action] {
                    if (action) action->trigger();
                }, Qt::QueuedConnection);
                return true;
            }
        for (QShortcut* s : window->findChildren<QShortcut*>())
            if (s->isEnabled() && s->keys().contains(seq)) {
                QPointer<QShortcut> shortcut(s);
                QMetaObject::invokeMethod(qApp, [shortcut] {
                    if (shortcut) Q_EMIT shortcut->activated();
                }, Qt::QueuedConnection);
                return true;
            }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by a client rather than by the server; without it the kind
        // can be compared.
        const uint8_t kind = e->response_type & 0x7f;
        if (kind == XCB_MAPPING_NOTIFY) {
            // The symbol table is a cache, so it has to follow layout changes before
            // runOwnShortcut() looks up another key.
            xcb_refresh_keyboard_mapping(syms, reinterpret_cast<xcb_mapping_notify_event_t*>(e));
            return false;
        }
        if ((kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) || grabs.isEmpty()) return false;
        auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
        const uint16_t mods = k->state & kRelevant;
        for (auto it = grabs.begin(); it != grabs.end(); ++it) {
            Grab& g = it.value();
            if (g.keycode != k->detail && (g.alternate == 0 || g.alternate != k->detail)) continue;
            // A release is matched by key alone, because the modifiers may have been let go first.
            // The loop goes on so that grabs of the same key under other modifiers are reset too.
            if (kind == XCB_KEY_RELEASE) {
                g.down = false;
                g.lastRelease = qint64(k->time);
                continue;
            }
            if (g.mods != mods) continue;
            const qint64 at = qint64(k->time);
            // While a window of ours is active, its own shortcut comes first.
            if (!isRepeat(g.down, g.lastPress < 0 ? -1 : at - g.lastPress, at == g.lastRelease) &&
                runOwnShortcut(k->detail, mods)) {
                // Recorded as for any press, so that the repeats that follow are recognised below
                // and swallowed instead of running the callback.
                g.down = true;
                g.lastPress = at;
                return true;
            }
            const bool repeat = isRepeat(g.down, g.lastPress < 0 ? -1 : at - g.lastPress, at == g.lastRelease);
            g.down = true;
            g.lastPress = at;
            if (!repeat) {
                // Only the handle travels with the queued call. The grab is looked up again when
                // the call runs, and one released meanwhile is not found.
                const quint64 handle = it.key();
                QMetaObject::invokeMethod(
                    qApp,
                    [this, handle] {
                        auto found = grabs.find(handle);
                        if (found != grabs.end() && found->pressed) {
                            // A copy, because the callback may release its own handle, and erasing
                            // the Grab would destroy the function while it runs.
                            auto action = found->pressed;
                            action();
                        }
                    },
                    Qt::QueuedConnection);
            }
            // Returning true, for repeats as well, keeps the press from Qt's own key handling.
            return true;
        }
        return false;
    }
};

GlobalKeys::GlobalKeys() : d(new Private) {}
GlobalKeys::~GlobalKeys() { delete d; }

namespace {

// Without an X connection no key can be grabbed.
class NoKeys final : public HotKeyBackend {
public:
    std::optional<quint64> grab(qint64, uint32_t, std::function<void()>) override { return std::nullopt; }
    void release(quint64) override {}
};

}  // namespace

HotKeyBackend& GlobalKeys::session() {
    if (GlobalKeys* keys = shared()) return *keys;
    static NoKeys none;
    return none;
}

GlobalKeys* GlobalKeys::shared() {
    // Runs once and keeps its result, null included, so the first call has to come after the
    // application object exists.
    static GlobalKeys* instance = []() -> GlobalKeys* {
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) return nullptr;
        auto* keys = new GlobalKeys;
        keys->d->conn = x11->connection();
        const xcb_setup_t* setup = xcb_get_setup(keys->d->conn);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        // With no screen the root stays 0, and grab() then refuses everything.
        keys->d->root = it.rem ? it.data->root : 0;
        keys->d->syms = xcb_key_symbols_alloc(keys->d->conn);
        // Needs both the connection and the symbol table set just above.
        keys->d->readNumLock();
        // Held keys then repeat as presses alone, without releases between.
        xcb_connection_t* c = keys->d->conn;
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        // The reply holds nothing needed here and may be null, which free() accepts. isRepeat()
        // also copes with repeats sent as release and press pairs.
        std::free(xcb_xkb_per_client_flags_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
        qApp->installNativeEventFilter(keys->d);
        return keys;
    }();
    return instance;
}

// Command with shift, 0x100 | 0x200, becomes 0x40 | 0x01 = 0x41. Bits other than the four known
// ones are dropped.
uint16_t GlobalKeys::xModifiers(uint32_t m) {
    uint16_t x = 0;
    if (m & kCarbonControl) x |= XCB_MOD_MASK_CONTROL;
    if (m & kCarbonOption) x |= XCB_MOD_MASK_1;
    if (m & kCarbonShift) x |= XCB_MOD_MASK_SHIFT;
    if (m & kCarbonCommand) x |= XCB_MOD_MASK_4;
    return x;
}

bool GlobalKeys::isRepeat(bool stillDown, qint64 sinceLast, bool sameTimeAsRelease) {
    // A press 30 ms after the last one with the key still down is a repeat. After 4000 ms it
    // counts as new, so a key whose release never arrived works again.
    return (stillDown && sinceLast >= 0 && sinceLast < 1000) || sameTimeAsRelease;
}

std::optional<quint64> GlobalKeys::grab(qint64 keyCode, uint32_t modifiers, std::function<void()> pressed) {
    const std::optional<int> keycode = KeyTable::xKeycode(keyCode);
    if (!keycode || !d->root) return std::nullopt;
    Grab g;
    g.keycode = *keycode;
    g.mods = xModifiers(modifiers);
    g.pressed = std::move(pressed);
    // The server refuses only grabs held by other clients, so a duplicate of our own has to be
    // caught here. Otherwise releasing one handle would let go of the other's key as well.
    for (const Grab& other : d->grabs)
        if (other.keycode == g.keycode && other.mods == g.mods) return std::nullopt;
    g.variants = d->grabVariants(g.keycode, g.mods);
    // A successful grab holds at least two masks, so an empty list can only mean a refusal.
    if (g.variants.empty()) return std::nullopt;
    // The second key of the same name, where there is one, is a bonus: the
    // shortcut stands without it.
    if (const std::optional<int> alternate = KeyTable::alternateXKeycode(keyCode)) {
        g.alternateVariants = d->grabVariants(*alternate, g.mods);
        // The alternate stays 0 unless it is really held, and the event filter reads 0 as no
        // second key.
        if (!g.alternateVariants.empty()) g.alternate = *alternate;
    }
    const quint64 handle = d->next++;
    d->grabs.insert(handle, std::move(g));
    return handle;
}

// An unknown or already released handle is ignored.
void GlobalKeys::release(quint64 handle) {
    auto it = d->grabs.find(handle);
    if (it == d->grabs.end()) return;
    d->ungrab(*it);
    d->grabs.erase(it);
}

}  // namespace pictova
