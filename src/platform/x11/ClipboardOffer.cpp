/*
 * Tracks the clipboard over a private X connection and turns its events into a cached answer and
 * into text handed to callbacks. The constructor sets up the connection and publishes it in x_
 * only when every step worked, so a null x_ means that only Qt's clipboard is used. From then on
 * read() drives everything: a change of holder leads to askTargets(), whose answer settles
 * `known`, while fetch() starts a transfer that read() carries through its stages. A transfer ends
 * either in read() or in giveUp(), and both empty the waiting list before they call anyone back.
 */
#include "platform/x11/ClipboardOffer.h"
#include "platform/x11/XcbReply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace pictova {

namespace {

using xcb::own;
using xcb::Reply;

// The largest text taken from another program, and the largest list of
// formats read.
constexpr quint32 kMaxTextBytes = 64u << 20;
// Counted in atoms of four bytes, so read() lets take() fetch 4096 bytes. A longer list is not cut
// short: take() returns nothing and the holder counts as offering no text.
constexpr quint32 kMaxTargets = 1024;

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

struct ClipboardOffer::X {
    // `unknown` lasts from a change of holder until its TARGETS answer; `noText` also covers an
    // empty clipboard and a refused or unreadable answer.
    enum class Known { unknown, text, noText };
    struct Waiting {
        QPointer<QObject> context;
        std::function<void(const QString&)> done;
    };

    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    // The server assigns each extension its event numbers at run time, so read() compares against
    // this base plus XCB_XFIXES_SELECTION_NOTIFY.
    uint8_t xfixesEvents = 0;
    xcb_atom_t clipboard = 0, targets = 0, targetsProperty = 0, textProperty = 0, selectionProperty = 0, incr = 0,
               utf8 = 0;
    QList<xcb_atom_t> textTargets;
    std::unique_ptr<QSocketNotifier> notifier;

    bool held = false;  // someone holds the clipboard
    Known known = Known::unknown;
    // The time sent with the latest TARGETS request. The answer carries it back, which lets read()
    // tell it from the answer to an earlier request.
    xcb_timestamp_t askedAt = 0;

    // The text transfer under way, if any.
    bool fetching = false;
    bool incremental = false;
    xcb_atom_t fetchSelection = 0;  // CLIPBOARD or PRIMARY
    xcb_atom_t fetchProperty = 0;   // a property of each, so that a late answer can't mix in
    // UTF8_STRING at first, STRING after a refusal. It also decides how text that came in pieces
    // is decoded.
    xcb_atom_t fetchTarget = 0;
    // Raw bytes of the pieces so far, decoded only at the end because a UTF-8 character may be
    // split between two pieces.
    QByteArray received;
    QList<Waiting> waiting;
    QTimer timeout;

    // The notifier goes first because xcb_disconnect closes the descriptor it watches.
    ~X() {
        notifier.reset();
        if (c) xcb_disconnect(c);
    }

    xcb_atom_t intern(const char* name) {
        auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A zero `selection` stands for CLIPBOARD. The flush is needed because xcb only buffers the
    // request, and no answer can come before it is sent.
    void convert(xcb_atom_t target, xcb_atom_t property, xcb_timestamp_t time, xcb_atom_t selection = 0) {
        xcb_convert_selection(c, window, selection ? selection : clipboard, target, property, time);
        xcb_flush(c);
    }

    // The whole property of our window, deleted as it is read; nothing when
    // it can't be read or is larger than `maxBytes`.
    std::optional<std::pair<xcb_atom_t, QByteArray>> take(xcb_atom_t property, quint32 maxBytes) {
        // The length is given in units of four bytes, rounded up: 4096 bytes make 1024 units. The
        // server deletes the property only when this read reaches its end, so one that is too
        // large stays in place.
        auto r = own(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (maxBytes + 3) / 4), nullptr));
        if (!r || r->bytes_after > 0) return std::nullopt;
        const int length = xcb_get_property_value_length(r.get());
        return std::pair{r->type, QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                                             std::max(0, length))};
    }
};

