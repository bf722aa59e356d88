#pragma once
// Encoding pictures and replacing files in one piece, shared by every writer.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace pictova::Files {

// The picture as PNG data; nothing for a null picture or a failed encoding.
std::optional<QByteArray> encodePng(const QImage& picture);

// The first picture of a file of ours (a capture, thumbnail or mask) in the
// format; nothing when it can't be read or is larger than PictureLimits
// allow. Reads pictures of any size the application can make.
std::optional<QImage> readPicture(const QString& path, QImage::Format format);

// Replaces the file as a whole: a failed or interrupted write leaves the old one.
bool writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace pictova::Files
