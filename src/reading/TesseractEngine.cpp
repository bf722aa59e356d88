#include "reading/TesseractEngine.h"

#include "reading/LayoutStretches.h"
#include "reading/LineCleanup.h"
#include "reading/LineRows.h"
#include "reading/LineMends.h"
#include "reading/Marks.h"
#include "reading/LineSpaces.h"
#include "reading/Marks.h"
#include "reading/RecognitionThreads.h"
#include "platform/Memory.h"
#include "reading/SideBars.h"
#include "reading/TextContrast.h"
#include "reading/TextPolarity.h"

#include <QDir>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pictova {

using namespace RecognitionThreads;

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

// Screen text has hardly any vertical bars among letters, but the recogniser
// reads a small l or a capital I as one now and then ("|.moreau@", "| was").
// Where its own next choices for the mark hold one of these two letters, the
// first of them is taken.
QString letterForBar(const tesseract::ResultIterator& symbol) {
    tesseract::ChoiceIterator choice(symbol);
    do {
        const char* text = choice.GetUTF8Text();
        if (!text) continue;
        const QString alternative = QString::fromUtf8(text);
        if (alternative == QLatin1String("l") || alternative == QLatin1String("I")) return alternative;
    } while (choice.Next());
    return QStringLiteral("|");
}

double unitConfidence(float percent) { return qBound(0.0, double(percent) / 100.0, 1.0); }

// The height, in pixels, to which each line is enlarged before it is read
// (measured on the recognition benchmark: the engine reads small screen text
// best at about this size).
constexpr int kLineHeight = 40;

// The layout found while reading the last picture on this thread, so that
// asking where its text is right after reading it costs no second analysis.
struct LayoutCache {
    qint64 key = 0;
    QList<QRectF> stretches;
};
thread_local LayoutCache lastLayout;

std::atomic<int> engines{0};  // alive now
std::atomic<bool> backgroundStopped{false};

}  // namespace

TesseractEngine::TesseractEngine(bool dictionaries) {
    ++engines;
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
    dictionaries_ = dictionaries;
}

TesseractEngine::~TesseractEngine() {
    if (api_) api_->End();
    --engines;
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

struct TesseractEngine::Region {
    QImage grey;       // without its rules
    QImage stretched;  // for layout analysis
    QPoint offset;                        // of its top-left pixel in the picture
    std::function<bool(QPointF)> owns;    // whether text there is read from this region
};

void TesseractEngine::setImage(const QImage& grey) {
    api_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api_->SetSourceResolution(kScreenResolution);
}

QList<QRectF> TesseractEngine::analyse(const Region& region, QList<QRectF>* recovered) {
    QList<QRectF> rects;
    const QImage& prepared = region.stretched;
    if (prepared.isNull()) return rects;

    const QRect whole = prepared.rect();
    // Tesseract takes pictures of at most 32,767 pixels a side: a larger one is
    // analysed in overlapping tiles, and each stretch is kept by the tile whose
    // core holds its middle. The overlap is wider than any line is high, so
    // that tile holds the whole line.
    using LayoutStretches::Span;
    const QList<Span> columns = LayoutStretches::tiles(whole.width()), rows = LayoutStretches::tiles(whole.height());
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            const QRect tile(column.from, row.from, column.to - column.from, row.to - row.from);
            const QImage part = tile == whole ? prepared : prepared.copy(tile);
            api_->SetPageSegMode(tesseract::PSM_AUTO);
            setImage(part);
            std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
            if (!it || it->Empty(tesseract::RIL_WORD)) continue;
            std::vector<QRectF> words;
            auto flush = [&] {
                for (QRectF stretch : LayoutStretches::ofLine(words, prepared)) {
                    const QPointF middle = stretch.center();
                    if (middle.x() < column.coreFrom || middle.x() >= column.coreTo || middle.y() < row.coreFrom ||
                        middle.y() >= row.coreTo) {
                        continue;
                    }
                    stretch.translate(region.offset);
                    if (region.owns(stretch.center())) rects.append(stretch);
                }
                words.clear();
            };
            do {
                if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) flush();
                int l = 0, t = 0, r = 0, b = 0;
                if (!PTIsTextType(it->BlockType())) continue;
                if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b) || r <= l || b <= t) continue;
                words.push_back(QRectF(l + tile.x(), t + tile.y(), r - l, b - t));
            } while (it->Next(tesseract::RIL_WORD));
            flush();
        }
    }
    LayoutStretches::tidy(rects, prepared, region.offset);
    // Letters that layout analysis left out altogether (it does, now and
    // then, in a table column) are found from the ink itself. They are read,
    // but they are not part of the layout that textRectangles reports.
    if (recovered) {
        QList<QRectF> known;
        for (const QRectF& r : std::as_const(rects)) known.append(r.translated(-QPointF(region.offset)));
        for (const QRect& line : TextContrast::inkLinesOutside(prepared, known)) {
            const QRectF stretch = QRectF(line).translated(region.offset);
            if (region.owns(stretch.center())) recovered->append(stretch);
        }
    }
    return rects;
}

