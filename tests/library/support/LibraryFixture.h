#pragma once
// A library in a temporary folder, filled with captures made in code, for the
// library window's tests. HOME, the data folder (and so the Trash) and the
// private runtime folder all live in the test's own folder.

#include "core/Library.h"
#include "model/CaptureDoc.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

namespace pictova::testing {

struct LibraryFixture {
    QTemporaryDir home;
    std::unique_ptr<Library> library;

    LibraryFixture() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(home.filePath(QStringLiteral("data")));
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        library = std::make_unique<Library>(folder());
    }

    QString folder() const { return home.filePath(QStringLiteral("Pictova")); }
    Library& lib() { return *library; }

    // Stores a capture with a picture of one colour, without the background
    // text pass; it goes first in the list, so store the oldest first.
    CaptureDoc store(CaptureDoc doc, QColor color = QColor(70, 130, 180), QSize size = QSize(160, 100)) {
        QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(color);
        doc.width = size.width();
        doc.height = size.height();
        const std::optional<QByteArray> png = Files::encodePng(picture);
        Files::writeAtomically(QDir(folder()).filePath(uuidText(doc.id) + QStringLiteral(".png")), *png);
        library->save(doc, picture, false, false);
        return *library->doc(doc.id);
    }

    // A capture with only the fields the filters and the search read.
    static CaptureDoc doc(const QString& title, const QDateTime& created, const QString& app = {},
                          const QStringList& tags = {}) {
        CaptureDoc d;
        d.title = title;
        d.app = app;
        d.tags = tags;
        d.created = d.modified = created;
        return d;
    }

    // Names of captures, for comparing lists.
    static QStringList titles(const QList<CaptureDoc>& docs) {
        QStringList out;
        for (const CaptureDoc& d : docs) out.append(d.title);
        return out;
    }
};

}  // namespace pictova::testing
