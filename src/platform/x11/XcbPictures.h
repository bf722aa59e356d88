#pragma once
// Reading pixels from the X server: GetImage or MIT-SHM, the conversion of
// the server's pixel layout into a QImage, and the pointer drawn on top.

#include "platform/x11/XcbSession.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/shm.h>

namespace pictova {

// A shared-memory segment the server writes pictures into, grown on demand
// and reused across grabs.
class ShmSegment {
public:
    explicit ShmSegment(XcbSession& session) : session_(session) {}
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // Makes room for `bytes`; false when shared memory cannot be used.
    bool reserve(size_t bytes);
    xcb_shm_seg_t id() const { return seg_; }
    const uchar* data() const { return addr_; }
    size_t size() const { return size_; }

private:
    void release();
    XcbSession& session_;
    xcb_shm_seg_t seg_ = 0;
    uchar* addr_ = nullptr;
    size_t size_ = 0;
};

namespace XcbPictures {

// Copies a ZPixmap image of the given layout into a QImage: RGB32 or RGBX8888
// for depths up to 24 (alpha forced opaque), premultiplied ARGB32 or RGBA8888
// for depth 32, RGB16 for 5-6-5 pixels. A null image for any other layout or
// when `length` is too short.
QImage fromZPixmap(const uchar* data, size_t length, int width, int height,
                   const XcbSession::PixelLayout& layout);

// The pixels of `area` (in the drawable's coordinates) of a drawable with the
// given depth and visual; through `shm` when it is given and works.
QImage read(XcbSession& session, xcb_drawable_t drawable, const QRect& area, int depth,
            xcb_visualid_t visual, ShmSegment* shm);

// Draws the pointer's current picture onto `image`, whose top-left pixel is
// at `origin` in root-window pixels. Nothing when XFixes is missing.
void drawPointer(XcbSession& session, QImage& image, const QPoint& origin);

}  // namespace XcbPictures

}  // namespace pictova
