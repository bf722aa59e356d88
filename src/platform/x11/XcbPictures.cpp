/*
 * Copies pixels from an X drawable into a QImage and paints the pointer over them. A read looks up
 * the pixel layout, has the server deliver the raw image through shared memory or, failing that,
 * over the connection, and converts it row by row. The shared segment is kept between reads and
 * overwritten by the next one, so the conversion copies the pixels out before returning.
 */
#include "platform/x11/XcbPictures.h"

#include "platform/LargeImage.h"

#include <QPainter>
#include <QSysInfo>
#include <QtEndian>

#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace pictova {

ShmSegment::~ShmSegment() { release(); }

// Our own mapping is dropped even when the connection is gone; only the server's half needs it.
// Clearing addr_ makes a second call harmless.
void ShmSegment::release() {
    if (!addr_) return;
    if (session_.connected()) {
        xcb_shm_detach(session_.conn(), seg_);
        xcb_flush(session_.conn());
    }
    shmdt(addr_);
    addr_ = nullptr;
    size_ = 0;
}

// The segment grows but does not shrink: after an 8 MB grab, a 2 MB one reuses it. Growing
// replaces it, so earlier results of data() and id() are no longer valid.
bool ShmSegment::reserve(size_t bytes) {
    if (!session_.connected() || !session_.hasShm() || bytes == 0) return false;
    if (addr_ && size_ >= bytes) return true;
    release();
    const int shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmid < 0) return false;
    void* addr = shmat(shmid, nullptr, 0);
    // shmat reports failure as -1, not as null. The segment must be removed by hand here, since it
    // would otherwise outlive the process.
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(shmid, IPC_RMID, nullptr);
        return false;
    }
    xcb_connection_t* c = session_.conn();
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    // The checked call waits for the server's answer, so the server has attached before the
    // segment is marked for removal.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(shmid), 0));
    // Marked for removal now; the kernel frees it when both sides detach.
    shmctl(shmid, IPC_RMID, nullptr);
    if (error) {
        // A server on another machine cannot see our memory: use GetImage.
        std::free(error);
        shmdt(addr);
        session_.disableShm();
        return false;
    }
    seg_ = seg;
    addr_ = static_cast<uchar*>(addr);
    size_ = bytes;
    return true;
}

