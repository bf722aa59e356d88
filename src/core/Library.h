#pragma once
// The capture library: one folder holding, per capture, its picture (ID.png),
// its JSON record (ID.json), its thumbnail (ID-thumb.png) and its background
// masks (ID-mask-MASK.png). The folder is authoritative; the list in memory is
// rebuilt from it at start and kept in step with it by every operation.
// Main thread only.

#include "core/CaptureFiles.h"
#include "model/CaptureDoc.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace pictova {

class Library : public QObject {
    Q_OBJECT

public:
    // A library on `folder`, created with its parents when missing, and loaded.
    // In documentation mode capture dates come from docsClock() and
    // docsReset() works.
    explicit Library(const QString& folder, bool documentationMode = false, QObject* parent = nullptr);
    ~Library() override;

    // The process's library, made and loaded at the first call: "Pictova" in
    // the user's Pictures folder, or in documentation mode a folder of this
    // process in the private temporary folder.
    static Library& shared();
    static QString picturesFolder();

    // Every stored document, newest first by creation date.
    const QList<CaptureDoc>& docs() const { return docs_; }
    const QString& folder() const { return folder_; }
    bool documentationMode() const { return documentationMode_; }
    // Raised by one after every thumbnail that save() makes.
    int thumbVersion() const { return thumbVersion_; }

    // Rebuilds docs() from the folder: every readable record whose picture is
    // there, newest first; records that can't be read, or whose picture is
    // missing, are left out and left on disk.
    void load();

    // What a new capture is stored with.
    struct NewCapture {
        QImage picture;
        QString app, title, kind;
        QList<Annotation> annotations;
        QStringList tags;
        Effects effects;
    };
    // Stores a new capture: writes its picture, its record (with the tags and
    // effects given) and its thumbnail, lists it first and starts the
    // background text pass, which later fills its text. Nothing (and no
    // trace on disk) when the picture or its record can't be written.
    std::optional<CaptureDoc> add(const NewCapture& capture);
    // add() of a capture without tags or effects.
    std::optional<CaptureDoc> add(const QImage& picture, const QString& app, const QString& title,
                                  const QString& kind, const QList<Annotation>& annotations);
    // add() with every file written on a pool thread. Once all are on disk
    // the document is listed first, its thumbnail cached, the text pass
    // started and `done` called with the document, on this object's thread;
    // with nothing (and no trace on disk) when the picture or its record
    // could not be written. Not called when the library is gone by then.
    void addInBackground(NewCapture capture, std::function<void(std::optional<CaptureDoc>)> done);

    // Writes the record of `doc` (with `touch`, its modification date becomes
    // now) and puts it in docs() in place of the one with the same id, or
    // first. With a base picture (the captured picture, or the working one when
    // `isWorking`) the thumbnail is made again. The recognised text stays as
    // the text pass stored it. A document deleted in this run is not brought
    // back. False when a file could not be written (the old file is then left
    // whole, and docs() holds the new state), or for a deleted document.
    // While saves of the document handed to saveInBackground are still being
    // written, this one is handed over too, to be written after them.
    bool save(const CaptureDoc& doc, const QImage& base = QImage(), bool isWorking = false, bool touch = true);

    // save() with the files written on a worker, so that a slow disk never
    // holds this thread: docs() holds the new state at once, and the record
    // and thumbnail are made and written in the background, the saves of
    // one capture in the order they were asked for (a save still waiting
    // for an older one of the same capture is replaced by a newer one).
    // `done` is called on this thread with whether the files were written
    // (not called when the library is gone by then). False, with nothing
    // handed over, for a document deleted in this run.
    bool saveInBackground(const CaptureDoc& doc, const QImage& base, bool isWorking, bool touch,
                          std::function<void(bool)> done = {});
    // Whether saves of the capture are still being written.
    bool savePending(const QUuid& id) const { return writing_.contains(id) || queued_.contains(id); }
    // Waits until every save handed over is on disk (before the process ends).
    void finishSaves();

