#pragma once
// The JSON record of a capture document, as stored in the library folder:
// sorted keys, pretty-printed, ISO 8601 dates with whole seconds, absent
// optional members left out. Reading is strict: any malformed member makes the
// whole record unreadable.

#include "model/CaptureDoc.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace pictova::DocRecord {

// Nothing when a real of the document is not finite (JSON cannot hold it).
std::optional<QByteArray> write(const CaptureDoc& doc);
std::optional<QJsonObject> toJson(const CaptureDoc& doc);

// A value that JSON holds but a document can't is brought into range rather
// than losing the record: a whole number beyond int is clamped (turns keep
// their quarter turn). `notes`, when given, gets one line for each.
std::optional<CaptureDoc> read(const QByteArray& data, QStringList* notes = nullptr);
std::optional<CaptureDoc> fromJson(const QJsonObject& object, QStringList* notes = nullptr);

std::optional<Annotation> annotationFromJson(const QJsonValue& v, QStringList* notes = nullptr);

}  // namespace pictova::DocRecord
