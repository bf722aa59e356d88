#pragma once
// Thumbnails for the library grid, read off the main thread so that scrolling
// never waits for a file. The grid asks for the picture of a capture each time
// it paints a cell and gets at once whatever is at hand (possibly nothing yet,
// or an older picture); the newest asks are served first, and loaded() tells
// when a better picture has arrived, always in a later turn of the event
// loop. After the library writes thumbnails the cached ones are checked
// against their files again. A thumbnail file that is missing, or not one of
// a thumbnail's size, is asked of the library, which makes it again from the
// stored picture in the background. Main thread only.

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QUuid>

#include <optional>

namespace pictova {

class Library;

class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    explicit ThumbnailLoader(Library& library, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The picture for the capture, fitted inside `box` device pixels (never
    // larger than the stored thumbnail); null while none has arrived.
    QImage image(const QUuid& id, QSize box);

    // True while reads are queued or running.
    bool busy() const;
    // How many pictures are cached.
    int cachedCount() const { return cache_.count(); }

Q_SIGNALS:
    void loaded(const QUuid& id);

private:
    struct Entry {
        QImage image;
        QSize box;          // the box it was made for
        int version = -1;   // the library's thumbnail count it was checked at
        QDateTime stamp;    // the file's modification time
        qint64 bytes = -1;  // the file's size
    };
    struct Ask {
        QUuid id;
        QSize box;
    };
    struct Read;

    void ask(const QUuid& id, QSize box);
    void pump();
    void finish(const QUuid& id, int version, QSize box, const Read& read);
    void remake();
    void settled(const QUuid& id);
    void takeFromLibrary(const QUuid& id, const QImage& thumb);
    void remakeNext();
    void store(const QUuid& id, Entry entry);
    QString thumbPath(const QUuid& id) const;
    static Read readFile(const QString& path, const QString& folder, const QUuid& id, const QDateTime& stamp,
                         qint64 bytes, QSize box);

    Library& library_;
    QThreadPool pool_;
    QCache<QUuid, Entry> cache_;
    QList<Ask> queue_;          // newest first
    QSet<QUuid> running_;
    QList<QUuid> missing_;      // to be made again on the main thread
    QSet<QUuid> waiting_;       // being made by the library
    bool remakeQueued_ = false;
};

}  // namespace pictova
