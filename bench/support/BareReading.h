#pragma once
// What the reading benches share: the edit distance they score by, and their
// baseline, one bare Tesseract pass (the English model without dictionaries,
// automatic page layout, the picture as it is, recognition on the calling
// thread), beside the words of a reading of ours in the same form, so that
// both are scored alike.

#include "reading/OCR.h"
#include "reading/TesseractEngine.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pictova::bench {

// Characters to change, insert or drop to turn `a` into `b`.
inline int editDistance(const QString& a, const QString& b) {
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row.back();
}

struct ReadWord {
    QString text;
    QRectF box;
};

inline std::vector<ReadWord> wordsOf(const QList<OCR::Line>& lines) {
    std::vector<ReadWord> out;
    for (const OCR::Line& line : lines)
        for (const OCR::Word& w : line.words) out.push_back(ReadWord{line.text.mid(w.start, w.length), w.box});
    return out;
}

class BareReader {
public:
    BareReader() {
        using SetMaxActiveLevels = void (*)(int);
        if (auto set = reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) set(0);
        std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
        for (const char* dictionary : {"load_system_dawg", "load_freq_dawg"}) {
            names.emplace_back(dictionary);
            values.emplace_back("0");
        }
        const QByteArray folder = TesseractEngine::dataFolder().toLocal8Bit();
        ok_ = api_.Init(folder.constData(), "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
        api_.SetPageSegMode(tesseract::PSM_AUTO);
    }
    bool ok() const { return ok_; }
    std::vector<ReadWord> read(const QImage& picture) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        api_.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        api_.SetSourceResolution(96);
        std::vector<ReadWord> out;
        if (api_.Recognize(nullptr) != 0) return out;
        std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
        if (!it || it->Empty(tesseract::RIL_WORD)) return out;
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            int l = 0, t = 0, r = 0, b = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
            out.push_back(ReadWord{QString::fromUtf8(text.get()).trimmed(), QRectF(l, t, r - l, b - t)});
        } while (it->Next(tesseract::RIL_WORD));
        return out;
    }

private:
    tesseract::TessBaseAPI api_;
    bool ok_ = false;
};

}  // namespace pictova::bench
