#pragma once
// Text recognition with Tesseract. Every engine lives on a recognition
// thread: a pool with one thread per core for readings a person waits for,
// and a single thread for readings at the background pace. A reading is
// analysed and its lines read there while the calling thread waits, so an
// engine is never used by two threads and there are never more engines than
// recognition threads, however many threads ask. Loading an engine takes a
// noticeable fraction of a second and about twelve megabytes, so each thread
// keeps its engines until it has been idle for a while (a minute; a few
// seconds for the background thread) and ends.

#include "reading/OCR.h"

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

    // The folder that holds eng.traineddata, or empty when there is none.
    static QString dataFolder();

    // The lines of text in reading order (see OCR::read). Must not be called
    // from a recognition thread.
    static QList<OCR::Line> read(const QImage& picture, bool dictionaries, OCR::Pace pace = OCR::Pace::now);
    // Where text is (see OCR::textRectangles). Right after reading the same
    // picture on the calling thread, the layout of that reading.
    static QList<QRectF> layout(const QImage& picture);
    // Whether an engine with the English data could be loaded.
    static bool available();

    // How many engines exist now, on all recognition threads.
    static int liveEngines();
    // Readings at the background pace give no more lines from now on.
    static void stopBackground();

private:
    // The engine of the calling recognition thread, made on first use.
    static TesseractEngine& forThisThread(bool dictionaries);

    bool ready() const { return api_ != nullptr; }

    struct RawWord {
        QString text;
        QRectF box;
        double confidence = 0;
        QList<OCR::Glyph> glyphs;  // offsets within the word
    };

    // A grey picture (dark text on light paper) that is read on its own, and
    // the part of the whole picture whose text it gives.
    struct Region;
    // One reading of a picture, stage by stage.
    struct PageReading;

    void setImage(const QImage& grey);
    // The stretches of text lines that layout analysis finds in a region, in
    // picture pixels, in reading order; with `recovered`, also the lines of
    // ink that it left out, there.
    QList<QRectF> analyse(const Region& region, QList<QRectF>* recovered);
    // Reads one line picture whose pixel (x, y) lies at origin + (x, y) / scale
    // in the whole picture. withChoices: with the recogniser's next choices
    // for each character, which settle a bar read among letters.
    QList<OCR::Line> readLine(const QImage& grey, QPointF origin, double scale, bool withChoices = false);
    // A stretch of a character or three that `read` holds in doubt is read
    // again larger (crop: in the region's grey picture, whose pixel (0, 0)
    // lies at `offset`); the surer reading is kept.
    void rereadShort(const QImage& grey, const QRect& crop, const QRectF& stretch, QPoint offset, QList<OCR::Line>& read);
    // A question mark or a number sign standing alone at the end of a line
    // becomes the seven it is drawn as (`grey` and `stretched` are the
    // region's pictures, whose pixel (0, 0) lies at `offset`).
    void rereadLoneMark(const QImage& grey, const QImage& stretched, QPoint offset, OCR::Line& line);
    static QList<OCR::Line> splitLine(const std::vector<RawWord>& words, const QRectF& lineBox,
                                      double lineConfidence);

    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool dictionaries_ = false;
};

}  // namespace pictova
