// The picture half of Redactor: reading a picture, re-reading lines that were
// missed or touch an edge, cut-off ink, and de-duplication.

#include "model/Redactor.h"

#include "model/EdgeInk.h"
#include "model/Renderer.h"
#include "reading/OCR.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pictova::Redactor {

namespace {

const QString kCutOffText = QStringLiteral("Cut-off text");

// Readings at or above this confidence count as read.
constexpr double kConfident = 0.7;
// Readings below this one are read again, larger.
constexpr double kDoubtful = 0.3;

// Grown outward to whole pixels.
QRectF integral(const QRectF& r) {
    const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
    const double x1 = std::ceil(r.right()), y1 = std::ceil(r.bottom());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// A step of grey between neighbouring pixels that parts ink from paper.
constexpr int kEdgeStep = 48;

QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

double area(const QRectF& r) { return r.isEmpty() ? 0.0 : r.width() * r.height(); }

// The share of `inner`'s area that `outer` covers; 0 for an empty `inner`.
double coverage(const QRectF& inner, const QRectF& outer) {
    const double a = area(inner);
    if (a <= 0) return 0;
    return area(inner.intersected(outer)) / a;
}

// Recognition as the scan needs it: accurate reading without language
// correction, so that codes and addresses are taken as they are seen.
QList<OCR::Line> recognize(const QImage& picture) { return OCR::read(picture, false); }

// Searches one line's text and adds a finding for each item whose box the line
// can give. `toPicture` maps a box of the line into picture pixels.
template <typename Map>
void addItems(const OCR::Line& line, Map toPicture, QList<Finding>& findings) {
    for (const Match& m : matches(line.text)) {
        std::optional<QRectF> box = line.boxFor(m.start, m.length);
        if (!box || box->isEmpty()) continue;
        // The glyphs' boxes hold only their own ink: the item is hidden from
        // the line's ascenders to its descenders.
        if (!line.box.isEmpty()) {
            box->setTop(std::min(box->top(), line.box.top()));
            box->setBottom(std::max(box->bottom(), line.box.bottom()));
        }
        const QRectF r = toPicture(*box);
        Finding f;
        f.category = m.category;
        f.text = line.text.mid(m.start, m.length);
        f.rect = integral(grown(r, std::max(3.0, 0.18 * r.height())));
        f.include = m.category != Category::link;
        findings.append(f);
    }
}

bool confidentlyRead(const OCR::Line& line) {
    return line.confidence >= kConfident && looksLikeText(line.text);
}

// Whether the edge of the picture cuts the text of line L: along a side that
// L comes within a few pixels of, the outermost pixels beside it go from
// paper to ink and back, as the strokes of a cut letter do. A window's frame,
// a title bar or a scroll bar there is one colour along the edge: what lies
// beside it (a title, the window's buttons) is whole.
bool cutByEdge(const QImage& picture, const QRectF& L) {
    const int W = picture.width(), H = picture.height();
    const QRect span = L.toAlignedRect().intersected(picture.rect());
    if (span.isEmpty()) return false;
    auto changes = [&](auto pixelAt, int from, int to) {
        int n = 0, last = -1;
        for (int i = from; i <= to; ++i) {
            const int g = qGray(pixelAt(i));
            if (last >= 0 && std::abs(g - last) > kEdgeStep) ++n;
            last = g;
        }
        return n;
    };
    auto row = [&](int y) { return [&picture, y](int x) { return picture.pixel(x, y); }; };
    auto column = [&](int x) { return [&picture, x](int y) { return picture.pixel(x, y); }; };
    if (L.top() <= 3 && changes(row(0), span.left(), span.right()) >= 2) return true;
    if (L.bottom() >= H - 3 && changes(row(H - 1), span.left(), span.right()) >= 2) return true;
    if (L.left() <= 3 && changes(column(0), span.top(), span.bottom()) >= 2) return true;
    if (L.right() >= W - 3 && changes(column(W - 1), span.top(), span.bottom()) >= 2) return true;
    return false;
}

Finding cutOff(const QRectF& rect) {
    Finding f;
    f.category = Category::edgeText;
    f.text = kCutOffText;
    f.rect = rect;
    f.include = true;
    return f;
}

}  // namespace

bool looksLikeText(const QString& text) {
    qsizetype b = 0, e = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(text.at(b))) ++b;
    while (e > b && blank(text.at(e - 1))) --e;
    const QString t = text.mid(b, e - b);

