/*
 * Turns the document's values into names, keys and sizes, and compares them. Cuts, filters and
 * mark kinds each pair a name function with an array of values, and reading a name back searches
 * that array through the same function, so the two directions agree. Equality of marks and
 * documents uses exact coordinates, and a document compares its marks through their own operator.
 */
#include "model/CaptureDoc.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

// The match is exact, case included. A value left out of the array can be written by its name
// function but not read back here.
template <typename E, size_t N>
std::optional<E> fromName(const std::array<E, N>& all, QString (*name)(E), const QString& text) {
    for (E e : all)
        if (name(e) == text) return e;
    return std::nullopt;
}

}  // namespace

// ---- RGBA -----------------------------------------------------------------

RGBA::RGBA(const QColor& c) {
    // toRgb() brings colours given in other models, such as HSV, to RGB before the channels are
    // read. An invalid colour becomes opaque black.
    QColor rgb = c.isValid() ? c.toRgb() : QColor();
    if (!rgb.isValid()) {
        *this = RGBA(0, 0, 0, 1);
        return;
    }
    r = rgb.redF();
    g = rgb.greenF();
    b = rgb.blueF();
    a = rgb.alphaF();
}

QColor RGBA::toQColor() const {
    // The finite test comes first because std::clamp lets NaN through. Infinity also ends at 0,
    // not 1, while 1.3 becomes 1.
    auto clamp = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(r)), float(clamp(g)), float(clamp(b)), float(clamp(a)));
}

const std::array<RGBA, 8>& RGBA::palette() {
    static const std::array<RGBA, 8> colors = {
        RGBA::bytes(255, 59, 48),  RGBA::bytes(255, 149, 0), RGBA::bytes(255, 204, 0),
        RGBA::bytes(52, 199, 89),  RGBA::bytes(10, 132, 255), RGBA::bytes(175, 82, 222),
        RGBA::bytes(30, 42, 68),   RGBA::bytes(255, 255, 255),
    };
    return colors;
}

size_t qHash(const RGBA& c, size_t seed) noexcept {
    return qHashMulti(seed, c.r, c.g, c.b, c.a);
}

// ---- Cut, filters, kinds --------------------------------------------------

const std::array<Cut::Edge, 3>& Cut::allEdges() {
    static const std::array<Edge, 3> all = {Edge::none, Edge::line, Edge::zigzag};
    return all;
}

QString Cut::edgeName(Edge e) {
    switch (e) {
    case Edge::none: return QStringLiteral("none");
    case Edge::line: return QStringLiteral("line");
    case Edge::zigzag: return QStringLiteral("zigzag");
    }
    return {};
}

std::optional<Cut::Edge> Cut::edgeFromName(const QString& name) {
    return fromName(allEdges(), &Cut::edgeName, name);
}

const std::array<PictureFilter, 6>& allPictureFilters() {
    static const std::array<PictureFilter, 6> all = {
        PictureFilter::none, PictureFilter::grayscale, PictureFilter::sepia,
        PictureFilter::invert, PictureFilter::contrast, PictureFilter::fade};
    return all;
}

QString pictureFilterName(PictureFilter f) {
    // Indexed by the enumerator's number, so the names must stay in the order the enumerators are
    // declared; a new one needs its entry here and in allPictureFilters().
    static const char* names[] = {"none", "grayscale", "sepia", "invert", "contrast", "fade"};
    return QString::fromLatin1(names[int(f)]);
}

std::optional<PictureFilter> pictureFilterFromName(const QString& name) {
    return fromName(allPictureFilters(), &pictureFilterName, name);
}

const std::array<Annotation::Kind, 15>& Annotation::allKinds() {
    static const std::array<Kind, 15> all = {
        Kind::arrow, Kind::line, Kind::rect, Kind::ellipse, Kind::highlight,
        Kind::pen, Kind::text, Kind::step, Kind::blur, Kind::spotlight,
        Kind::magnify, Kind::stamp, Kind::fill, Kind::erase, Kind::patch};
    return all;
}

QString Annotation::kindName(Kind k) {
    // Also indexed by the enumerator's number: reordering the names alone would give marks the
    // wrong kind name.
    static const char* names[] = {"arrow", "line", "rect", "ellipse", "highlight",
                                  "pen", "text", "step", "blur", "spotlight",
                                  "magnify", "stamp", "fill", "erase", "patch"};
    return QString::fromLatin1(names[int(k)]);
}

std::optional<Annotation::Kind> Annotation::kindFromName(const QString& name) {
    return fromName(allKinds(), &Annotation::kindName, name);
}

