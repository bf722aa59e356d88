#pragma once
// One Tesseract engine. Loading one takes a noticeable fraction of a second,
// so each thread keeps its own engines for its whole life (forThisThread); an
// engine is never shared between threads.

#include "platform/OCR.h"

#include <memory>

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
    QList<OCR::Line> read(const QImage& picture);
    QList<QRectF> layoutLines(const QImage& picture);

private:
    bool load(const QImage& picture);

    std::unique_ptr<tesseract::TessBaseAPI> api_;
    QImage rgb_;  // the picture handed to the engine, alive while it reads
};

}  // namespace pictova