// A line of one to three characters (a closing "};", a line number) gives
// the recogniser no neighbours to measure its letters by, and at the usual
// reading size a brace may come back as letters ("ti") with little
// confidence. Read one and a half times as large, such a line is read
// again; the second reading is kept where it is clearly the surer and not
// in doubt itself.
void TesseractEngine::rereadShort(const QImage& grey, const QRect& crop, const QRectF& stretch, QPoint offset,
                                  QList<OCR::Line>& read) {
    if (stretch.width() >= 2 * stretch.height() || read.size() > 1) return;
    const double doubt = read.isEmpty() ? 0 : read.front().confidence;
    if (doubt >= 0.5) return;
    const TextContrast::LineImage larger = TextContrast::lineForReading(grey, crop, kLineHeight * 3 / 2);
    if (larger.image.isNull()) return;
    QList<OCR::Line> again = readLine(larger.image, larger.origin + QPointF(offset), larger.scale);
    api_->Clear();
    if (again.size() == 1 && again.front().confidence >= std::max(0.4, doubt + 0.15)) read = again;
}

// A number of one digit at the end of a line ("log line 7") has no other
// digits beside it to be measured by, and a small bitmap font's seven, a
// bar over a slanting stroke, may come back as a question mark or a number
// sign. Where the ink there is a seven's, and the recogniser held to digits
// does not read another digit there, it is the seven. A real question mark
// (ending a question with a space before it) has a hook that bulges under
// its top and a dot apart, and stays. Read alone, a glyph this small gets
// little certainty from the recogniser either way: the ink decides.
void TesseractEngine::rereadLoneMark(const QImage& grey, const QImage& stretched, QPoint offset, OCR::Line& line) {
    if (line.words.isEmpty() || line.glyphs.isEmpty()) return;
    const OCR::Word& last = line.words.last();
    const OCR::Glyph& glyph = line.glyphs.last();
    if (last.length != 1 || glyph.start != last.start || glyph.box.isEmpty()) return;
    const QChar mark = line.text.at(last.start);
    if (mark != QLatin1Char('?') && mark != QLatin1Char('#')) return;
    if (!Marks::drawnAsSeven(stretched, offset, glyph.box)) return;
    // The glyph at the height of its line, with paper around it but none
    // of the word before it.
    const double reach = std::max(4.0, 0.5 * line.box.height());
    double left = glyph.box.left() - reach;
    if (line.words.size() > 1) left = std::max(left, line.words.at(line.words.size() - 2).box.right() + 1);
    const QRectF area(QPointF(left, line.box.top() - 2), QPointF(glyph.box.right() + reach, line.box.bottom() + 2));
    const QRect crop = area.translated(-QPointF(offset)).toAlignedRect().intersected(grey.rect());
    const TextContrast::LineImage image = TextContrast::lineForReading(grey, crop, kLineHeight);
    if (image.image.isNull()) return;
    api_->SetVariable("tessedit_char_whitelist", "0123456789");
    const QList<OCR::Line> again = readLine(image.image, image.origin + QPointF(offset), image.scale);
    api_->SetVariable("tessedit_char_whitelist", "");
    api_->Clear();
    if (!again.isEmpty() && again.front().text.trimmed() != QLatin1String("7")) return;
    line.text[last.start] = QLatin1Char('7');
}

