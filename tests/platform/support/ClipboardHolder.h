#pragma once
// Another program on the display that takes CLIPBOARD, over an X connection
// of its own: one that answers requests for its formats and its text (in
// pieces, as the INCR protocol sends large texts, when asked to), or a hung
// one that never reads what it is asked. It lists what it was asked, by the
// name of the property each request named.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pictova::testing {

class ClipboardHolder : public QObject {
public:
    enum class Mode { answers, hung };

    // `targets` are the formats offered besides TARGETS; the text is sent for
    // UTF8_STRING and STRING. With `piece` > 0, a text longer than that is
    // sent in pieces of that many bytes.
    ClipboardHolder(Mode mode, const QStringList& targets, const QByteArray& text = {}, int piece = 0)
        : mode_(mode), text_(text), piece_(piece) {
        c_ = xcb_connect(nullptr, nullptr);
        if (!c_ || xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        targetsAtom_ = atom("TARGETS");
        incr_ = atom("INCR");
        utf8_ = atom("UTF8_STRING");
        for (const QString& t : targets) targets_.append(atom(t.toUtf8().constData()));
        if (mode_ == Mode::answers) {
            notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, &ClipboardHolder::serve);
        }
    }
    ~ClipboardHolder() override {
        notifier_.reset();
        if (c_) xcb_disconnect(c_);
    }

    // Takes the clipboard (or another selection, such as PRIMARY); true when
    // the server says it is ours.
    bool take(const char* selection = "CLIPBOARD") {
        if (!c_ || xcb_connection_has_error(c_)) return false;
        const xcb_atom_t which = atom(selection);
        xcb_set_selection_owner(c_, window_, which, XCB_CURRENT_TIME);
        auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, which), nullptr);
        const bool ours = r && r->owner == window_;
        std::free(r);
        return ours;
    }

    // Gives the clipboard up by closing the connection, as a program that
    // exits does.
    void quit() {
        notifier_.reset();
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
    }

    // The property names of every request so far. A hung holder reads them
    // only now, after the server has handled everything sent to it.
    QStringList requests() {
        if (mode_ == Mode::hung && c_) {
            std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    asked_ << name(reinterpret_cast<xcb_selection_request_event_t*>(e)->property);
                std::free(e);
            }
        }
        return asked_;
    }

private:
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        int offset;
    };

    xcb_atom_t atom(const char* n) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(n)), n), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    QString name(xcb_atom_t a) {
        auto* r = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr);
        const QString out = r ? QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r)) : QString();
        std::free(r);
        return out;
    }

    void notify(const xcb_selection_request_event_t* req, xcb_atom_t property) {
        xcb_selection_notify_event_t ev{};
        ev.response_type = XCB_SELECTION_NOTIFY;
        ev.time = req->time;
        ev.requestor = req->requestor;
        ev.selection = req->selection;
        ev.target = req->target;
        ev.property = property;
        xcb_send_event(c_, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    }

    void answer(const xcb_selection_request_event_t* req) {
        asked_ << name(req->property);
        const xcb_atom_t property = req->property == XCB_ATOM_NONE ? req->target : req->property;
        const bool text = (req->target == utf8_ || req->target == XCB_ATOM_STRING) && targets_.contains(req->target);
        if (req->target == targetsAtom_) {
            QList<xcb_atom_t> all{targetsAtom_};
            all += targets_;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req->requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(all.size()), all.constData());
            notify(req, property);
        } else if (text && piece_ > 0 && text_.size() > piece_) {
            // Watch the requestor's property: each deletion asks for the next piece.
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c_, req->requestor, XCB_CW_EVENT_MASK, &mask);
            const uint32_t size = uint32_t(text_.size());
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req->requestor, property, incr_, 32, 1, &size);
            transfers_.append({req->requestor, property, req->target, 0});
            notify(req, property);
        } else if (text) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req->requestor, property, req->target, 8,
                                uint32_t(text_.size()), text_.constData());
            notify(req, property);
        } else {
            notify(req, XCB_ATOM_NONE);
        }
    }

    void nextPiece(const xcb_property_notify_event_t* e) {
        for (qsizetype i = 0; i < transfers_.size(); ++i) {
            Transfer& t = transfers_[i];
            if (t.requestor != e->window || t.property != e->atom) continue;
            const int n = std::min<int>(piece_, int(text_.size()) - t.offset);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                                text_.constData() + t.offset);
            t.offset += n;
            if (n == 0) transfers_.removeAt(i);  // the empty piece ends it
            return;
        }
    }

    void serve() {
        if (!c_) return;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) answer(reinterpret_cast<xcb_selection_request_event_t*>(e));
            if (type == XCB_PROPERTY_NOTIFY) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (p->state == XCB_PROPERTY_DELETE) nextPiece(p);
            }
            std::free(e);
        }
        xcb_flush(c_);
    }

    Mode mode_;
    QByteArray text_;
    int piece_ = 0;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targetsAtom_ = 0, incr_ = 0, utf8_ = 0;
    QList<xcb_atom_t> targets_;
    QList<Transfer> transfers_;
    QStringList asked_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pictova::testing