// ---- Annotation -----------------------------------------------------------

bool samePoint(QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }

// Qt's own == on points and rectangles allows a small tolerance. Comparing the coordinates exactly
// lets even a tiny move count as a change.
bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

QRectF Annotation::box() const {
    // Start and end may be any two opposite corners: (10, 50) and (30, 20) give a box at (10, 20),
    // 20 wide and 30 high.
    return QRectF(QPointF(std::min(start.x(), end.x()), std::min(start.y(), end.y())),
                  QSizeF(std::abs(end.x() - start.x()), std::abs(end.y() - start.y())));
}

void Annotation::offset(QPointF by) {
    // A patch moves only by its first point, taken as (0, 0) when there is none; start and end
    // stay put, and further points are dropped.
    if (kind == Kind::patch) {
        QPointF first = points.isEmpty() ? QPointF(0, 0) : points.first();
        points = {first + by};
        return;
    }
    start += by;
    end += by;
    for (QPointF& p : points) p += by;
}

bool Annotation::operator==(const Annotation& o) const {
    // The points are compared with both ends given, so lists of different lengths are unequal
    // rather than read past the end.
    return id == o.id && kind == o.kind && samePoint(start, o.start) && samePoint(end, o.end) &&
           std::equal(points.begin(), points.end(), o.points.begin(), o.points.end(), samePoint) &&
           color == o.color && lineWidth == o.lineWidth && filled == o.filled && text == o.text &&
           fontSize == o.fontSize && number == o.number && radius == o.radius && tag == o.tag;
}

// ---- CaptureDoc -----------------------------------------------------------

QSizeF CaptureDoc::cutSize() const {
    double w = width, h = height;
    // Each cut takes its length off one side only: 800 by 600 with a vertical cut from 100 to 150
    // becomes 750 by 600.
    for (const Cut& c : cutList()) {
        if (c.vertical)
            w -= c.end - c.start;
        else
            h -= c.end - c.start;
    }
    return QSizeF(w, h);
}

QString CaptureDoc::displayName() const {
    if (!title.isEmpty()) return title;
    if (!app.isEmpty()) return app;
    return kind;
}

QString CaptureDoc::pipelineKey() const {
    // One vertical line cut from 100 to 150, no mask, one unmirrored turn and no filter give
    // "[v:100-150:line;]||1false|". The crop and the marks are left out, so changing them keeps
    // the key.
    QString key = QStringLiteral("[");
    for (const Cut& c : cutList()) {
        // 17 significant digits tell any two different doubles apart, so cuts that differ slightly
        // don't share a key.
        key += QStringLiteral("%1:%2-%3:%4;")
                   .arg(c.vertical ? 'v' : 'h')
                   .arg(c.start, 0, 'g', 17)
                   .arg(c.end, 0, 'g', 17)
                   .arg(Cut::edgeName(c.edge));
    }
    key += QStringLiteral("]|");
    if (maskID) key += uuidText(*maskID);
    key += QLatin1Char('|');
    const Orientation o = orientationOrIdentity();
    key += QString::number(o.turns) + (o.flipped ? QStringLiteral("true") : QStringLiteral("false"));
    key += QLatin1Char('|');
    // The stored name goes in as it is: "none" and no filter give different keys, though
    // pictureFilter() treats them alike.
    key += filter.value_or(QString());
    return key;
}

PictureFilter CaptureDoc::pictureFilter() const {
    if (!filter) return PictureFilter::none;
    // An unknown name acts as no filter, while the stored text stays untouched.
    return pictureFilterFromName(*filter).value_or(PictureFilter::none);
}

bool CaptureDoc::operator==(const CaptureDoc& o) const {
    auto sameCrop = [](const std::optional<QRectF>& a, const std::optional<QRectF>& b) {
        // Once both are known to be present or both absent, testing one is enough before
        // dereferencing the two.
        if (a.has_value() != b.has_value()) return false;
        return !a || sameRect(*a, *b);
    };
    return id == o.id && created == o.created && modified == o.modified && app == o.app &&
           title == o.title && kind == o.kind && tags == o.tags && favorite == o.favorite &&
           text == o.text && width == o.width && height == o.height && sameCrop(crop, o.crop) &&
           annotations == o.annotations && effects == o.effects && cuts == o.cuts &&
           maskID == o.maskID && orientation == o.orientation && filter == o.filter &&
           altText == o.altText;
}

QString uuidText(const QUuid& id) {
    // Qt writes the digits in lower case. The thumbnail loader builds file names from this text,
    // so its case matters where the file system tells cases apart.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace pictova