QList<OCR::Line> TesseractEngine::readLine(const QImage& grey, QPointF origin, double scale, bool withChoices) {
    QList<OCR::Line> lines;
    api_->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    setImage(grey);
    // The recogniser's next choices cost a quarter more time: they are kept
    // only when a line is read again for them.
    api_->SetVariable("lstm_choice_mode", withChoices ? "2" : "0");
    if (api_->Recognize(nullptr) != 0) return lines;
    bool bar = false;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL)) return lines;
    int l = 0, t = 0, r = 0, b = 0;
    auto box = [&] {
        return QRectF(origin.x() + l / scale, origin.y() + t / scale, qMax(0, r - l) / scale, qMax(0, b - t) / scale);
    };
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
        QString symbol = takeText(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (symbol.isEmpty()) continue;
        if (symbol == QLatin1String("|")) {
            if (!withChoices) bar = true;
            else symbol = letterForBar(*it);
        }
        RawWord& word = words.back();
        OCR::Glyph glyph;
        glyph.start = word.text.size();
        glyph.length = symbol.size();
        if (it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b)) glyph.box = box();
        word.text += symbol;
        word.glyphs.append(glyph);
    } while (it->Next(tesseract::RIL_SYMBOL));
    closeLine();
    // A bar was read: again, with the choices that may hold the letter it is.
    if (bar) return readLine(grey, origin, scale, true);
    return lines;
}

QList<OCR::Line> TesseractEngine::splitLine(const std::vector<RawWord>& read, const QRectF& lineBox,
                                            double lineConfidence) {
    QList<OCR::Line> lines;
    // A word put at the end of a line, a space before it.
    auto add = [](OCR::Line& line, const RawWord& w) {
        if (!line.text.isEmpty()) line.text += QLatin1Char(' ');
        const qsizetype offset = line.text.size();
        line.words.append(OCR::Word{offset, w.text.size(), w.box, w.confidence});
        for (OCR::Glyph g : w.glyphs) {
            g.start += offset;
            line.glyphs.append(g);
        }
        line.text += w.text;
    };
    // Glyph boxes far off their ink are settled first: they would show gaps
    // between words that the ink does not have.
    std::vector<RawWord> words = read;
    {
        OCR::Line all;
        for (const RawWord& w : words) add(all, w);
        LineSpaces::settleGlyphBoxes(all);
        qsizetype g = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            words[i].box = all.words[qsizetype(i)].box;
            for (OCR::Glyph& glyph : words[i].glyphs) glyph.box = all.glyphs[g++].box;
        }
    }
    size_t first = 0;
    for (size_t i = 1; i <= words.size(); ++i) {
        if (i < words.size() && !LayoutStretches::wideGap(words[i - 1].box, words[i].box)) continue;
        OCR::Line line;
        double confidence = 0;
        int counted = 0;
        for (size_t k = first; k < i; ++k) {
            const RawWord& w = words[k];
            if (w.text.isEmpty()) continue;
            add(line, w);
            line.box = line.box.isEmpty() ? w.box : line.box.united(w.box);
            confidence += w.confidence;
            ++counted;
        }
        const bool whole = first == 0 && i == words.size();
        if (whole && !lineBox.isEmpty()) line.box = lineBox.united(line.box);
        line.confidence = whole ? lineConfidence : (counted ? confidence / counted : 0);
        if (!line.text.trimmed().isEmpty()) lines.append(line);
        first = i;
    }
    return lines;
}

