#pragma once
// What stands beside text without being text: a terminal's or a list's
// scroll bar (a stippled trough with its thumb), a window's frame, the
// border of a gutter. Left in the picture, layout analysis takes such a bar
// for the first letters of every line beside it ("|log", "[E|log") and cuts
// the lines' words apart at it. A bar is told from text by its ink: it runs
// on down the picture, row after row, far longer than any letter is tall,
// where even the tallest letters of lines set one under the other leave
// rows of paper between them.

#include <QImage>
#include <QList>
#include <QRect>

namespace pictova::SideBars {

// The bars of a stretched picture (dark ink on white paper): strips a few
// pixels wide whose every column holds ink, with at most one row of paper
// at a time, over a run much taller than a line of text. One rectangle per
// bar, in pixels.
QList<QRect> find(const QImage& stretched);

// Paints the bars out of a grey picture and its stretched copy: white in
// the stretched one, the paper beside the bar in the grey one.
void erase(QImage& grey, QImage& stretched);

}  // namespace pictova::SideBars
