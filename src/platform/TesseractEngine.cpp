#include "platform/TesseractEngine.h"

#include "platform/TextPolarity.h"

#include <QDir>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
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

// Tesseract may run one line across columns or join labels far apart on one
// row; a gap wider than one and a half word heights parts them, as a reader would.
bool wideGap(const QRectF& before, const QRectF& after) {
    return after.left() - before.right() > 1.5 * std::max(before.height(), after.height());
}

// The stretches of one line's words (left to right) that no wide gap parts.
QList<QRectF> stretches(const std::vector<QRectF>& words) {
    QList<QRectF> out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 0 || wideGap(words[i - 1], words[i])) {
            out.append(words[i]);
        } else {
            out.last() = out.last().united(words[i]);
        }
    }
    return out;
}

// The layout found while reading the last picture on this thread, so that
// asking where its text is right after reading it costs no second analysis.
struct LayoutCache {
    qint64 key = 0;
    QList<QRectF> stretches;
};
thread_local LayoutCache lastLayout;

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
    // Leptonica, under Tesseract, prints its complaints to stderr.
    static std::once_flag quiet;
    std::call_once(quiet, [] { setMsgSeverity(L_SEVERITY_NONE); });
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

QList<OCR::Line> TesseractEngine::recognizeImage(const QImage& grey, QPoint offset, QList<QRectF>* layout) {
    QList<OCR::Line> lines;
    setImage(grey);
    if (api_->Recognize(nullptr) != 0) return lines;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) return lines;
    int l = 0, t = 0, r = 0, b = 0;
    auto box = [&] { return QRectF(l + offset.x(), t + offset.y(), qMax(0, r - l), qMax(0, b - t)); };

    // Where the words are, read or not.
    if (layout && !it->Empty(tesseract::RIL_WORD)) {
        std::vector<QRectF> words;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                *layout += stretches(words);
                words.clear();
            }
            if (PTIsTextType(it->BlockType()) && it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b) && r > l &&
                b > t) {
                words.push_back(box());
            }
        } while (it->Next(tesseract::RIL_WORD));
        *layout += stretches(words);
        it->Begin();
    }

    // What they say.
    if (it->Empty(tesseract::RIL_SYMBOL)) return lines;
    std::vector<RawWord> words;
    QRectF lineBox;
    double lineConfidence = 0;
    auto closeLine = [&] {
        if (!words.empty()) lines += splitLine(words, lineBox, lineConfidence);
        words.clear();
    };
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || words.empty()) {
            closeLine();
            lineBox = it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b) ? box() : QRectF();
            lineConfidence = unitConfidence(it->Confidence(tesseract::RIL_TEXTLINE));
        }
        if (it->IsAtBeginningOf(tesseract::RIL_WORD) || words.empty()) {
            RawWord word;
            if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) word.box = box();
            word.confidence = unitConfidence(it->Confidence(tesseract::RIL_WORD));
            words.push_back(word);
        }
        const QString symbol = takeText(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (symbol.isEmpty()) continue;
        RawWord& word = words.back();
        OCR::Glyph glyph;
        glyph.start = word.text.size();
        glyph.length = symbol.size();
        if (it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b)) glyph.box = box();
        word.text += symbol;
        word.glyphs.append(glyph);
    } while (it->Next(tesseract::RIL_SYMBOL));
    closeLine();
    return lines;
}

QList<OCR::Line> TesseractEngine::splitLine(const std::vector<RawWord>& words, const QRectF& lineBox,
                                            double lineConfidence) {
    QList<OCR::Line> lines;
    size_t first = 0;
    for (size_t i = 1; i <= words.size(); ++i) {
        if (i < words.size() && !wideGap(words[i - 1].box, words[i].box)) continue;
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
    lastLayout = LayoutCache{};
    if (!api_) return lines;
    const TextPolarity page(picture);
    if (page.grey().isNull()) return lines;
    keepRecognitionOnThisThread();
    QList<QRectF> layout, found;

    // The page as it is, except in the areas of light text...
    for (const OCR::Line& line : recognizeImage(page.grey(), QPoint(), &found)) {
        if (!page.inLightTextArea(line.box.center())) lines.append(line);
    }
    for (const QRectF& stretch : std::as_const(found)) {
        if (!page.inLightTextArea(stretch.center())) layout.append(stretch);
    }
    // ...and the areas of light text, each from an inverted copy of its own
    // (Tesseract 5.3 misreads grey pictures restricted with SetRectangle).
    for (const QRect& area : page.lightTextAreas()) {
        found.clear();
        for (const OCR::Line& line : recognizeImage(page.inverted(area), area.topLeft(), &found)) {
            if (!area.contains(line.box.center().toPoint())) continue;
            auto at = std::find_if(lines.begin(), lines.end(),
                                   [&](const OCR::Line& l) { return l.box.top() > line.box.top(); });
            lines.insert(at, line);
        }
        for (const QRectF& stretch : std::as_const(found)) {
            if (area.contains(stretch.center().toPoint())) layout.append(stretch);
        }
    }
    api_->Clear();
    lastLayout = LayoutCache{picture.cacheKey(), layout};
    return lines;
}

QList<QRectF> TesseractEngine::layout(const QImage& picture) {
    if (!picture.isNull() && lastLayout.key == picture.cacheKey()) return lastLayout.stretches;
    QList<QRectF> rects;
    if (!api_) return rects;
    const TextPolarity page(picture);
    if (page.grey().isNull()) return rects;
    keepRecognitionOnThisThread();

    auto analyse = [&](const QImage& grey, QPoint offset, auto keep) {
        setImage(grey);
        std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
        if (!it || it->Empty(tesseract::RIL_WORD)) return;
        std::vector<QRectF> words;
        auto flush = [&] {
            for (const QRectF& s : stretches(words)) {
                if (keep(s)) rects.append(s);
            }
            words.clear();
        };
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) flush();
            int l = 0, t = 0, r = 0, b = 0;
            if (!PTIsTextType(it->BlockType())) continue;
            if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b) || r <= l || b <= t) continue;
            words.push_back(QRectF(l + offset.x(), t + offset.y(), r - l, b - t));
        } while (it->Next(tesseract::RIL_WORD));
        flush();
    };
    analyse(page.grey(), QPoint(), [&](const QRectF& box) { return !page.inLightTextArea(box.center()); });
    for (const QRect& area : page.lightTextAreas()) {
        analyse(page.inverted(area), area.topLeft(),
                [&](const QRectF& box) { return area.contains(box.center().toPoint()); });
    }
    api_->Clear();
    return rects;
}

}  // namespace pictova
