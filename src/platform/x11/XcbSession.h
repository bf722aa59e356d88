#pragma once
// One xcb connection with what the display-server code needs to keep about
// it: the screen, the interned atoms and the extensions found at start.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace pictova {

// Frees an xcb reply.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

class XcbSession {
public:
    explicit XcbSession(const QByteArray& displayName);
    ~XcbSession();
    XcbSession(const XcbSession&) = delete;
    XcbSession& operator=(const XcbSession&) = delete;

    bool connected() const { return conn_ != nullptr; }
    xcb_connection_t* conn() const { return conn_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_ ? screen_->root : xcb_window_t(XCB_WINDOW_NONE); }
    QRect rootRect() const;

    struct Atoms {
        xcb_atom_t clientListStacking, clientList, activeWindow, currentDesktop, wmDesktop, wmPid,
            netWmName, utf8String, windowType, typeNormal, typeDialog, wmState, stateHidden,
            stateAbove, stateBelow, frameExtents, gtkFrameExtents, opacity, compositor;
    };
    const Atoms& atoms() const { return atoms_; }

    bool hasRandr() const { return randrMinor_ >= 2 || randrMajor_ > 1; }
    bool hasRandrMonitors() const { return randrMajor_ > 1 || (randrMajor_ == 1 && randrMinor_ >= 5); }
    bool hasShm() const { return shm_; }
    void disableShm() { shm_ = false; }
    bool hasXfixes() const { return xfixes_; }
    bool hasComposite() const { return composite_; }

    // The pixel layout of a drawable of the given depth and visual.
    struct PixelLayout {
        int depth = 0;
        int bitsPerPixel = 0;
        int scanlinePad = 32;
        quint32 redMask = 0, greenMask = 0, blueMask = 0;
        bool lsbFirst = true;
    };
    std::optional<PixelLayout> layout(int depth, xcb_visualid_t visual) const;
    xcb_visualid_t rootVisual() const { return screen_ ? screen_->root_visual : 0; }

    // Typed property reads; nothing when the property is missing or of
    // another form.
    std::vector<quint32> cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                   uint32_t maxItems = 1024);
    QString text(xcb_window_t w, xcb_atom_t property);
    QString atomName(xcb_atom_t atom);

    // A round trip: the server has handled every request sent before it.
    void roundTrip();

private:
    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    Atoms atoms_{};
    int randrMajor_ = 0, randrMinor_ = 0;
    bool shm_ = false, xfixes_ = false, composite_ = false;
};

// Turns the bytes of a property of type STRING, UTF8_STRING or COMPOUND_TEXT
// into text, dropping a trailing NUL.
QString textFromProperty(const char* bytes, int length, bool utf8);

}  // namespace pictova
