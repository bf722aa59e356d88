#pragma once
// Every mend of one read line by the ink it was read from, in the order they
// build on each other: first the words (borders out, spaces judged), then
// their boxes on the ink, then the characters. The ink is a stretched grey
// picture (dark below 128) whose top-left pixel lies at `offset` in the
// picture.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::LineMends {

void apply(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::LineMends