ClipboardOffer::ClipboardOffer(QObject* parent) : QObject(parent) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) Q_EMIT changed();
        });
    // Off X11 the signal connected above is all that is needed, since local() then sends the
    // questions to Qt.
    if (!onX11()) return;

    auto x = std::make_unique<X>();
    int screenNumber = 0;
    x->c = xcb_connect(nullptr, &screenNumber);
    if (!x->c || xcb_connection_has_error(x->c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x->c, &xcb_xfixes_id);
    if (!ext || !ext->present) return;
    x->xfixesEvents = ext->first_event;
    // XFixes expects a client to announce its version before its other requests; version 1 already
    // has the selection events.
    auto version = own(xcb_xfixes_query_version_reply(x->c, xcb_xfixes_query_version(x->c, 1, 0), nullptr));
    if (!version) return;

    // An unmapped window of our own receives the answers.
    x->window = xcb_generate_id(x->c);
    // Text sent in pieces is announced through property changes on this window, so without this
    // mask such a transfer would run into the timeout.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x->c, XCB_COPY_FROM_PARENT, x->window, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

    x->clipboard = x->intern("CLIPBOARD");
    x->targets = x->intern("TARGETS");
    x->targetsProperty = x->intern("PICTOVA_CLIPBOARD_TARGETS");
    x->textProperty = x->intern("PICTOVA_CLIPBOARD_TEXT");
    x->selectionProperty = x->intern("PICTOVA_CLIPBOARD_SELECTION");
    x->incr = x->intern("INCR");
    x->utf8 = x->intern("UTF8_STRING");
    for (const char* name : {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"})
        x->textTargets.append(x->intern(name));
    if (x->clipboard == XCB_ATOM_NONE || x->targets == XCB_ATOM_NONE) return;

    // Selected before the owner is asked for, so that a change between the two requests still
    // arrives as an event.
    xcb_xfixes_select_selection_input(x->c, x->window, x->clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    auto owner = own(xcb_get_selection_owner_reply(x->c, xcb_get_selection_owner(x->c, x->clipboard), nullptr));
    x->held = owner && owner->owner != XCB_WINDOW_NONE;
    x->known = x->held ? X::Known::unknown : X::Known::noText;
    xcb_flush(x->c);
    if (xcb_connection_has_error(x->c)) return;

    x->timeout.setSingleShot(true);
    connect(&x->timeout, &QTimer::timeout, this, [this] { giveUp(); });
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &ClipboardOffer::read);
    // Handed over before askTargets(), which works through x_. Each return above destroys the
    // local X instead, and that closes the connection.
    x_ = std::move(x);
    if (x_->held) askTargets(XCB_CURRENT_TIME);
    // Waiting for the replies above may already have moved events from the socket into xcb's
    // queue, where the notifier can't see them. This extra pass picks them up.
    QMetaObject::invokeMethod(this, &ClipboardOffer::read, Qt::QueuedConnection);
}

ClipboardOffer::~ClipboardOffer() = default;

ClipboardOffer& ClipboardOffer::shared() {
    // Created at the first call as a child of qApp, which deletes it.
    static ClipboardOffer* instance = new ClipboardOffer(qApp);
    return *instance;
}

// read() disables the notifier when the connection breaks, so this turns false then although x_
// remains.
bool ClipboardOffer::watching() const { return x_ && x_->notifier && x_->notifier->isEnabled(); }

bool ClipboardOffer::local() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && (!onX11() || clipboard->ownsClipboard());
}

bool ClipboardOffer::hasText() const {
    if (local()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    }
    return x_ && x_->known == X::Known::text;
}

bool ClipboardOffer::answered() const { return local() || (x_ && x_->known != X::Known::unknown); }

// Needs x_. The time is that of the change of holder, or XCB_CURRENT_TIME for the holder found at
// startup.
void ClipboardOffer::askTargets(quint32 time) {
    x_->askedAt = time;
    x_->convert(x_->targets, x_->targetsProperty, time);
}

void ClipboardOffer::fetchText(QObject* context, std::function<void(const QString&)> done, int timeoutMs) {
    fetch(QClipboard::Clipboard, context, std::move(done), timeoutMs);
}

void ClipboardOffer::fetchSelectedText(QObject* context, std::function<void(const QString&)> done, int timeoutMs) {
    fetch(QClipboard::Selection, context, std::move(done), timeoutMs);
}

void ClipboardOffer::fetch(int mode, QObject* context, std::function<void(const QString&)> done, int timeoutMs) {
    if (!done) return;
    const bool selection = mode == QClipboard::Selection;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Both branches are true only with a non-null clipboard, so it can be used below without
    // another check.
    if (selection ? clipboard && (!onX11() || clipboard->ownsSelection()) : local()) {
        const QMimeData* data = clipboard->mimeData(selection ? QClipboard::Selection : QClipboard::Clipboard);
        done(data ? data->text() : QString());
        return;
    }
    // Only the holder of CLIPBOARD is followed. For PRIMARY the request is always sent, and a
    // missing holder shows up as a refusal.
    if (!x_ || (!selection && !x_->held)) {
        QMetaObject::invokeMethod(
            this, [context = QPointer<QObject>(context), done = std::move(done)] {
                if (context) done(QString());
            },
            Qt::QueuedConnection);
        return;
    }
    // One transfer at a time: the newest ask wins.
    const xcb_atom_t which = selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : x_->clipboard;
    // Those waiting for the other selection get an empty text now. An ask for the same selection
    // joins the running transfer instead and shares its result and its remaining time; its own
    // `timeoutMs` is not used.
    if (x_->fetching && x_->fetchSelection != which) giveUp();
    x_->waiting.append({QPointer<QObject>(context), std::move(done)});
    if (x_->fetching) return;
    x_->fetching = true;
    x_->incremental = false;
    x_->received.clear();
    x_->fetchSelection = which;
    x_->fetchProperty = selection ? x_->selectionProperty : x_->textProperty;
    x_->fetchTarget = x_->utf8;
    x_->convert(x_->utf8, x_->fetchProperty, XCB_CURRENT_TIME, which);
    // One limit for the whole transfer: neither the second try with STRING nor the arrival of a
    // piece restarts it.
    x_->timeout.start(std::max(0, timeoutMs));
}

void ClipboardOffer::giveUp() {
    if (!x_ || !x_->fetching) return;
    x_->fetching = false;
    x_->incremental = false;
    x_->received.clear();
    x_->timeout.stop();
    // The list is taken out and the state reset before the calls, because a callback may ask for
    // text again and that must start a fresh transfer.
    const QList<X::Waiting> waiting = std::exchange(x_->waiting, {});
    for (const X::Waiting& w : waiting)
        if (w.context) w.done(QString());
}

void ClipboardOffer::read() {
    if (!x_ || !x_->notifier) return;
    X& x = *x_;
    bool knownChanged = false;
    std::optional<QString> text;  // a finished transfer
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) {
        // The top bit marks events sent by another client. SelectionNotify comes that way from the
        // holder, so it would not be recognised with the bit left in.
        const uint8_t type = event->response_type & 0x7f;
        if (type == x.xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY) {
            auto* e = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            if (e->selection == x.clipboard) {
                // What was known belonged to the previous holder. With no holder the answer is
                // settled at once, without a request.
                x.held = e->owner != XCB_WINDOW_NONE;
                x.known = x.held ? X::Known::unknown : X::Known::noText;
                knownChanged = true;
                if (x.held) askTargets(e->timestamp);
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            auto* e = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (e->requestor != x.window) {
                // Not ours.
            } else if (e->target == x.targets && e->selection == x.clipboard) {
                // An answer to an older question is of an earlier holder.
                if (e->time == x.askedAt && x.known == X::Known::unknown) {
                    bool offersText = false;
                    if (e->property != XCB_ATOM_NONE) {
                        if (auto got = x.take(e->property, kMaxTargets * 4)) {
                            const QByteArray& bytes = got->second;
                            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(bytes.constData());
                            // A name that could not be interned sits in textTargets as
                            // XCB_ATOM_NONE, so a zero in the list must not count as a match.
                            for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(xcb_atom_t)); ++i)
                                if (atoms[i] != XCB_ATOM_NONE && x.textTargets.contains(atoms[i])) offersText = true;
                        }
                    }
                    x.known = offersText ? X::Known::text : X::Known::noText;
                    knownChanged = true;
                }
            } else if (x.fetching && e->selection == x.fetchSelection && e->target == x.fetchTarget) {
                if (e->property == XCB_ATOM_NONE) {
                    // No UTF-8: Latin-1 then, which every holder of text offers.
                    if (x.fetchTarget == x.utf8) {
                        // The same property and timer serve the second try; changing fetchTarget
                        // makes read() accept the answer to it.
                        x.fetchTarget = XCB_ATOM_STRING;
                        x.convert(XCB_ATOM_STRING, x.fetchProperty, XCB_CURRENT_TIME, x.fetchSelection);
                    } else {
                        text = QString();
                    }
                } else if (auto got = x.take(e->property, kMaxTextBytes)) {
                    if (got->first == x.incr) {
                        // Sent in pieces, each announced by a new value of the
                        // property; deleting it (done by take) asks for the first.
                        x.incremental = true;
                        // The notice for the INCR property itself comes before this event and is
                        // passed over, as `incremental` is still false then.
                        x.received.clear();
                    } else {
                        // The type of the property decides, not the target asked for: STRING is
                        // Latin-1, and anything else is read as UTF-8.
                        text = got->first == XCB_ATOM_STRING ? QString::fromLatin1(got->second)
                                                             : QString::fromUtf8(got->second);
                    }
                } else {
                    text = QString();
                }
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Deleting the property raises a notice too, with another state; only a new value
            // brings a piece.
            if (x.fetching && x.incremental && e->window == x.window && e->atom == x.fetchProperty &&
                e->state == XCB_PROPERTY_NEW_VALUE) {
                if (auto got = x.take(x.fetchProperty, kMaxTextBytes)) {
                    // An empty piece marks the end of the transfer.
                    if (got->second.isEmpty()) {
                        text = x.fetchTarget == XCB_ATOM_STRING ? QString::fromLatin1(x.received)
                                                                : QString::fromUtf8(x.received);
                    } else if (quint64(x.received.size()) + got->second.size() > kMaxTextBytes) {
                        // The limit holds for the sum: with 60 MiB received, a piece of 4 MiB
                        // still fits, while one of 5 MiB ends the transfer with empty text.
                        text = QString();
                    } else {
                        x.received += got->second;
                    }
                } else {
                    text = QString();
                }
            }
        }
        std::free(event);
        // Deliver the finished text before later events are handled.
        if (text) break;
    }
    if (xcb_connection_has_error(x.c)) {
        // A broken connection can leave the socket readable for good, and the notifier would then
        // fire without end.
        x.notifier->setEnabled(false);
        x.known = X::Known::unknown;
        knownChanged = true;
        if (x.fetching) text = QString();
    }
    // The callbacks may destroy this object, so `self` is checked before it is used again.
    QPointer<ClipboardOffer> self(this);
    if (text) {
        // Reset before the callbacks, so that a fetch made from one of them starts anew instead of
        // joining the finished transfer.
        x.fetching = false;
        x.incremental = false;
        x.received.clear();
        x.timeout.stop();
        const QList<X::Waiting> waiting = std::exchange(x.waiting, {});
        for (const X::Waiting& w : waiting)
            if (w.context) w.done(*text);
        // Events after the finished transfer wait in the queue.
        if (self) QMetaObject::invokeMethod(this, &ClipboardOffer::read, Qt::QueuedConnection);
    }
    if (self && knownChanged) Q_EMIT changed();
}

}  // namespace pictova
