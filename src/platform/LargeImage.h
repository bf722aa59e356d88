#pragma once
// Pictures the size of a whole display are written once, at full size, right
// when they are made. Their pixels go into memory advised for huge pages, and
// the memory of such a picture is kept for a while after it is gone, so that
// the next grab writes to pages that are already there instead of taking
// thousands of page faults.

#include <QImage>
#include <QSize>

namespace pictova::LargeImage {

// An uninitialised picture of the size and format; an ordinary QImage when it
// is small or the memory cannot be mapped. Null when the size is empty.
QImage make(const QSize& size, QImage::Format format);

// Gives the kept memory back to the system.
void trim();

}  // namespace pictova::LargeImage
