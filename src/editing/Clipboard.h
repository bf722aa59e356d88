#pragma once
// Puts a finished picture on the system clipboard.

#include <QImage>

namespace pictova::Clipboard {

// Replaces whatever the clipboard held with the picture, as PNG data
// ("image/png") and as an image. When PNG encoding fails only the image is
// offered. Main thread only.
void copy(const QImage& picture);

}  // namespace pictova::Clipboard
