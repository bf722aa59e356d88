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

    // A grey picture (dark text on light paper) that is read on its own, and
    // the part of the whole picture whose text it gives.
    struct Region;

    void setImage(const QImage& grey);
    // The stretches of text lines that layout analysis finds in a region, in
    // picture pixels, in reading order; with `recovered`, also the lines of
    // ink that it left out, there.
    QList<QRectF> analyse(const Region& region, QList<QRectF>* recovered);
    // Reads one line picture whose pixel (x, y) lies at origin + (x, y) / scale
    // in the whole picture.
    QList<OCR::Line> readLine(const QImage& grey, QPointF origin, double scale);
    static QList<OCR::Line> splitLine(const std::vector<RawWord>& words, const QRectF& lineBox,
                                      double lineConfidence);

    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool dictionaries_ = false;
};

}  // namespace pictova
