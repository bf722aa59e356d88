#pragma once
// The pictures of the user's stamp files, kept for the life of the process
// (until the stamp is removed or the stamp folder changes). A raster picture
// is decoded at most at the size it is drawn at, and read again only when it
// is drawn larger than it was read. Safe to use from any thread: the cache is
// locked only around lookups and updates, never while a file is read.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace pictova::StampPictures {

// A stamp file's picture: pixels, or the SVG document drawn at any size.
struct Picture {
    QImage raster;  // possibly reduced from the natural size
    QByteArray svg;
    QSizeF size;  // natural size; may be empty for an SVG without one
};

// The path of the stamp file that a "file:" reference names, when the name is
// a plain file name (no separator, not "." or "..") and, where the file
// exists, its resolved path lies inside the stamp folder. Nothing otherwise.
std::optional<QString> pathOf(const QString& ref);

// The picture of a "file:" reference, good for drawing fitted into a box of
// `box` device pixels (empty: at its natural size): from the cache when the
// cached one is large enough, else read from the stamp folder (PNG, JPEG,
// TIFF and other raster formats Qt reads, SVG, and the first page of a PDF)
// at that size and cached. A failed read drops any cache entry and gives
// nothing, so the next call tries the file again.
std::shared_ptr<const Picture> get(const QString& ref, QSizeF box = QSizeF());
// The cached picture when it is good for `box`; nothing (and no read) else.
std::shared_ptr<const Picture> cached(const QString& ref, QSizeF box);

void forget(const QString& ref);
void clear();

// Draws the picture into the target rectangle, smoothly scaled.
void draw(QPainter& p, const Picture& picture, const QRectF& target);

}  // namespace pictova::StampPictures
