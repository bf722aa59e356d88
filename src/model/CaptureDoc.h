#pragma once
// The capture document: everything about one capture except its pixels.
// Plain values, copied freely (undo snapshots, background jobs).

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

class QImage;

namespace pictova {

struct Annotation;

// A colour as four straight-alpha sRGB components from 0 to 1.
struct RGBA {
    double r = 0, g = 0, b = 0, a = 1;

    constexpr RGBA() = default;
    constexpr RGBA(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // From 0-255 components, opaque.
    static constexpr RGBA bytes(int r, int g, int b) { return RGBA(r / 255.0, g / 255.0, b / 255.0, 1); }
    // From a platform colour; a colour that cannot be converted gives opaque black.
    explicit RGBA(const QColor& c);

    QColor toQColor() const;
    RGBA withAlpha(double alpha) const { return RGBA(r, g, b, alpha); }
    // 0.299 r + 0.587 g + 0.114 b: drawing picks dark or light ink above 0.6.
    double luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }

    // The eight colours of the style bar.
    static const std::array<RGBA, 8>& palette();

    bool operator==(const RGBA&) const = default;
};
size_t qHash(const RGBA& c, size_t seed = 0) noexcept;

struct Effects {
    bool border = false;
    double borderWidth = 8;
    RGBA borderColor = RGBA::bytes(30, 42, 68);
    bool shadow = false;
    double cornerRadius = 0;

    bool operator==(const Effects&) const = default;
};

struct Cut {
    enum class Edge { none, line, zigzag };
    static const std::array<Edge, 3>& allEdges();
    static QString edgeName(Edge e);
    static std::optional<Edge> edgeFromName(const QString& name);

    bool vertical = false;  // true: columns start..end are removed; false: rows
    double start = 0;
    double end = 0;
    Edge edge = Edge::zigzag;

    // Moves a mark or a rectangle across the removed band so that it stays
    // over the same content (defined with the cutter).
    Annotation map(const Annotation& mark) const;
    QRectF map(const QRectF& rect) const;

    bool operator==(const Cut&) const = default;
};

struct Orientation {
    int turns = 0;         // quarter turns clockwise
    bool flipped = false;  // mirror left to right, after the turns

    // The turn count as its non-negative remainder modulo 4.
    int quarterTurns() const { return ((turns % 4) + 4) % 4; }
    bool isIdentity() const { return quarterTurns() == 0 && !flipped; }

    // This orientation followed by a further turn or mirror.
    Orientation then(const Orientation& op) const;
    // Carries a point, rectangle or mark of a picture of the given size (before
    // this orientation) into the turned and mirrored picture.
    QPointF map(QPointF p, QSizeF size) const;
    QRectF map(const QRectF& rect, QSizeF size) const;
    Annotation map(const Annotation& mark, QSizeF size) const;
    // The picture turned and mirrored; a step whose bitmap can't be made is left out.
    QImage apply(const QImage& picture) const;

    bool operator==(const Orientation&) const = default;
};

enum class PictureFilter { none, grayscale, sepia, invert, contrast, fade };
const std::array<PictureFilter, 6>& allPictureFilters();
QString pictureFilterName(PictureFilter f);
std::optional<PictureFilter> pictureFilterFromName(const QString& name);
// The picture with the filter's colours; the input itself for none and on failure.
QImage apply(PictureFilter filter, const QImage& picture);

struct Annotation {
    enum class Kind {
        arrow, line, rect, ellipse, highlight, pen, text, step,
        blur, spotlight, magnify, stamp, fill, erase, patch
    };
    static const std::array<Kind, 15>& allKinds();
    static QString kindName(Kind k);
    static std::optional<Kind> kindFromName(const QString& name);

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::arrow;
    QPointF start;
    QPointF end;
    QList<QPointF> points;
    RGBA color = RGBA::bytes(255, 59, 48);
    double lineWidth = 6;
    bool filled = false;
    QString text;
    double fontSize = 32;
    int number = 0;
    std::optional<double> radius;
    std::optional<QString> tag;

    // The rectangle spanned by start and end, in either order.
    QRectF box() const;
    // Moves the mark in place. A patch keeps its source box and only its
    // displacement (the first point) moves.
    void offset(QPointF by);

    bool operator==(const Annotation& o) const;
};

struct CaptureDoc {
    QUuid id = QUuid::createUuid();
    QDateTime created = QDateTime::currentDateTimeUtc();
    QDateTime modified = created;
    QString app;
    QString title;
    QString kind = QStringLiteral("Area");
    QStringList tags;
    bool favorite = false;
    QString text;
    double width = 0;
    double height = 0;
    std::optional<QRectF> crop;
    QList<Annotation> annotations;
    Effects effects;
    std::optional<QList<Cut>> cuts;
    std::optional<QUuid> maskID;
    std::optional<Orientation> orientation;
    std::optional<QString> filter;
    std::optional<QString> altText;

    // Picture size after the cuts, before orientation (not clamped).
    QSizeF cutSize() const;
    // Title, else application, else kind.
    QString displayName() const;
    // Changes whenever anything that shapes the working picture changes.
    QString pipelineKey() const;
    // The filter as a value; none when absent or unknown.
    PictureFilter pictureFilter() const;
    // The stored cuts, or an empty list.
    QList<Cut> cutList() const { return cuts.value_or(QList<Cut>{}); }
    Orientation orientationOrIdentity() const { return orientation.value_or(Orientation{}); }

    bool operator==(const CaptureDoc& o) const;
};

// Exact comparison of points and rectangles (Qt's own operators are fuzzy).
bool samePoint(QPointF a, QPointF b);
bool sameRect(const QRectF& a, const QRectF& b);

// The canonical text of an id: 36 upper-case characters without braces.
QString uuidText(const QUuid& id);

}  // namespace pictova
