#include "platform/TesseractEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <string>
#include <vector>

namespace pictova {

namespace {

// Screen pictures carry no resolution; this one keeps the layout analysis'
// size limits sensible for on-screen text and stops the engine guessing.
constexpr int kScreenResolution = 96;

// The dictionary switches that Tesseract reads only when it loads.
const char* const kDictionaryParams[] = {
    "load_system_dawg", "load_freq_dawg",  "load_punc_dawg",
    "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg",
};

QRectF toRect(int left, int top, int right, int bottom) {
    return QRectF(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

QString takeText(char* utf8) {
    if (!utf8) return {};
    QString text = QString::fromUtf8(utf8);
    delete[] utf8;
    return text;
}

double unitConfidence(float percent) { return qBound(0.0, double(percent) / 100.0, 1.0); }

}  // namespace

TesseractEngine::TesseractEngine(bool dictionaries) {
    const QString folder = dataFolder();
    if (folder.isEmpty()) return;
    std::vector<std::string> names, values;
    // Tesseract writes its diagnostics to stderr unless told otherwise.
    names.emplace_back("debug_file");
    values.emplace_back("/dev/null");
    for (const char* name : kDictionaryParams) {
        names.emplace_back(name);
        values.emplace_back(dictionaries ? "1" : "0");
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray path = QFile::encodeName(folder);
    if (api->Init(path.constData(), "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                  false) != 0) {
        return;
    }
    api->SetPageSegMode(tesseract::PSM_AUTO);
    api_ = std::move(api);
}

TesseractEngine::~TesseractEngine() {
    if (api_) api_->End();
}

TesseractEngine& TesseractEngine::forThisThread(bool dictionaries) {
    thread_local std::unique_ptr<TesseractEngine> plain, corrected;
    auto& slot = dictionaries ? corrected : plain;
    if (!slot) slot = std::make_unique<TesseractEngine>(dictionaries);
    return *slot;
}

QString TesseractEngine::dataFolder() {
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!fromEnvironment.isEmpty()) {
        candidates << fromEnvironment << QDir(fromEnvironment).filePath(QStringLiteral("tessdata"));
    }
    candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
               << QStringLiteral("/usr/share/tessdata");
    for (const QString& folder : candidates) {
        if (QFileInfo(QDir(folder).filePath(QStringLiteral("eng.traineddata"))).isFile()) {
            return QDir(folder).absolutePath();
        }
    }
    return {};
}

bool TesseractEngine::load(const QImage& picture) {
    if (!api_ || picture.isNull() || picture.width() < 1 || picture.height() < 1) return false;
    if (picture.hasAlphaChannel()) {
        // Transparent parts read as white paper, as they are shown.
        rgb_ = QImage(picture.size(), QImage::Format_RGB888);
        if (rgb_.isNull()) return false;
        rgb_.fill(Qt::white);
        QPainter painter(&rgb_);
        painter.drawImage(0, 0, picture);
    } else {
        rgb_ = picture.convertToFormat(QImage::Format_RGB888);
    }
    if (rgb_.isNull()) return false;
    api_->SetImage(rgb_.constBits(), rgb_.width(), rgb_.height(), 3, int(rgb_.bytesPerLine()));
    api_->SetSourceResolution(kScreenResolution);
    return true;
}

QList<OCR::Line> TesseractEngine::read(const QImage& picture) {
    QList<OCR::Line> lines;
    if (!load(picture)) return lines;
    if (api_->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
        if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
            OCR::Line line;
            bool open = false;
            auto close = [&] {
                if (open && !line.text.trimmed().isEmpty()) lines.append(line);
                line = OCR::Line{};
                open = false;
            };
            do {
                int l = 0, t = 0, r = 0, b = 0;
                if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || !open) {
                    close();
                    open = true;
                    if (it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b)) {
                        line.box = toRect(l, t, r, b);
                    }
                    line.confidence = unitConfidence(it->Confidence(tesseract::RIL_TEXTLINE));
                }
                if (it->IsAtBeginningOf(tesseract::RIL_WORD) || line.words.isEmpty()) {
                    if (!line.text.isEmpty()) line.text += QLatin1Char(' ');
                    OCR::Word word;
                    word.start = line.text.size();
                    if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) word.box = toRect(l, t, r, b);
                    word.confidence = unitConfidence(it->Confidence(tesseract::RIL_WORD));
                    line.words.append(word);
                }
                const QString symbol = takeText(it->GetUTF8Text(tesseract::RIL_SYMBOL));
                if (symbol.isEmpty()) continue;
                OCR::Glyph glyph;
                glyph.start = line.text.size();
                glyph.length = symbol.size();
                if (it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b)) glyph.box = toRect(l, t, r, b);
                line.text += symbol;
                line.glyphs.append(glyph);
                line.words.last().length = line.text.size() - line.words.last().start;
            } while (it->Next(tesseract::RIL_SYMBOL));
            close();
        }
    }
    api_->Clear();
    return lines;
}

QList<QRectF> TesseractEngine::layoutLines(const QImage& picture) {
    QList<QRectF> rects;
    if (!load(picture)) return rects;
    std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
    if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            if (!PTIsTextType(it->BlockType())) continue;
            int l = 0, t = 0, r = 0, b = 0;
            if (it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b) && r > l && b > t) {
                rects.append(toRect(l, t, r, b));
            }
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api_->Clear();
    return rects;
}

}  // namespace pictova
