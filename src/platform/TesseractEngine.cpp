#include "platform/TesseractEngine.h"

#include "platform/TextPolarity.h"

#include <QDir>
#include <QFileInfo>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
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

// Tesseract spreads the recognition of each line over OpenMP threads that spin
// while they wait. We already read on several threads at once, one engine each,
// and on a busy machine that spinning makes recognition many times slower; so
// parallel regions run on the calling thread alone. The setting belongs to the
// calling thread only. It is looked up at run time because Tesseract may be
// built without OpenMP, and then there is nothing to set.
void keepRecognitionOnThisThread() {
    using SetMaxActiveLevels = void (*)(int);
    static const auto set =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set) set(0);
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

void TesseractEngine::setImage(const QImage& grey) {
    api_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api_->SetSourceResolution(kScreenResolution);
}

QList<OCR::Line> TesseractEngine::recognizeImage(const QImage& grey, QPoint offset) {
    QList<OCR::Line> lines;
    setImage(grey);
    if (api_->Recognize(nullptr) != 0) return lines;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL)) return lines;

    std::vector<RawWord> words;
    QRectF lineBox;
    double lineConfidence = 0;
    auto closeLine = [&] {
        if (!words.empty()) lines += splitLine(words, lineBox, lineConfidence);
        words.clear();
    };
    int l = 0, t = 0, r = 0, b = 0;
    auto toRect = [&] { return QRectF(l + offset.x(), t + offset.y(), qMax(0, r - l), qMax(0, b - t)); };
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || words.empty()) {
            closeLine();
            lineBox = it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b) ? toRect() : QRectF();
            lineConfidence = unitConfidence(it->Confidence(tesseract::RIL_TEXTLINE));
        }
        if (it->IsAtBeginningOf(tesseract::RIL_WORD) || words.empty()) {
            RawWord word;
            if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) word.box = toRect();
            word.confidence = unitConfidence(it->Confidence(tesseract::RIL_WORD));
            words.push_back(word);
        }
        const QString symbol = takeText(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (symbol.isEmpty()) continue;
        RawWord& word = words.back();
        OCR::Glyph glyph;
        glyph.start = word.text.size();
        glyph.length = symbol.size();
        if (it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b)) glyph.box = toRect();
        word.text += symbol;
        word.glyphs.append(glyph);
    } while (it->Next(tesseract::RIL_SYMBOL));
    closeLine();
    return lines;
}

QList<OCR::Line> TesseractEngine::splitLine(const std::vector<RawWord>& words, const QRectF& lineBox,
                                            double lineConfidence) {
    // Tesseract may run one line across columns or separate labels on one
    // row; a gap wider than one and a half word heights starts a new line.
    QList<OCR::Line> lines;
    size_t first = 0;
    for (size_t i = 1; i <= words.size(); ++i) {
        if (i < words.size()) {
            const QRectF& previous = words[i - 1].box;
            const QRectF& next = words[i].box;
            if (next.left() - previous.right() <= 1.5 * std::max(previous.height(), next.height())) continue;
        }
        OCR::Line line;
        double confidence = 0;
        int counted = 0;
        for (size_t k = first; k < i; ++k) {
            const RawWord& w = words[k];
            if (w.text.isEmpty()) continue;
            if (!line.text.isEmpty()) line.text += QLatin1Char(' ');
            const qsizetype offset = line.text.size();
            line.words.append(OCR::Word{offset, w.text.size(), w.box, w.confidence});
            for (OCR::Glyph g : w.glyphs) {
                g.start += offset;
                line.glyphs.append(g);
            }
            line.text += w.text;
            line.box = line.box.isEmpty() ? w.box : line.box.united(w.box);
            confidence += w.confidence;
            ++counted;
        }
        const bool whole = first == 0 && i == words.size();
        if (whole && !lineBox.isEmpty()) line.box = lineBox;
        line.confidence = whole ? lineConfidence : (counted ? confidence / counted : 0);
        if (!line.text.trimmed().isEmpty()) lines.append(line);
        first = i;
    }
    return lines;
}

QList<OCR::Line> TesseractEngine::read(const QImage& picture) {
    QList<OCR::Line> lines;
    if (!api_) return lines;
    const TextPolarity page(picture);
    if (page.grey().isNull()) return lines;
    keepRecognitionOnThisThread();

    // The page as it is, except where its text is light...
    for (const OCR::Line& line : recognizeImage(page.grey(), QPoint())) {
        if (!page.isLightText(line.box.center())) lines.append(line);
    }
    // ...and the areas of light text, each from an inverted copy of its own
    // (Tesseract 5.3 misreads grey pictures restricted with SetRectangle).
    if (!page.lightTextAreas().isEmpty()) {
        const QImage inverted = page.inverted();
        for (const QRect& area : page.lightTextAreas()) {
            for (const OCR::Line& line : recognizeImage(inverted.copy(area), area.topLeft())) {
                if (!area.contains(line.box.center().toPoint())) continue;
                auto at = std::find_if(lines.begin(), lines.end(),
                                       [&](const OCR::Line& l) { return l.box.top() > line.box.top(); });
                lines.insert(at, line);
            }
        }
    }
    api_->Clear();
    return lines;
}

QList<QRectF> TesseractEngine::layoutWords(const QImage& picture) {
    QList<QRectF> rects;
    if (!api_) return rects;
    const TextPolarity page(picture);
    if (page.grey().isNull()) return rects;
    keepRecognitionOnThisThread();

    auto analyse = [&](const QImage& grey, QPoint offset, auto keep) {
        setImage(grey);
        std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
        if (!it || it->Empty(tesseract::RIL_WORD)) return;
        do {
            if (!PTIsTextType(it->BlockType())) continue;
            int l = 0, t = 0, r = 0, b = 0;
            if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b) || r <= l || b <= t) continue;
            const QRectF box = toRect(l, t, r, b).translated(offset);
            if (keep(box)) rects.append(box);
        } while (it->Next(tesseract::RIL_WORD));
    };
    analyse(page.grey(), QPoint(), [&](const QRectF& box) { return !page.isLightText(box.center()); });
    if (!page.lightTextAreas().isEmpty()) {
        const QImage inverted = page.inverted();
        for (const QRect& area : page.lightTextAreas()) {
            analyse(inverted.copy(area), area.topLeft(),
                    [&](const QRectF& box) { return area.contains(box.center().toPoint()); });
        }
    }
    api_->Clear();
    return rects;
}

}  // namespace pictova
