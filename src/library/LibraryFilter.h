#pragma once
// Which captures the library browser shows before the search narrows them:
// everything, the favourites, today's, the last seven days', one
// application's, one tag's or one kind's.

#include "model/CaptureDoc.h"

#include <QDateTime>
#include <QString>

namespace pictova {

struct LibraryFilter {
    enum class Case { all, favorites, today, week, app, tag, kind };

    Case which = Case::all;
    QString payload;  // the application, tag or kind; empty for the others

    static LibraryFilter all() { return {}; }
    static LibraryFilter favorites() { return {Case::favorites, {}}; }
    static LibraryFilter today() { return {Case::today, {}}; }
    static LibraryFilter week() { return {Case::week, {}}; }
    static LibraryFilter app(const QString& name) { return {Case::app, name}; }
    static LibraryFilter tag(const QString& name) { return {Case::tag, name}; }
    static LibraryFilter kind(const QString& name) { return {Case::kind, name}; }
    // The Templates row: captures made by the template builder.
    static LibraryFilter templates() { return kind(QStringLiteral("Template")); }

    // Whether the capture passes, with `now` as the current time. "Today" is
    // the local calendar day of `now`; "Last 7 days" keeps captures made
    // strictly after now minus 604,800 seconds. Names compare exactly.
    bool passes(const CaptureDoc& doc, const QDateTime& now) const;
    // True for the filters whose result moves with the clock.
    bool dependsOnTime() const { return which == Case::today || which == Case::week; }

    bool operator==(const LibraryFilter&) const = default;
};

size_t qHash(const LibraryFilter& f, size_t seed = 0) noexcept;

}  // namespace pictova