namespace {

// The regions of a picture: the page as it is, except its areas of light
// text and its shapes with words, and each of those from a copy of its own.
template <typename Region>
std::vector<Region> regionsOf(const TextPolarity& page) {
    std::vector<Region> regions;
    if (page.grey().isNull()) return regions;
    regions.push_back(Region{page.grey(), {}, QPoint(), [&page](QPointF p) { return page.ownerOf(p) < 0; }});
    const QList<QRect>& areas = page.lightTextAreas();
    for (qsizetype i = 0; i < areas.size(); ++i) {
        regions.push_back(Region{page.areaPicture(i), {}, areas[i].topLeft(), [&page, i](QPointF p) { return page.ownerOf(p) == i; }});
    }
    for (Region& region : regions) {
        region.stretched = TextContrast::stretchedLocally(region.grey);
        SideBars::erase(region.grey, region.stretched);
        TextContrast::removeRules(region.grey, region.stretched);
    }
    // On the page, the filled shapes that carry light text (bars, buttons) are
    // read in their own regions; what of them reaches past their areas is no text.
    QList<QRect> edges;
    for (const QRect& area : page.lightTextAreas()) edges.append(area.adjusted(-2, -2, 2, 2));
    TextContrast::eraseShapesTouching(regions.front().stretched, edges);
    // An area of light text is cut on whole blocks: the page around its shape
    // shows as dark strips along its edges. Along the picture's own edges
    // there is no page, only letters that the edge cuts, which stay.
    const QRect picture = page.grey().rect();
    for (size_t i = 1; i < regions.size(); ++i) {
        const QRect r = regions[i].stretched.rect();
        const QRect area = areas[qsizetype(i) - 1];
        QList<QRect> sides;
        if (area.top() > picture.top()) sides.append(QRect(r.left(), r.top(), r.width(), 1));
        if (area.bottom() < picture.bottom()) sides.append(QRect(r.left(), r.bottom(), r.width(), 1));
        if (area.left() > picture.left()) sides.append(QRect(r.left(), r.top(), 1, r.height()));
        if (area.right() < picture.right()) sides.append(QRect(r.right(), r.top(), 1, r.height()));
        TextContrast::eraseShapesTouching(regions[i].stretched, sides);
    }
    return regions;
}

// The engines of one recognition thread. When the thread ends, the word lists
// that no engine uses any more go too (Tesseract keeps them in a cache of its
// own, shared by all engines), and the memory left free is given back to the
// system: most of it lies in the thread's own malloc arena, which is not
// returned otherwise.
struct ThreadEngines {
    std::unique_ptr<TesseractEngine> plain, corrected;
    ~ThreadEngines() {
        if (!plain && !corrected) return;
        plain.reset();
        corrected.reset();
        tesseract::TessBaseAPI::ClearPersistentCache();
        Memory::trim();
    }
};

}  // namespace

TesseractEngine& TesseractEngine::forThisThread(bool dictionaries) {
    thread_local ThreadEngines mine;
    auto& slot = dictionaries ? mine.corrected : mine.plain;
    if (!slot) slot = std::make_unique<TesseractEngine>(dictionaries);
    return *slot;
}

int TesseractEngine::liveEngines() { return engines.load(); }

void TesseractEngine::stopBackground() { backgroundStopped = true; }

bool TesseractEngine::available() {
    // The data does not go away while we run: once an engine loaded, it stays known.
    static std::atomic<bool> known{false};
    if (known) return true;
    bool ready = false;
    // On a thread of the readers a person waits for: the background reader
    // may have a queue of text passes before it.
    onReaders(readers(), 1, [&](qsizetype) { ready = forThisThread(false).ready(); });
    if (ready) known = true;
    return ready;
}

