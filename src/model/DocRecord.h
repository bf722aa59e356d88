#pragma once
// The JSON record of a capture document, as stored in the library folder:
// sorted keys, pretty-printed, ISO 8601 dates with whole seconds, absent
// optional members left out. Reading is strict: any malformed member makes the
// whole record unreadable.

#include "model/CaptureDoc.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace pictova::DocRecord {

// Nothing when a real of the document is not finite (JSON cannot hold it).
std::optional<QByteArray> write(const CaptureDoc& doc);
std::optional<QJsonObject> toJson(const CaptureDoc& doc);

std::optional<CaptureDoc> read(const QByteArray& data);
std::optional<CaptureDoc> fromJson(const QJsonObject& object);

std::optional<Annotation> annotationFromJson(const QJsonValue& v);

}  // namespace pictova::DocRecord
