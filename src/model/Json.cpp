/*
 * Strict conversion between QJsonValue and the model's value types. The scalar readers test the
 * JSON type before taking the value, and the composite ones build on them: rect reads two points,
 * while point and color read their parts through real, so one bad part rejects the whole value.
 * Nothing is coerced or replaced by a default. Dates pass through the same clamp when read and
 * when written, which keeps both directions within one range.
 */
#include "model/Json.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace pictova::json {

namespace {

// Records hold four-digit years in UTC. A date whose zone offset carries it
// past either end is kept at that end, so that every record that reads also
// writes back in a form that reads.
QDateTime withinFourDigitYears(const QDateTime& utc) {
    // Both limits are in UTC, so callers convert first. For example 0001-01-01T00:00:00+01:00 is
    // an hour before year 1 in UTC and comes back as first.
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    if (utc < first) return first;
    if (utc > last) return last;
    return utc;
}

}  // namespace

std::optional<double> real(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<qint64> whole(const QJsonValue& v) {
    auto d = real(v);
    // 9.0e15 lies just under 2^53, beyond which doubles skip integers, so whatever passes converts
    // to qint64 exactly. 3.0 passes, 3.5 does not.
    if (!d || std::trunc(*d) != *d || std::abs(*d) > 9.0e15) return std::nullopt;
    return qint64(*d);
}

std::optional<bool> flag(const QJsonValue& v) {
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<QString> text(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QUuid> uuid(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    const QString s = v.toString();
    // 8-4-4-4-12 hex digits, checked by hand: every mark of every record has one.
    if (s.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = s[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex) return std::nullopt;
    }
    QUuid id = QUuid::fromString(s);
    // fromString also answers a null id for text it cannot parse, so a null result counts only
    // when the text itself spells the null id.
    if (id.isNull() && s != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

std::optional<QDateTime> date(const QJsonValue& v) {
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-]\\d{2}:\\d{2})$"));
    if (!v.isString()) return std::nullopt;
    const auto m = form.match(v.toString());
    if (!m.hasMatch()) return std::nullopt;
    QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only digit counts; this rejects days and times that do not exist, such as
    // month 13 or 30 February.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    int offset = 0;
    const QString zone = m.captured(7);
    if (zone != QStringLiteral("Z")) {
        int hours = zone.mid(1, 2).toInt(), minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        // Seconds east of UTC: -05:30 gives -(5 * 3600 + 30 * 60) = -19800.
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime local(day, time, QTimeZone(offset));
    // An offset beyond what QTimeZone supports can pass the check on hours above, but it leaves
    // the date-time invalid and is rejected here.
    if (!local.isValid()) return std::nullopt;
    return withinFourDigitYears(local.toUTC());
}

std::optional<QPointF> point(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    if (a.size() != 2) return std::nullopt;
    auto x = real(a[0]), y = real(a[1]);
    if (!x || !y) return std::nullopt;
    return QPointF(*x, *y);
}

std::optional<QRectF> rect(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    if (a.size() != 2) return std::nullopt;
    auto origin = point(a[0]), size = point(a[1]);
    if (!origin || !size) return std::nullopt;
    // The second pair is taken as width and height without a sign check, so negative sides are
    // kept.
    return QRectF(origin->x(), origin->y(), size->x(), size->y());
}

std::optional<RGBA> color(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto r = real(o[QLatin1String("r")]), g = real(o[QLatin1String("g")]),
         b = real(o[QLatin1String("b")]), a = real(o[QLatin1String("a")]);
    if (!r || !g || !b || !a) return std::nullopt;
    return RGBA(*r, *g, *b, *a);
}

std::optional<QStringList> texts(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        // One entry that is no string rejects the whole list; an empty array gives an empty list,
        // not nothing.
        if (!e.isString()) return std::nullopt;
        out << e.toString();
    }
    return out;
}

QJsonValue fromUuid(const QUuid& id) { return uuidText(id); }

QJsonValue fromDate(const QDateTime& d) {
    QDateTime utc = withinFourDigitYears(d.toUTC());
    // Fractions are cut, not rounded: 10:15:59.900 is written as 10:15:59.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QJsonObject fromColor(const RGBA& c) {
    return QJsonObject{{QStringLiteral("r"), c.r}, {QStringLiteral("g"), c.g},
                       {QStringLiteral("b"), c.b}, {QStringLiteral("a"), c.a}};
}

bool allFinite(const QJsonValue& v) {
    // QJsonValue turns NaN and infinities into null, so a finite check has to
    // run on the values before they are stored; this checks what remains.
    if (v.isDouble()) return std::isfinite(v.toDouble());
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            if (!allFinite(e)) return false;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allFinite(it.value())) return false;
    }
    // Strings, booleans and nulls hold no number and count as finite, as do empty arrays and
    // objects.
    return true;
}

}  // namespace pictova::json
