#pragma once
// One Tesseract engine. Loading one takes a noticeable fraction of a second,
// so each thread keeps its own engines for its whole life (forThisThread); an
// engine is never shared between threads.

#include "platform/OCR.h"

#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace pictova {

class TesseractEngine {
public:
    // dictionaries: whether the engine's word lists take part in recognition.
    explicit TesseractEngine(bool dictionaries);
    ~TesseractEngine();
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    // The engine of the calling thread, made on first use.
    static TesseractEngine& forThisThread(bool dictionaries);

    // The folder that holds eng.traineddata, or empty when there is none.
    static QString dataFolder();

    bool ready() const { return api_ != nullptr; }
    // The lines of text in reading order (see OCR::read).
    QList<OCR::Line> read(const QImage& picture);
    // Where text is (see OCR::textRectangles). Right after reading the same
    // picture on this thread, the layout of that reading.
    QList<QRectF> layout(const QImage& picture);

private:
    struct RawWord {
        QString text;
        QRectF box;
        double confidence = 0;
        QList<OCR::Glyph> glyphs;  // offsets within the word
    };

    void setImage(const QImage& grey);
    // Reads a grey picture whose origin lies at `offset` in the whole picture,
    // and adds the stretches of its text lines to `layout`.
    QList<OCR::Line> recognizeImage(const QImage& grey, QPoint offset, QList<QRectF>* layout);
    static QList<OCR::Line> splitLine(const std::vector<RawWord>& words, const QRectF& lineBox,
                                      double lineConfidence);

    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace pictova
