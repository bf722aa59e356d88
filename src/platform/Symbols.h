#pragma once
// Named symbols (the dotted names such as "checkmark.circle.fill" or
// "text.viewfinder" that tool buttons, messages, menus and stamps use),
// drawn from the Material Icons font through one table of ours.
//
// Every symbol is designed on a 24-unit square. A symbol has a body and, for
// some, an inner part: the "…circle.fill" forms are a disc with a glyph on it,
// and a few filled shapes ("exclamationmark.triangle.fill",
// "delete.left.fill") have a patch behind the glyph's cut-out. Drawn in one
// colour the inner part is cut out of the body; drawn with two colours the
// inner part takes the first (primary) colour and the body the second.
//
// A name that is not in the table draws nothing.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace pictova::Symbols {

// True when the table has the name and its glyphs could be loaded.
bool has(const QString& name);

// Every name of the table, sorted.
QStringList names();

// Draws the symbol so that its 24-unit square fills the largest square that
// fits in `box`, centred. `weight` thickens the strokes above normal (the
// font has one weight). With only `primary` valid the whole symbol takes that
// colour (inner parts cut out); with `secondary` valid as well, inner parts
// take `primary` and bodies `secondary`. Colours keep their own alpha.
// Returns false, drawing nothing, for an unknown name or an empty box.
bool draw(QPainter& p, const QString& name, const QRectF& box, QFont::Weight weight,
          const QColor& primary, const QColor& secondary = QColor());

// The symbol as a square picture of `pointSize` logical pixels at the given
// pixel ratio (RGBA8888 premultiplied, transparent around the symbol); a null
// picture for an unknown name or a size below one pixel.
QImage image(const QString& name, double pointSize, QFont::Weight weight, const QColor& primary,
             const QColor& secondary = QColor(), double devicePixelRatio = 1);

}  // namespace pictova::Symbols
