#pragma once
// Grey pictures prepared for the recognition engine. Screen text is small,
// often grey on grey and sits in fields and cells with borders; the engine
// reads best dark text on white paper at a line height of a few dozen pixels.

#include <QImage>
#include <QList>
#include <QRect>

namespace pictova::TextContrast {

// A copy of an 8-bit grey picture (dark text on light paper) in which the ink
// of every neighbourhood is stretched to black against its paper, so that
// faint grey text stands out as clearly as black text for layout analysis.
// Flat areas become white.
QImage stretchedLocally(const QImage& grey);

// Takes the thin straight rules (borders of fields and cells, grid and
// separator lines) out of a grey picture and its stretched copy: they are
// painted over with the paper beside them.
void removeRules(QImage& grey, QImage& stretched);

// Paints white every connected run of ink (dark below 128) of a stretched
// picture that reaches into one of the areas.
void eraseShapesTouching(QImage& stretched, const QList<QRect>& areas);

// Rows of letter-sized ink that none of the `known` rectangles covers, joined
// into lines as a reader would: a safety net for lines that layout analysis
// leaves out. Each is at least two marks, or one mark of letters that touch,
// wider than high; or one to three characters alone on their row, or a
// character or two of the page's line height standing apart (a line number,
// a closing brace). And rows of three or more hyphens drawn apart, which
// layout analysis takes for rules.
QList<QRect> inkLinesOutside(const QImage& stretched, const QList<QRectF>& known);

// Where a line's stretch begins with a filled round or square shape far
// taller than the text after it (a call button, an avatar), the rectangle
// of the text's ink; a null rectangle otherwise. Read with the shape, such a line is scaled to the shape's
// height, and its text comes out small and often wrong. The rectangle
// starts right after the shape, with the paper before the text.
QRect textAfterShape(const QImage& stretched, const QRect& line);

// How much further left than `reach` pixels a line's reading should start to
// take in a dash standing alone before it, a space away ("- name:" in a
// list, whose lone hyphen layout analysis leaves out): a short flat mark at
// the middle of the line's height, with paper between it and the line and
// before it. 0 when there is none.
int dashBefore(const QImage& stretched, const QRect& line, int reach);

// One line of text, ready to read, and how its pixels map back.
struct LineImage {
    QImage image;        // 8-bit grey, dark on white, with a white margin
    double scale = 1;    // line image pixels per picture pixel
    QPointF origin;      // the picture point of the line image's top-left corner
};

// The part `crop` of an 8-bit grey picture as one line to read: its paper
// made white and its darkest ink black (whichever way round the crop is),
// enlarged so that the crop is about `height` pixels high (never shrunk, at
// most 6 times), with a white margin. A null image when the crop is empty.
LineImage lineForReading(const QImage& grey, const QRect& crop, int height);

}  // namespace pictova::TextContrast
