#pragma once
// Puts a finished picture, or text read from one, on the system clipboard.

#include <QImage>
#include <QString>

namespace pictova::Clipboard {

// Replaces whatever the clipboard held with the picture, as PNG data
// ("image/png") and as an image. Only the PNG data is kept; the image is
// decoded from it for each reader that asks. When PNG encoding fails only
// the image is offered. Main thread only.
void copy(const QImage& picture);

// Replaces whatever the clipboard held with the text, as plain text. Main
// thread only.
void copyText(const QString& text);

}  // namespace pictova::Clipboard