// One reading of a picture, in the stages it goes through: where the lines
// are, what each one says, the line numbers of a gutter read again, and the
// lines of all parts put together in reading order.
struct TesseractEngine::PageReading {
    struct Job {
        size_t region = 0;
        QRectF stretch;  // picture pixels
        bool inOrder = true;  // in the page's reading order
    };
    // The line numbers in a gutter beside code that were read as letters or
    // not at all, by the column of numbers they stand in: each as the job it
    // is read again with (over the line as read, which holds the digits that
    // layout's stretch may leave out) and the job and line of the first
    // reading it takes the place of (line -1: nothing was read there; job
    // -1: there was no job, the number was not found).
    struct Doubt {
        qsizetype job = 0, line = -1;
        Job again;
    };

    bool dictionaries = false;
    bool background = false;
    // Made on the recognition thread, with the rest: the memory of a reading
    // comes and goes in that thread's heap, not in the heaps of all callers.
    std::optional<TextPolarity> page;
    std::vector<Region> regions;
    QList<Job> jobs;
    QList<QRectF> layout;
    QList<QList<OCR::Line>> read;  // per job

    // The page and its regions; false where the picture gives no grey page.
    bool prepare(const QImage& picture);
    void analyseAll(TesseractEngine& engine);
    QList<OCR::Line> readJob(const Job& job, bool digits = false) const;
    QList<Doubt> gutterDoubts() const;
    void takeNumber(const Doubt& doubt, const QList<OCR::Line>& again);
    QList<OCR::Line> assemble() const;
};

bool TesseractEngine::PageReading::prepare(const QImage& picture) {
    page.emplace(picture);
    if (page->grey().isNull()) return false;
    regions = regionsOf<Region>(*page);
    return true;
}

// Where the lines are, region by region...
void TesseractEngine::PageReading::analyseAll(TesseractEngine& engine) {
    for (size_t i = 0; i < regions.size(); ++i) {
        if (background && backgroundStopped) break;
        QList<QRectF> recovered;
        for (const QRectF& stretch : engine.analyse(regions[i], &recovered)) {
            jobs.append(Job{i, stretch, i == 0});
            layout.append(stretch);
        }
        for (const QRectF& stretch : std::as_const(recovered)) jobs.append(Job{i, stretch, false});
    }
    engine.api_->Clear();
}

// ...and what each one says, read on its own, cleaned and enlarged.
// digits: read with the recogniser held to digits (a line number that
// was read as letters, see gutterDoubts).
QList<OCR::Line> TesseractEngine::PageReading::readJob(const Job& job, bool digits) const {
    const Region& region = regions[job.region];
    // A row of hyphens alone gives the recogniser no letter to measure its
    // marks by; its ink tells what it is.
    OCR::Line hyphens;
    hyphens.box = job.stretch;
    Marks::readRowsOfHyphens(hyphens, region.stretched, region.offset);
    if (!hyphens.words.isEmpty()) return {hyphens};
    // A little paper around the ink; more at the ends, where the layout's
    // word boxes may stop short of a thin last letter.
    const int reach = qRound(std::max(4.0, 0.5 * job.stretch.height()));
    const QRect inRegion = job.stretch.translated(-QPointF(region.offset)).toAlignedRect();
    const int dash = TextContrast::dashBefore(region.stretched, inRegion, reach);
    QRect crop = inRegion.adjusted(-reach - dash, -2, reach, 2);
    // A button or an avatar before the text is left out: the line is
    // read at the height of its text.
    if (const QRect text = TextContrast::textAfterShape(region.stretched, inRegion); !text.isNull()) {
        crop = QRect(QPoint(text.left(), text.top() - 2), QPoint(inRegion.right() + reach, text.bottom() + 2));
    }
    const TextContrast::LineImage line = TextContrast::lineForReading(region.grey, crop, kLineHeight);

    if (line.image.isNull()) return {};
    TesseractEngine& engine = forThisThread(dictionaries);
    if (!engine.ready()) return {};
    keepRecognitionOnThisThread();
    if (digits) engine.api_->SetVariable("tessedit_char_whitelist", "0123456789");
    QList<OCR::Line> read = engine.readLine(line.image, line.origin + QPointF(region.offset), line.scale);
    engine.api_->Clear();
    engine.rereadShort(region.grey, crop, job.stretch, region.offset, read);
    if (digits) engine.api_->SetVariable("tessedit_char_whitelist", "");
    for (OCR::Line& l : read) {
        LineMends::apply(l, region.stretched, region.offset);
        engine.rereadLoneMark(region.grey, region.stretched, region.offset, l);
    }
    read.removeIf([](const OCR::Line& l) { return l.words.isEmpty(); });
    return read;
}

