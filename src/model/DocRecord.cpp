#include "model/DocRecord.h"

#include "model/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace pictova::DocRecord {

namespace {

// Collects values and remembers whether any real was not finite, since
// QJsonValue would silently turn such a number into null.
struct Writer {
    bool ok = true;

    QJsonValue real(double d) {
        if (!std::isfinite(d)) ok = false;
        return d;
    }
    QJsonArray point(QPointF p) { return QJsonArray{real(p.x()), real(p.y())}; }
    QJsonArray rect(const QRectF& r) {
        return QJsonArray{QJsonArray{real(r.x()), real(r.y())},
                          QJsonArray{real(r.width()), real(r.height())}};
    }
    QJsonObject color(const RGBA& c) {
        return QJsonObject{{QStringLiteral("a"), real(c.a)}, {QStringLiteral("b"), real(c.b)},
                           {QStringLiteral("g"), real(c.g)}, {QStringLiteral("r"), real(c.r)}};
    }

    QJsonObject annotation(const Annotation& a) {
        QJsonArray points;
        for (QPointF p : a.points) points.append(point(p));
        QJsonObject o{
            {QStringLiteral("color"), color(a.color)},
            {QStringLiteral("end"), point(a.end)},
            {QStringLiteral("filled"), a.filled},
            {QStringLiteral("fontSize"), real(a.fontSize)},
            {QStringLiteral("id"), json::fromUuid(a.id)},
            {QStringLiteral("kind"), Annotation::kindName(a.kind)},
            {QStringLiteral("lineWidth"), real(a.lineWidth)},
            {QStringLiteral("number"), a.number},
            {QStringLiteral("points"), points},
            {QStringLiteral("start"), point(a.start)},
            {QStringLiteral("text"), a.text},
        };
        if (a.radius) o.insert(QStringLiteral("radius"), real(*a.radius));
        if (a.tag) o.insert(QStringLiteral("tag"), *a.tag);
        return o;
    }

    QJsonObject document(const CaptureDoc& d) {
        QJsonArray annotations;
        for (const Annotation& a : d.annotations) annotations.append(annotation(a));
        QJsonObject effects{
            {QStringLiteral("border"), d.effects.border},
            {QStringLiteral("borderColor"), color(d.effects.borderColor)},
            {QStringLiteral("borderWidth"), real(d.effects.borderWidth)},
            {QStringLiteral("cornerRadius"), real(d.effects.cornerRadius)},
            {QStringLiteral("shadow"), d.effects.shadow},
        };
        QJsonObject o{
            {QStringLiteral("annotations"), annotations},
            {QStringLiteral("app"), d.app},
            {QStringLiteral("created"), json::fromDate(d.created)},
            {QStringLiteral("effects"), effects},
            {QStringLiteral("favorite"), d.favorite},
            {QStringLiteral("height"), real(d.height)},
            {QStringLiteral("id"), json::fromUuid(d.id)},
            {QStringLiteral("kind"), d.kind},
            {QStringLiteral("modified"), json::fromDate(d.modified)},
            {QStringLiteral("tags"), QJsonArray::fromStringList(d.tags)},
            {QStringLiteral("text"), d.text},
            {QStringLiteral("title"), d.title},
            {QStringLiteral("width"), real(d.width)},
        };
        if (d.altText) o.insert(QStringLiteral("altText"), *d.altText);
        if (d.crop) o.insert(QStringLiteral("crop"), rect(*d.crop));
        if (d.cuts) {
            QJsonArray cuts;
            for (const Cut& c : *d.cuts) {
                cuts.append(QJsonObject{{QStringLiteral("edge"), Cut::edgeName(c.edge)},
                                        {QStringLiteral("end"), real(c.end)},
                                        {QStringLiteral("start"), real(c.start)},
                                        {QStringLiteral("vertical"), c.vertical}});
            }
            o.insert(QStringLiteral("cuts"), cuts);
        }
        if (d.filter) o.insert(QStringLiteral("filter"), *d.filter);
        if (d.maskID) o.insert(QStringLiteral("maskID"), json::fromUuid(*d.maskID));
        if (d.orientation) {
            o.insert(QStringLiteral("orientation"),
                     QJsonObject{{QStringLiteral("flipped"), d.orientation->flipped},
                                 {QStringLiteral("turns"), d.orientation->turns}});
        }
        return o;
    }
};

// A member that must be present and not null.
bool present(const QJsonObject& o, const char* key, QJsonValue& out) {
    out = o.value(QLatin1String(key));
    return !out.isUndefined() && !out.isNull();
}

template <typename T, typename F>
bool need(const QJsonObject& o, const char* key, F parse, T& out) {
    QJsonValue v;
    if (!present(o, key, v)) return false;
    auto parsed = parse(v);
    if (!parsed) return false;
    out = *parsed;
    return true;
}

// An optional member: absent or null reads as absent; anything else must parse.
template <typename T, typename F>
bool maybe(const QJsonObject& o, const char* key, F parse, std::optional<T>& out) {
    QJsonValue v;
    if (!present(o, key, v)) {
        out.reset();
        return true;
    }
    auto parsed = parse(v);
    if (!parsed) return false;
    out = *parsed;
    return true;
}

std::optional<Effects> effectsFromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    Effects e;
    if (!need(o, "border", json::flag, e.border) || !need(o, "borderColor", json::color, e.borderColor) ||
        !need(o, "borderWidth", json::real, e.borderWidth) ||
        !need(o, "cornerRadius", json::real, e.cornerRadius) || !need(o, "shadow", json::flag, e.shadow))
        return std::nullopt;
    return e;
}