namespace XcbPictures {

namespace {

qsizetype bytesPerLine(int width, const XcbSession::PixelLayout& l) {
    const qsizetype bits = qsizetype(width) * l.bitsPerPixel;
    const qsizetype pad = l.scanlinePad > 0 ? l.scanlinePad : 32;
    // Rounds the row up to the server's padding unit: 3 pixels of 16 bits are 48 bits, padded to
    // 64, which makes 8 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

}  // namespace

QImage fromZPixmap(const uchar* data, size_t length, int width, int height,
                   const XcbSession::PixelLayout& l) {
    if (!data || width <= 0 || height <= 0) return {};
    const qsizetype bpl = bytesPerLine(width, l);
    // This check lets the loops below read full rows without testing bounds again.
    if (length < size_t(bpl) * size_t(height)) return {};
    // Pixels need their bytes swapped only when the server's order differs from this machine's.
    const bool swap = l.lsbFirst != (QSysInfo::ByteOrder == QSysInfo::LittleEndian);

    if (l.bitsPerPixel == 32) {
        const bool rgb = l.redMask == 0xff0000 && l.greenMask == 0xff00 && l.blueMask == 0xff;
        const bool bgr = l.redMask == 0xff && l.greenMask == 0xff00 && l.blueMask == 0xff0000;
        if (!rgb && !bgr) return {};
        const bool alpha = l.depth == 32;
        QImage out = LargeImage::make(QSize(width, height),
                                      alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (out.isNull()) return {};
        for (int y = 0; y < height; ++y) {
            const uchar* row = data + qsizetype(y) * bpl;
            auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
            // Rows are copied one at a time because source and QImage may pad them differently;
            // the pixels are then corrected in place.
            std::memcpy(dst, row, size_t(width) * 4);
            for (int x = 0; x < width; ++x) {
                quint32 v = swap ? qbswap(dst[x]) : dst[x];
                // Exchanges red and blue and leaves the other two bytes alone: 0x00112233 becomes
                // 0x00332211.
                if (bgr) v = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
                // Without an alpha channel the top byte is whatever the server left there.
                dst[x] = alpha ? v : (v | 0xff000000u);
            }
        }
        return out;
    }

    if (l.bitsPerPixel == 16 && l.redMask == 0xf800 && l.greenMask == 0x07e0 && l.blueMask == 0x001f) {
        QImage out = LargeImage::make(QSize(width, height), QImage::Format_RGB16);
        if (out.isNull()) return {};
        for (int y = 0; y < height; ++y) {
            auto* dst = reinterpret_cast<quint16*>(out.scanLine(y));
            std::memcpy(dst, data + qsizetype(y) * bpl, size_t(width) * 2);
            if (swap)
                for (int x = 0; x < width; ++x) dst[x] = qbswap(dst[x]);
        }
        return out;
    }
    return {};
}

QImage read(XcbSession& session, xcb_drawable_t drawable, const QRect& area, int depth,
            xcb_visualid_t visual, ShmSegment* shm) {
    if (!session.connected() || area.isEmpty()) return {};
    // Sizes are narrowed to 16 bits below, where a width of 70000 would wrap to 4464.
    if (area.width() > 0x7fff || area.height() > 0x7fff) return {};
    const std::optional<XcbSession::PixelLayout> l = session.layout(depth, visual);
    if (!l) return {};
    xcb_connection_t* c = session.conn();
    const auto x = int16_t(area.x()), y = int16_t(area.y());
    const auto w = uint16_t(area.width()), h = uint16_t(area.height());

    const size_t bytes = size_t(bytesPerLine(w, *l)) * h;
    if (shm && session.hasShm() && shm->reserve(bytes)) {
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_shm_get_image_reply_t> r(xcb_shm_get_image_reply(
            c, xcb_shm_get_image(c, drawable, x, y, w, h, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, shm->id(), 0),
            &error));
        // The smaller of the two sizes keeps the conversion inside the segment. A reply of another
        // depth would not fit the layout and goes on to GetImage.
        if (r && r->depth == depth) return fromZPixmap(shm->data(), std::min<size_t>(r->size, shm->size()), w, h, *l);
        // The error is null when a reply came with the wrong depth, and freeing null does nothing.
        std::free(error);
        // Fall back to GetImage below.
    }

    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_image_reply_t> r(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, w, h, ~0u), &error));
    if (!r) {
        std::free(error);
        return {};
    }
    if (r->depth != depth) return {};
    return fromZPixmap(xcb_get_image_data(r.get()), size_t(xcb_get_image_data_length(r.get())), w, h, *l);
}

void drawPointer(XcbSession& session, QImage& image, const QPoint& origin) {
    if (!session.connected() || !session.hasXfixes() || image.isNull()) return;
    xcb_connection_t* c = session.conn();
    XcbReply<xcb_xfixes_get_cursor_image_reply_t> r(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!r || r->width == 0 || r->height == 0) return;
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(r.get());
    // Makes sure that the reply really holds width times height words before they are wrapped as
    // an image.
    if (count < int(r->width) * int(r->height)) return;
    // 32-bit premultiplied ARGB words, as QImage keeps them.
    const QImage pointer(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(r.get())),
                         r->width, r->height, int(r->width) * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // The hotspot, not the corner, sits at the pointer's position. At (500, 300) with hotspot (4,
    // 4) and origin (400, 200) the picture is drawn at (96, 96); the painter clips what falls
    // outside.
    p.drawImage(QPoint(r->x - r->xhot - origin.x(), r->y - r->yhot - origin.y()), pointer);
}

}  // namespace XcbPictures

}  // namespace pictova