QList<TesseractEngine::PageReading::Doubt> TesseractEngine::PageReading::gutterDoubts() const {
    QList<Doubt> all;
    QList<QRectF> boxes;
    QStringList texts;
    for (qsizetype j = 0; j < jobs.size(); ++j) {
        if (read[j].isEmpty()) {
            all.append(Doubt{j, -1, jobs[j]});
            boxes.append(jobs[j].stretch);
            texts.append(QString());
        }
        for (qsizetype k = 0; k < read[j].size(); ++k) {
            Job again = jobs[j];
            again.stretch = read[j][k].box;
            all.append(Doubt{j, k, again});
            boxes.append(read[j][k].box);
            texts.append(read[j][k].text);
        }
    }
    QList<Doubt> doubts;
    for (qsizetype i : LineRows::numberColumnDoubts(boxes, texts)) doubts.append(all[i]);
    // A number that layout analysis did not find is read where the
    // column leaves its place empty, in the region of the row's text;
    // it comes in as a line of its own.
    for (const LineRows::Gap& gap : LineRows::numberColumnGaps(boxes, texts)) {
        const Job& row = jobs[all[gap.beside].job];
        const Region& region = regions[row.region];
        if (!region.owns(gap.box.center())) continue;
        // Only where there is ink: an empty place is a row that the
        // column has no number for (a hunk header, an added line).
        const QRect place = gap.box.translated(-QPointF(region.offset)).toAlignedRect().intersected(region.stretched.rect());
        bool ink = false;
        for (int y = place.top(); y <= place.bottom() && !ink; ++y) {
            const uchar* line = region.stretched.constScanLine(y);
            for (int x = place.left(); x <= place.right() && !ink; ++x) ink = line[x] < 128;
        }
        if (!ink) continue;
        doubts.append(Doubt{-1, -1, Job{row.region, gap.box, false}});
    }
    return doubts;
}

// Read again as digits only, such a number takes the first reading's
// place where it is a number of about as many characters, or, where
// nothing was read, where the recogniser is sure of it.
void TesseractEngine::PageReading::takeNumber(const Doubt& doubt, const QList<OCR::Line>& again) {
    if (again.size() != 1) return;
    const OCR::Line& number = again.front();
    if (number.text.isEmpty() || number.text.size() > 5 ||
        !std::all_of(number.text.begin(), number.text.end(), [](QChar c) { return c.isDigit(); })) {
        return;
    }
    if (doubt.job < 0) {
        if (number.confidence < 0.8) return;
        jobs.append(doubt.again);
        read.append(again);
        return;
    }
    QList<OCR::Line>& first = read[doubt.job];
    const qsizetype before = doubt.line < 0 ? 0 : first[doubt.line].text.size();
    const bool sure = doubt.line >= 0 ? number.confidence >= 0.3 && std::abs(number.text.size() - before) <= 1
                                      : number.confidence >= 0.6;
    if (!sure) return;
    if (doubt.line < 0) first.append(number);
    else first[doubt.line] = number;
}

