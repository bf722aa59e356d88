#pragma once
// Small strict helpers for reading and writing JSON values. Each reader gives
// nothing when the value is missing, null or of the wrong type.

#include "model/CaptureDoc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace pictova::json {

std::optional<double> real(const QJsonValue& v);           // any finite number
std::optional<qint64> whole(const QJsonValue& v);          // a number without fraction
std::optional<bool> flag(const QJsonValue& v);
std::optional<QString> text(const QJsonValue& v);
std::optional<QUuid> uuid(const QJsonValue& v);            // 8-4-4-4-12 hex digits, either case
std::optional<QDateTime> date(const QJsonValue& v);        // ISO 8601, whole seconds
std::optional<QPointF> point(const QJsonValue& v);         // [x, y]
std::optional<QRectF> rect(const QJsonValue& v);           // [[x, y], [w, h]]
std::optional<RGBA> color(const QJsonValue& v);            // {r, g, b, a}
std::optional<QStringList> texts(const QJsonValue& v);

QJsonValue fromUuid(const QUuid& id);
QJsonValue fromDate(const QDateTime& d);                   // drops fractions of a second
QJsonObject fromColor(const RGBA& c);

// True when every number anywhere in the value is finite.
bool allFinite(const QJsonValue& v);

}  // namespace pictova::json
