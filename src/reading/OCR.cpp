/*
 * Edits one read line in place and passes the reading of pictures on to the Tesseract engine.
 * Words and glyphs point into the line's text by start and length, so each edit changes the text
 * and shifts both lists with it. The free functions hold no state here and forward their
 * arguments.
 */
#include "reading/OCR.h"

#include "reading/TesseractEngine.h"

#include <QStringList>

#include <algorithm>

namespace pictova::OCR {

// A word that ends right at `at` grows over the new character, while one that starts there moves
// along: in "ab cd", 2 extends "ab", but 3 leaves the character in no word. Word boxes stay as
// they were.
void Line::insertCharacter(qsizetype at, QChar c, const QRectF& box) {
    text.insert(at, c);
    for (Word& w : words) {
        if (w.start >= at) ++w.start;
        else if (w.start + w.length >= at) ++w.length;
    }
    for (Glyph& g : glyphs) {
        if (g.start >= at) ++g.start;
    }
    const auto next = std::find_if(glyphs.begin(), glyphs.end(), [&](const Glyph& g) { return g.start > at; });
    glyphs.insert(next, Glyph{at, 1, box});
}

void Line::removeCharacter(qsizetype at) {
    if (text.at(at) == QLatin1Char(' ')) {
        // Matched by the old positions, so this must come before the shift below. Taking the space
        // from "ab cd" turns words (0,2) and (3,2) into (0,4).
        const auto after = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.start == at + 1; });
        if (after != words.end() && after != words.begin() && std::prev(after)->start + std::prev(after)->length == at) {
            Word& before = *std::prev(after);
            before.length += after->length;
            before.box = before.box.united(after->box);
            before.confidence = std::min(before.confidence, after->confidence);
            words.erase(after);
        }
    } else {
        glyphs.removeIf([&](const Glyph& g) { return g.start == at && g.length == 1; });
        for (qsizetype i = 0; i < words.size(); ++i) {
            Word& w = words[i];
            if (w.start <= at && at < w.start + w.length && --w.length == 0) {
                words.removeAt(i);
                break;
            }
        }
    }
    text.remove(at, 1);
    for (Word& w : words) {
        if (w.start > at) --w.start;
    }
    for (Glyph& g : glyphs) {
        if (g.start > at) --g.start;
    }
}

std::optional<QRectF> Line::boxFor(qsizetype start, qsizetype length) const {
    if (length <= 0) return std::nullopt;
    const qsizetype end = start + length;
    std::optional<QRectF> box;
    for (const Glyph& glyph : glyphs) {
        // A glyph only partly inside the range still gives its whole box.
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
