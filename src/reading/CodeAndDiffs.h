#pragma once
// Mends of code, paths, shell lines and diffs: versions in paths, dollar
// signs of prompts and templates, and hunk headers. The ink is a stretched
// grey picture (dark below 128) whose top-left pixel lies at `offset` in the
// picture; boxes are in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::CodeAndDiffs {

// In evenly spaced text, reads the l or i of a version in a path ("/api/vl/",
// "/vi/users") as the digit 1 where its ink is more like the line's own ones
// than like its own small l's or i's.
void mendVersionOnes(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a glyph read as a capital S as a dollar sign where its ink reaches
// above the line's capitals and below their feet, as a dollar's stroke does;
// before an opening brace, where a dollar sign is at home, a pixel below the
// feet is enough.
void mendDollarSigns(OCR::Line& line, const QImage& stretched, QPoint offset);

// A diff's hunk header ("@@ -47,9 +47,12 @@ jobs:") opens and closes its
// line ranges with two at signs; the recogniser now and then reads one of
// the pairs, drawn close together, as a single "@". The missing sign is put
// back, each of the two taking half of the box read for the one.
void mendHunkHeaders(OCR::Line& line);

}  // namespace pictova::CodeAndDiffs
