/*
 * Keeps a line's text, word spans and glyph boxes in step when a character is added, finds the
 * picture area of a span of text, and passes reading requests on to TesseractEngine.
 */
#include "platform/ocr/OCR.h"

#include "platform/ocr/TesseractEngine.h"

#include <QStringList>

#include <algorithm>

namespace pictova::OCR {

void Line::insertCharacter(qsizetype at, QChar c, const QRectF& box) {
    text.insert(at, c);
    for (Word& w : words) {
        // Inserting at 5 lengthens a word covering 0 to 4, since its end touches the gap, and
        // moves a word starting at 6 to 7.
        if (w.start >= at) ++w.start;
        else if (w.start + w.length >= at) ++w.length;
    }
    for (Glyph& g : glyphs) {
        if (g.start >= at) ++g.start;
    }
    // Glyphs from the insertion point on have moved past it by now, so inserting before the first
    // of them keeps the list ordered.
    const auto next = std::find_if(glyphs.begin(), glyphs.end(), [&](const Glyph& g) { return g.start > at; });
    glyphs.insert(next, Glyph{at, 1, box});
}

std::optional<QRectF> Line::boxFor(qsizetype start, qsizetype length) const {
    if (length <= 0) return std::nullopt;
    const qsizetype end = start + length;
    std::optional<QRectF> box;
    for (const Glyph& glyph : glyphs) {
        if (glyph.start >= end || glyph.start + glyph.length <= start) continue;
        if (glyph.box.isEmpty()) continue;
        box = box ? box->united(glyph.box) : glyph.box;
    }
    return box;
}

QList<Line> read(const QImage& picture, bool languageCorrection, Pace pace) {
    return TesseractEngine::read(picture, languageCorrection, pace);
}

QString recognize(const QImage& picture, bool fast, Pace pace) {
    QStringList texts;
    for (const Line& line : read(picture, !fast, pace)) texts.append(line.text);
    return texts.join(QLatin1Char('\n'));
}

QList<QRectF> textRectangles(const QImage& picture) {
    return TesseractEngine::layout(picture);
}

bool available() { return TesseractEngine::available(); }

void stopBackground() { TesseractEngine::stopBackground(); }

}  // namespace pictova::OCR