// The lines of all jobs in reading order, each line that layout cut
// into pieces whole again. Where a space went in at a cut, the ink there
// says whether it is one: the cut may fall inside a key or on an
// underscore.
QList<OCR::Line> TesseractEngine::PageReading::assemble() const {
    QList<OCR::Line> all;
    for (qsizetype j = 0; j < jobs.size(); ++j) {
        for (const OCR::Line& line : std::as_const(read[j])) {
            if (jobs[j].inOrder) {
                all.append(line);
                continue;
            }
            // Light-text areas and lines found from the ink alone come in
            // among the page's lines by their top.
            auto at = std::find_if(all.begin(), all.end(),
                                   [&](const OCR::Line& l) { return l.box.top() > line.box.top(); });
            all.insert(at, line);
        }
    }
    LineCleanup::dropRereadings(all);
    LineRows::joinPieces(all, [&](OCR::Line& line, qsizetype space) {
        const auto after = std::find_if(line.words.begin(), line.words.end(), [&](const OCR::Word& w) { return w.start > space; });
        if (after == line.words.begin() || after == line.words.end()) return;
        const QPointF cut((std::prev(after)->box.right() + after->box.left()) / 2, line.box.center().y());
        for (const Region& region : regions) {
            if (!region.owns(cut)) continue;
            LineSpaces::joinSplitWords(line, region.stretched, region.offset, space);
            return;
        }
    });
    return all;
}

QList<OCR::Line> TesseractEngine::read(const QImage& picture, bool dictionaries, OCR::Pace pace) {
    QList<OCR::Line> lines;
    lastLayout = LayoutCache{};
    const bool background = pace == OCR::Pace::background;
    if (picture.isNull() || (background && backgroundStopped)) return lines;
    PageReading reading;
    reading.dictionaries = dictionaries;
    reading.background = background;
    bool ready = false;
    onReaders(threadsFor(pace), 1, [&](qsizetype) {
        // A reading queued behind others may find the process ending.
        if (background && backgroundStopped) return;
        TesseractEngine& engine = forThisThread(dictionaries);
        if (!engine.ready() || !reading.prepare(picture)) return;
        ready = true;
        keepRecognitionOnThisThread();
        reading.analyseAll(engine);
        // In the background every line is read here, with the same engine.
        if (background) {
            for (const PageReading::Job& job : std::as_const(reading.jobs)) {
                if (backgroundStopped) {
                    ready = false;
                    break;
                }
                reading.read.append(reading.readJob(job));
            }
            if (ready) {
                const QList<PageReading::Doubt> doubts = reading.gutterDoubts();
                for (const PageReading::Doubt& doubt : doubts) reading.takeNumber(doubt, reading.readJob(doubt.again, true));
                lines = reading.assemble();
            }
            reading.regions.clear();
            reading.page.reset();
        }
    });
    if (!ready) return lines;
    if (pace == OCR::Pace::now) {
        reading.read.resize(reading.jobs.size());
        onReaders(readers(), reading.jobs.size(), [&](qsizetype j) { reading.read[j] = reading.readJob(reading.jobs[j]); });
        const QList<PageReading::Doubt> doubts = reading.gutterDoubts();
        QList<QList<OCR::Line>> again(doubts.size());
        onReaders(readers(), doubts.size(), [&](qsizetype k) { again[k] = reading.readJob(doubts[k].again, true); });
        for (qsizetype k = 0; k < doubts.size(); ++k) reading.takeNumber(doubts[k], again[k]);
        lines = reading.assemble();
    }
    lastLayout = LayoutCache{picture.cacheKey(), reading.layout};
    return lines;
}

QList<QRectF> TesseractEngine::layout(const QImage& picture) {
    if (!picture.isNull() && lastLayout.key == picture.cacheKey()) return lastLayout.stretches;
    QList<QRectF> rects;
    onReaders(readers(), 1, [&](qsizetype) {
        TesseractEngine& engine = forThisThread(false);
        if (!engine.ready()) return;
        const TextPolarity page(picture);
        keepRecognitionOnThisThread();
        for (const Region& region : regionsOf<Region>(page)) rects += engine.analyse(region, nullptr);
        engine.api_->Clear();
    });
    return rects;
}

}  // namespace pictova
