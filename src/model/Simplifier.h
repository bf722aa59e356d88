#pragma once
// Simplify: redraws a screenshot as a schematic, its large areas of one colour
// as flat blocks and every recognised word as a pill-shaped bar on its line's
// paper colour. The result is a list of filled rectangle marks tagged
// "simplify". Every function is pure and may run on any thread.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

namespace pictova::Simplifier {

struct Options {
    bool wholePicture;    // a background rectangle and flat blocks under the text
    bool matchTextColor;  // bars in each word's ink colour instead of neutral grey
};

struct Block {
    QRect rect;  // pixels of the full picture
    RGBA color;  // opaque

    bool operator==(const Block&) const = default;
};

struct Blocks {
    RGBA background;
    QList<Block> blocks;  // largest first, at most 120
};

struct Colors {
    std::optional<RGBA> ink;
    RGBA paper;
};

// The tag of every mark made here.
QString tag();

// The grey of word bars that do not take their word's colour.
RGBA neutralBarColor();

// The background colour and the flat blocks of the picture.
Blocks findBlocks(const QImage& picture);

// The ink and paper colours inside a rectangle of the picture; nothing when the
// rectangle misses the picture or holds no paper.
std::optional<Colors> colors(const QImage& picture, const QRectF& rect);

// A paper-coloured rectangle under every recognised line, then a bar over every
// word (all rectangles first, then all bars).
QList<Annotation> textBars(const QImage& picture, bool matchColor);

// The whole redrawing in drawing order: background and blocks when asked for,
// then textBars. Empty when there is nothing to redraw.
QList<Annotation> simplify(const QImage& picture, const Options& options);

}  // namespace pictova::Simplifier
