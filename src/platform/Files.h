#pragma once
// Encoding pictures and replacing files in one piece, shared by every writer.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace pictova::Files {

// The picture as PNG data; nothing for a null picture or a failed encoding.
std::optional<QByteArray> encodePng(const QImage& picture);

// Replaces the file as a whole: a failed or interrupted write leaves the old one.
bool writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace pictova::Files