    // Characters as a reader counts them: grapheme clusters.
    int characters = 0, letterOrNumber = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, t);
    qsizetype start = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        ++characters;
        const QList<uint> scalars = QStringView(t).mid(start, next - start).toUcs4();
        if (!scalars.isEmpty() && QChar::isLetterOrNumber(scalars.first())) ++letterOrNumber;
        start = next;
    }
    if (characters < 2) return false;

    // Latin beside Greek or Cyrillic in one short string is a misreading.
    bool latin = false, greekOrCyrillic = false;
    for (char32_t c : t.toUcs4()) {
        if (!QChar::isLetter(c)) continue;
        if (c < 0x250) latin = true;
        if (c >= 0x370 && c <= 0x4FF) greekOrCyrillic = true;
    }
    if (latin && greekOrCyrillic) return false;
    return letterOrNumber * 2 >= characters;
}

QList<QRectF> mergeIntoLines(const QList<QRectF>& rects) {
    QList<QRectF> sorted = rects;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    QList<QRectF> lines;
    for (const QRectF& r : sorted) {
        bool joined = false;
        for (QRectF& line : lines) {
            const double h = std::max(line.height(), r.height());
            if (std::abs(line.center().y() - r.center().y()) < 0.5 * h && r.left() - line.right() < 1.2 * h) {
                line = line.united(r);
                joined = true;
                break;
            }
        }
        if (!joined) lines.append(r);
    }
    return lines;
}

QList<Finding> find(const QImage& picture) {
    QList<Finding> findings;
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) return findings;
    const double W = picture.width();
    const double H = picture.height();
    const QRectF bounds(0, 0, W, H);

    // First pass: the whole picture.
    QList<QRectF> readBoxes, acceptedBoxes, doubtfulBoxes;
    for (const OCR::Line& line : recognize(picture)) {
        readBoxes.append(line.box);
        if (confidentlyRead(line)) acceptedBoxes.append(line.box);
        if (line.confidence < kDoubtful) doubtfulBoxes.append(line.box);
        addItems(line, [](const QRectF& r) { return r; }, findings);
    }

    // Second pass: lines that the first reading missed or that touch an edge,
    // read again from a crop at twice the size.
    const QList<QRectF> lines = mergeIntoLines(OCR::textRectangles(picture));
    for (const QRectF& L : lines) {
        const bool atEdge = cutByEdge(picture, L);
        auto covers = [&](const QRectF& r) { return coverage(L, r) > 0.5; };
        if (!atEdge && std::any_of(readBoxes.begin(), readBoxes.end(), covers) &&
            std::none_of(doubtfulBoxes.begin(), doubtfulBoxes.end(), covers)) {
            continue;
        }
        bool read = false;
        const QRectF C = integral(grown(L, std::max(6.0, 0.3 * L.height())).intersected(bounds));
        const QImage crop = C.isEmpty() ? QImage() : picture.copy(C.toRect());
        const std::optional<QImage> scaled = crop.isNull() ? std::nullopt : Renderer::scaled(crop, 2);
        if (scaled) {
            for (const OCR::Line& line : recognize(*scaled)) {
                addItems(line,
                         [&](const QRectF& r) {
                             return QRectF(r.x() * 0.5 + C.x(), r.y() * 0.5 + C.y(), r.width() * 0.5,
                                           r.height() * 0.5);
                         },
                         findings);
                if (confidentlyRead(line)) read = true;
            }
        }
        if (atEdge && !read) findings.append(cutOff(integral(grown(L, 4).intersected(bounds))));
    }

    // Third pass: ink cut off by the edges that no reading explains.
    double lineHeight = std::max(20.0, H / 40);
    if (!lines.isEmpty()) {
        QList<double> heights;
        for (const QRectF& L : lines) heights.append(L.height());
        std::sort(heights.begin(), heights.end());
        lineHeight = heights.at(heights.size() / 2);
    }
    for (const QRect& band : EdgeInk::cutText(picture, lineHeight)) {
        const QRectF b(band);
        const bool explained =
            std::any_of(acceptedBoxes.begin(), acceptedBoxes.end(),
                        [&](const QRectF& r) { return coverage(b, grown(r, 4)) > 0.5; }) ||
            std::any_of(findings.begin(), findings.end(),
                        [&](const Finding& f) { return coverage(b, f.rect) > 0.5; });
        if (!explained) findings.append(cutOff(b));
    }

    // De-duplication: a later finding of the same category lying mostly
    // (over 60%) inside a kept one is the same thing read twice.
    QList<Finding> kept;
    for (const Finding& f : findings) {
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const Finding& k) {
            return k.category == f.category && coverage(f.rect, k.rect) > 0.6;
        });
        if (!duplicate) kept.append(f);
    }
    return kept;
}

}  // namespace pictova::Redactor
