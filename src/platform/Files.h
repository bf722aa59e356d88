#pragma once
// Encoding pictures and replacing files in one piece, shared by every writer.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/PictureLimits.h"

#include <functional>
#include <optional>

namespace pictova::Files {

// The picture as PNG data; nothing for a null picture or a failed encoding.
std::optional<QByteArray> encodePng(const QImage& picture);

// The first picture of a file of ours (a capture, thumbnail or mask) in the
// format; nothing when it can't be read or is larger than PictureLimits
// allow. Reads pictures of any size the application can make.
std::optional<QImage> readPicture(const QString& path, QImage::Format format);

// The same for the plain file at `path` inside `folder`, opened as
// readInside opens it (no link, nothing but a plain file), and only when the
// picture's longer side is at most `maxSide`. Safe on any thread.
std::optional<QImage> readPictureInside(const QString& path, const QString& folder, QImage::Format format,
                                        int maxSide = PictureLimits::kMaxSide);

// A picture of ours read as readPictureInside reads it, but decoded straight
// at the size that `sizeFor` gives for its full size, when that is smaller:
// the decoder reduces it row by row, so the whole picture is never held in
// memory. The picture's full size must be within PictureLimits. Gives the
// reduced picture and the full size. Safe on any thread.
struct ScaledPicture {
    QImage image;
    QSize fullSize;
};
std::optional<ScaledPicture> readScaledPictureInside(const QString& path, const QString& folder, QImage::Format format,
                                                     const std::function<QSize(QSize)>& sizeFor);

// Replaces the file as a whole: a failed or interrupted write leaves the old
// one. The new content is written to "path.pictova-tmp.XXXXXX" beside it
// (six letters or digits; a name too long for that tail to fit within 255
// bytes is cut short before it, between two characters), renamed into place, and the folder synced so that
// the rename survives a power cut. A link or anything but a plain file at
// `path` is refused, never followed.
bool writeAtomically(const QString& path, const QByteArray& bytes);

// Where a file that is read and written whole by another library (the
// settings file) may be used: `path` when nothing is there yet or a plain
// file is, or the plain file that a link at `path` leads to (a link made by a
// dotfile manager keeps working, and the file it leads to is written). Nothing
// for anything else there, with what it is in `what` ("a pipe", "a device",
// "a socket", "a folder", "a link that leads nowhere"): it must be left
// alone, never opened, as opening a pipe waits for a writer. Never waits.
std::optional<QString> plainFileAt(const QString& path, QString* what = nullptr);

// Called on the writing thread with the path of each file that
// writeAtomically is about to sync to disk; nothing by default. Stands in for
// a slow disk in tests. Set it only while no write is under way.
void setSyncHook(std::function<void(const QString& path)> hook);

// True when `name` is a temporary file that writeAtomically makes for the
// file named `of`, and nothing else.
bool isTemporaryName(const QString& name, const QString& of);

// The content of the plain file at `path`, which must lie inside `folder`
// (links in the folder's own path are allowed): opened without following a
// link at `path`, and checked by where the opened file really is, so that a
// link swapped in between can't lead elsewhere. Nothing for a link, a
// missing or unreadable file, one outside the folder, or one larger than
// `maxBytes`.
std::optional<QByteArray> readInside(const QString& path, const QString& folder, qint64 maxBytes);

}  // namespace pictova::Files