    std::optional<CaptureDoc> doc(const QUuid& id) const;
    // The captured picture as stored.
    std::optional<QImage> baseImage(const QUuid& id) const;
    // The captured picture with the stored mask, the cuts, the orientation and
    // the colour filter applied; each step that can't work hands on its input.
    QImage working(const CaptureDoc& doc, const QImage& original);
    // The finished picture of a stored document.
    std::optional<QImage> flattened(const QUuid& id);
    // From the cache, else from its file. Without either it is made again
    // from the stored picture in the background and this gives nothing for
    // now: when it is made it is written, cached and thumbVersion() raised.
    // One that can't be made is remembered and not tried again until the
    // document is saved. Asking never writes the record. This is the one
    // maker of thumbnails from stored pictures: every view asks here, so a
    // document's thumbnail is made once however many views show it.
    std::optional<QImage> thumbnail(const QUuid& id);
    // True while the thumbnail of the document is being made.
    bool makingThumbnail(const QUuid& id) const { return makingThumbs_.contains(id); }
    // The document's stored background mask (8-bit grey), cached.
    std::optional<QImage> mask(const CaptureDoc& doc);
    // Where the mask of a document is stored.
    QString maskURL(const QUuid& docId, const QUuid& maskId) const;
    // Puts a mask that was just written at maskURL into the cache.
    void cacheMask(const QUuid& maskId, const QImage& mask);
    // Writes the finished picture as "Pictova <date> <name>.png" into the
    // document's own folder "Pictova-ID" of the private temporary folder, and
    // gives the file's path.
    std::optional<QString> exportTemp(const QUuid& id);
    // Moves every file of these documents to the Trash and drops them from
    // docs(). Each document goes whole or not at all: one whose files can't
    // all go to the Trash keeps every file where it was and its place in
    // docs(); those are the ids returned.
    QSet<QUuid> deleteDocs(const QSet<QUuid>& ids);

    // Every tag (empty ones included) and every non-empty application name,
    // once each, in plain string order.
    QStringList allTags() const;
    QStringList allApps() const;

    // Documentation mode only: deletes the files of every listed document for
    // good, empties the list and the thumbnails, and restarts the clock.
    void docsReset();
    // The next capture date of documentation mode: 12 November 2026, 09:41
    // local time, then seven minutes later at each call.
    static QDateTime docsClock();

    // Writes a thumbnail made for a listed document, caches it and raises
    // thumbVersion(); false when the file could not be written. Nothing for
    // a document that is no longer listed.
    bool storeThumbnail(const QUuid& id, const QImage& thumb);

Q_SIGNALS:
    void docsChanged();
    void thumbVersionChanged();
    // A thumbnail that thumbnail() started making is done with: cached and
    // written, or found impossible, or not needed any more.
    void thumbnailSettled(const QUuid& id);
    // A save handed over by an editor that has closed since could not be
    // written: the edit is in docs() but not on disk.
    void saveFailed(const QUuid& id);

private:
    QString filePath(const QString& name) const;
    // Reads the capture's text in the background and stores it masked, also
    // where `marks` hide it; only the pass started last stores its text.
    void startTextPass(const QUuid& id, std::function<QImage()> picture, const QList<Annotation>& marks);
    void storeText(const QUuid& id, const QString& text);
    CaptureDoc newDoc(const NewCapture& capture);
    // Lists a new capture whose files were written, or takes away what was
    // written of one that could not be stored.
    std::optional<CaptureDoc> listNew(const CaptureDoc& doc, const CaptureFiles::Written& written, const QImage& picture);
    // Caches a thumbnail that was made for a listed document.
    void showThumbnail(const QUuid& id, const CaptureFiles::Written& written);
    void startThumbnail(const CaptureDoc& doc);
    CaptureDoc listSaved(const CaptureDoc& doc, bool touch);
    void queueWrite(const CaptureDoc& doc, const QImage& working, std::function<void(bool)> done);
    void startWrite(const QUuid& id);
    void thumbnailMade(const CaptureDoc& doc, const std::optional<QImage>& thumb);

    QString folder_;
    bool documentationMode_ = false;
    QList<CaptureDoc> docs_;
    QHash<QUuid, QImage> thumbs_;
    QHash<QUuid, QImage> masks_;
    QSet<QUuid> deleted_;
    QHash<QUuid, int> textPasses_;  // how many text passes each capture has had
    QSet<QUuid> refusedThumbs_;  // can't be made from the document as it is
    QSet<QUuid> makingThumbs_;
    QThreadPool thumbPool_;  // one at a time: a large picture takes much memory
    struct Write {
        CaptureDoc doc;
        QImage working;  // null: the record alone
        QList<std::function<void(bool)>> done;
    };
    QHash<QUuid, Write> queued_;  // waiting for the capture's write under way
    QSet<QUuid> writing_;
    QThreadPool writePool_;
    int thumbVersion_ = 0;
};

}  // namespace pictova