std::optional<Cut> cutFromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    Cut c;
    QString edge;
    if (!need(o, "edge", json::text, edge) || !need(o, "end", json::real, c.end) ||
        !need(o, "start", json::real, c.start) || !need(o, "vertical", json::flag, c.vertical))
        return std::nullopt;
    auto e = Cut::edgeFromName(edge);
    if (!e) return std::nullopt;
    c.edge = *e;
    return c;
}

std::optional<QList<Cut>> cutsFromJson(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QList<Cut> cuts;
    for (const QJsonValue& e : v.toArray()) {
        auto c = cutFromJson(e);
        if (!c) return std::nullopt;
        cuts << *c;
    }
    return cuts;
}

// A number without fraction, of any size JSON holds. Whole numbers are kept
// as int in a document; the readers below bring larger ones into range.
std::optional<double> wholeOfAnySize(const QJsonValue& v) {
    const std::optional<double> d = json::real(v);
    if (!d || std::trunc(*d) != *d) return std::nullopt;
    return d;
}

bool withinInt(double d) { return d >= double(INT_MIN) && d <= double(INT_MAX); }

void note(QStringList* notes, const QString& text) {
    if (notes) notes->append(text);
}

std::optional<Orientation> orientationFromJson(const QJsonValue& v, QStringList* notes) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    Orientation r;
    double turns = 0;
    if (!need(o, "flipped", json::flag, r.flipped) || !need(o, "turns", wholeOfAnySize, turns))
        return std::nullopt;
    // Any whole number of turns is allowed; beyond the range of int only its
    // quarter turn is kept (the remainder of a double is exact).
    if (withinInt(turns)) {
        r.turns = int(turns);
    } else {
        r.turns = int(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
        note(notes, QStringLiteral("orientation turns %1 out of range, kept as %2")
                        .arg(QString::number(turns, 'g', 17))
                        .arg(r.turns));
    }
    return r;
}

std::optional<QList<QPointF>> pointsFromJson(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QList<QPointF> points;
    for (const QJsonValue& e : v.toArray()) {
        auto p = json::point(e);
        if (!p) return std::nullopt;
        points << *p;
    }
    return points;
}

}  // namespace

std::optional<Annotation> annotationFromJson(const QJsonValue& v, QStringList* notes) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    Annotation a;
    QString kind;
    double number = 0;
    if (!need(o, "color", json::color, a.color) || !need(o, "end", json::point, a.end) ||
        !need(o, "filled", json::flag, a.filled) || !need(o, "fontSize", json::real, a.fontSize) ||
        !need(o, "id", json::uuid, a.id) || !need(o, "kind", json::text, kind) ||
        !need(o, "lineWidth", json::real, a.lineWidth) || !need(o, "number", wholeOfAnySize, number) ||
        !need(o, "points", pointsFromJson, a.points) || !need(o, "start", json::point, a.start) ||
        !need(o, "text", json::text, a.text) || !maybe(o, "radius", json::real, a.radius) ||
        !maybe(o, "tag", json::text, a.tag))
        return std::nullopt;
    auto k = Annotation::kindFromName(kind);
    if (!k) return std::nullopt;
    a.kind = *k;
    // Any whole number is allowed; one beyond the range of int reads as the
    // nearest number that can be shown.
    a.number = int(std::clamp(number, double(INT_MIN), double(INT_MAX)));
    if (!withinInt(number))
        note(notes, QStringLiteral("mark %1: number %2 out of range, shown as %3")
                        .arg(uuidText(a.id), QString::number(number, 'g', 17))
                        .arg(a.number));
    return a;
}

std::optional<QJsonObject> toJson(const CaptureDoc& doc) {
    Writer w;
    QJsonObject o = w.document(doc);
    if (!w.ok) return std::nullopt;
    return o;
}

std::optional<QByteArray> write(const CaptureDoc& doc) {
    auto o = toJson(doc);
    if (!o) return std::nullopt;
    return QJsonDocument(*o).toJson(QJsonDocument::Indented);
}

std::optional<CaptureDoc> fromJson(const QJsonObject& o, QStringList* notes) {
    CaptureDoc d;
    QJsonValue annotations;
    if (!present(o, "annotations", annotations) || !annotations.isArray()) return std::nullopt;
    const QJsonArray marks = annotations.toArray();
    d.annotations.clear();
    d.annotations.reserve(marks.size());
    for (const QJsonValue& e : marks) {
        auto a = annotationFromJson(e, notes);
        if (!a) return std::nullopt;
        d.annotations.append(std::move(*a));
    }
    if (!need(o, "app", json::text, d.app) || !need(o, "created", json::date, d.created) ||
        !need(o, "effects", effectsFromJson, d.effects) || !need(o, "favorite", json::flag, d.favorite) ||
        !need(o, "height", json::real, d.height) || !need(o, "id", json::uuid, d.id) ||
        !need(o, "kind", json::text, d.kind) || !need(o, "modified", json::date, d.modified) ||
        !need(o, "tags", json::texts, d.tags) || !need(o, "text", json::text, d.text) ||
        !need(o, "title", json::text, d.title) || !need(o, "width", json::real, d.width) ||
        !maybe(o, "altText", json::text, d.altText) || !maybe(o, "crop", json::rect, d.crop) ||
        !maybe(o, "cuts", cutsFromJson, d.cuts) || !maybe(o, "filter", json::text, d.filter) ||
        !maybe(o, "maskID", json::uuid, d.maskID) ||
        !maybe(o, "orientation", [notes](const QJsonValue& v) { return orientationFromJson(v, notes); },
               d.orientation))
        return std::nullopt;
    return d;
}

std::optional<CaptureDoc> read(const QByteArray& data, QStringList* notes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJson(document.object(), notes);
}

}  // namespace pictova::DocRecord
