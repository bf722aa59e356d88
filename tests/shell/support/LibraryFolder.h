#pragma once
// The library folder of a program started with a home of its own, read as
// files: a PNG and a JSON record per capture, both named by the capture's id.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <optional>

namespace libraryfiles {

// What a document is called in the editor's title and the library's grid.
inline QString displayName(const QJsonObject& record) {
    for (const char* field : {"title", "app", "kind"}) {
        const QString value = record.value(QLatin1String(field)).toString();
        if (!value.isEmpty()) return value;
    }
    return QString();
}

inline QSize sizeOf(const QJsonObject& record) {
    return QSize(record.value(QStringLiteral("width")).toInt(), record.value(QStringLiteral("height")).toInt());
}

inline QStringList tagsOf(const QJsonObject& record) {
    QStringList out;
    for (const QJsonValue& v : record.value(QStringLiteral("tags")).toArray()) out.append(v.toString());
    return out;
}

inline QColor colorOf(const QJsonObject& rgba) {
    return QColor::fromRgbF(float(rgba.value(QStringLiteral("r")).toDouble()),
                            float(rgba.value(QStringLiteral("g")).toDouble()),
                            float(rgba.value(QStringLiteral("b")).toDouble()),
                            float(rgba.value(QStringLiteral("a")).toDouble()));
}

// The folder, watched for captures that land in it.
class LibraryFolder {
public:
    void setPath(const QString& path) { path_ = path; }

    // Every record whose picture and record have both been written.
    QList<QJsonObject> records() const {
        QList<QJsonObject> out;
        const QDir dir(path_);
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            const QString id = name.chopped(5);
            if (!QFile::exists(dir.filePath(id + QStringLiteral(".png")))) continue;
            if (auto r = record(id)) out.append(*r);
        }
        return out;
    }

    std::optional<QJsonObject> record(const QString& id) const {
        QFile file(QDir(path_).filePath(id + QStringLiteral(".json")));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (!doc.isObject()) return std::nullopt;
        return doc.object();
    }

    QImage picture(const QJsonObject& record) const {
        return QImage(QDir(path_).filePath(record.value(QStringLiteral("id")).toString() + QStringLiteral(".png")));
    }

    // Takes note of every record there now, so that only later ones count as new.
    void markSeen() {
        for (const QJsonObject& r : records()) seen_.insert(r.value(QStringLiteral("id")).toString());
    }

    // The records that landed since the last look, oldest first, once at
    // least `count` have; fewer when the time runs out. Either way they count
    // as seen afterwards.
    QList<QJsonObject> waitForNew(int count, int ms) {
        QList<QJsonObject> fresh;
        (void)QTest::qWaitFor(
            [&] {
                fresh.clear();
                for (const QJsonObject& r : records())
                    if (!seen_.contains(r.value(QStringLiteral("id")).toString())) fresh.append(r);
                return fresh.size() >= count;
            },
            ms);
        std::sort(fresh.begin(), fresh.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("created")).toString() < b.value(QStringLiteral("created")).toString();
        });
        for (const QJsonObject& r : fresh) seen_.insert(r.value(QStringLiteral("id")).toString());
        return fresh;
    }

    // The latest record titled `title`.
    std::optional<QJsonObject> titled(const QString& title) const {
        std::optional<QJsonObject> out;
        for (const QJsonObject& r : records())
            if (r.value(QStringLiteral("title")).toString() == title &&
                (!out || r.value(QStringLiteral("created")).toString() > out->value(QStringLiteral("created")).toString()))
                out = r;
        return out;
    }

private:
    QString path_;
    QSet<QString> seen_;
};

}  // namespace libraryfiles
