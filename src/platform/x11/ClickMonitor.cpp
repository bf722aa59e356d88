/*
 * Reports left presses anywhere on the desktop and lets callers tell which of them hit this
 * process's own windows. The constructor opens a separate X connection and selects raw button
 * events; a socket notifier then drives read(), which records the press time and emits
 * leftPressed(). In parallel, OwnPresses filters the application's Qt events and keeps the times
 * of recent presses on own windows, so ownPress() can match the two by server time. Both records
 * are shared by the whole process, not held per monitor.
 */
#include "platform/x11/ClickMonitor.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace pictova {

namespace {

using xcb::own;
using xcb::Reply;

// The top-level ancestor of a window: the child of the root that holds it
// (the window manager's frame, when it adds one).
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    // A client inside a frame gives the frame, whose parent is the root; a failed query or too
    // deep a nesting gives XCB_WINDOW_NONE.
    for (int depth = 0; depth < 32 && w != XCB_WINDOW_NONE; ++depth) {
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) return w;
        w = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// The server times of the last presses that reached one of our own windows.
class OwnPresses : public QObject {
public:
    // The event filter goes in on the first call, so the application object must exist by then.
    static OwnPresses& shared() {
        static OwnPresses* presses = [] {
            auto* p = new OwnPresses;
            if (QCoreApplication::instance()) {
                p->setParent(QCoreApplication::instance());
                QCoreApplication::instance()->installEventFilter(p);
            }
            return p;
        }();
        return *presses;
    }
    void watch(QObject* context, std::function<void(quint32)> seen) {
        watchers_.push_back({context, std::move(seen)});
    }
    bool contains(quint32 time) const {
        // Until 16 presses are stored, only the filled slots are searched, so an unused 0 does not
        // match. After 20 presses all 16 slots count, holding the 5th to the 20th.
        const auto end = times_.begin() + std::min(count_, times_.size());
        return std::find(times_.begin(), end, time) != end;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt delivers a press to the QWindow first and to widgets after it, so looking at window
        // objects alone notes it once.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            const auto* press = static_cast<QMouseEvent*>(event);
            times_[next_] = quint32(press->timestamp());
            next_ = (next_ + 1) % times_.size();
            ++count_;
            // Watchers whose context has gone leave; the others hear of it.
            std::erase_if(watchers_, [](const Watcher& w) { return !w.context; });
            // A callback may call watch(), which could invalidate iterators into watchers_; the
            // copy keeps the loop valid. The context is tested again because an earlier callback
            // may have deleted it.
            const std::vector<Watcher> now = watchers_;
            for (const Watcher& w : now)
                if (w.context) w.seen(quint32(press->timestamp()));
        }
        return false;
    }

private:
    std::array<quint32, 16> times_{};
    size_t next_ = 0;
    size_t count_ = 0;
    struct Watcher {
        QPointer<QObject> context;
        std::function<void(quint32)> seen;
    };
    std::vector<Watcher> watchers_;
};

std::optional<quint32>& lastTime() {
    static std::optional<quint32> time;
    return time;
}

}  // namespace

struct ClickMonitor::Connection {
    xcb_connection_t* c = nullptr;
    uint8_t opcode = 0;
    std::vector<uint8_t> buttonMap;  // physical button - 1 -> logical button
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection() {
        // The notifier must go before xcb_disconnect closes the socket it watches.
        notifier.reset();
        if (c) xcb_disconnect(c);
    }
};

ClickMonitor::ClickMonitor(QObject* parent) : QObject(parent) {
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->c = xcb_connect(nullptr, &screenNumber);
    // An early return leaves x_ null, so active() is false, and ~Connection closes what was
    // opened.
    if (!x->c || xcb_connection_has_error(x->c)) return;

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x->c, &xcb_input_id);
    if (!ext || !ext->present) return;
    x->opcode = ext->major_opcode;
    auto version = own(xcb_input_xi_query_version_reply(x->c, xcb_input_xi_query_version(x->c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return;

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;
    const xcb_window_t root = it.data->root;

    if (auto map = own(xcb_get_pointer_mapping_reply(x->c, xcb_get_pointer_mapping(x->c), nullptr))) {
        const uint8_t* m = xcb_get_pointer_mapping_map(map.get());
        x->buttonMap.assign(m, m + xcb_get_pointer_mapping_map_length(map.get()));
    }

    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    if (auto* error = xcb_request_check(x->c, xcb_input_xi_select_events_checked(x->c, root, 1, &mask.head))) {
        std::free(error);
        return;
    }
    xcb_flush(x->c);

    // Presses on our own windows are noted from now on.
    OwnPresses::shared();
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &ClickMonitor::read);
    x_ = std::move(x);
    // Events may already wait in the connection's queue, where the socket
    // no longer shows them.
    QMetaObject::invokeMethod(this, &ClickMonitor::read, Qt::QueuedConnection);
}

ClickMonitor::~ClickMonitor() = default;

bool ClickMonitor::active() const { return x_ && x_->notifier && x_->notifier->isEnabled(); }

void ClickMonitor::read() {
    if (!x_ || !x_->notifier) return;
    std::vector<quint32> presses;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->c)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension == x_->opcode && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                uint32_t button = raw->detail;
                // With a left-handed map of 3, 2, 1, physical button 3 reads entry 2 and becomes
                // 1, the left button. Numbers outside the map stay as they are.
                if (button >= 1 && button <= x_->buttonMap.size()) button = x_->buttonMap[button - 1];
                const bool emulated = raw->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED;
                if (button == 1 && !emulated) presses.push_back(raw->time);
            }
        }
        std::free(event);
    }
    // A broken connection can leave its socket readable, and the notifier would then fire without
    // end.
    if (xcb_connection_has_error(x_->c)) x_->notifier->setEnabled(false);
    // The queue is drained before anything is emitted, because a slot may delete this monitor;
    // self then turns null and the loop ends without touching members.
    QPointer<ClickMonitor> self(this);
    for (size_t i = 0; i < presses.size() && self; ++i) {
        // Set before the signal, so that slots find this press in lastPressTime().
        lastTime() = presses[i];
        Q_EMIT leftPressed();
    }
}

std::optional<quint32> ClickMonitor::lastPressTime() { return lastTime(); }

bool ClickMonitor::ownPress(quint32 time) { return OwnPresses::shared().contains(time); }

void ClickMonitor::watchOwnPresses(QObject* context, std::function<void(quint32 time)> seen) {
    if (context && seen) OwnPresses::shared().watch(context, std::move(seen));
}

bool ClickMonitor::pointerOnOwnWindow() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem) return false;
    const xcb_window_t root = it.data->root;
    auto pointer = own(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    if (!pointer || pointer->child == XCB_WINDOW_NONE) return false;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        // winId() would create a native window for one that has no handle yet, so those are
        // skipped.
        if (!w->isVisible() || !w->handle()) continue;
        // pointer->child is a child of the root, perhaps a window manager's frame, so the own
        // window is traced up to that level first. A failed lookup gives XCB_WINDOW_NONE, which
        // was ruled out above and can't match.
        if (topLevelOf(c, xcb_window_t(w->winId()), root) == pointer->child) return true;
    }
    return false;
}

}  // namespace pictova
