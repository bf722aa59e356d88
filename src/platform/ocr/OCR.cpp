#include "platform/ocr/OCR.h"

#include "platform/ocr/TesseractEngine.h"

#include <QStringList>

namespace pictova::OCR {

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
