// Storing captures and their edits: one writer of a capture's files, run in
// place by add() and save() and on a pool thread by addInBackground() and
// saveInBackground(), and one step that lists what it wrote.

#include "core/Library.h"

#include "model/Redactor.h"
#include "model/Renderer.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "reading/OCR.h"

#include <QCoreApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/qtconcurrentrun.h>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>

namespace pictova {

CaptureDoc Library::newDoc(const NewCapture& capture) {
    CaptureDoc doc;
    doc.created = documentationMode_ ? docsClock() : CaptureFiles::wholeSeconds(doc.created);
    doc.modified = CaptureFiles::wholeSeconds(QDateTime::currentDateTimeUtc());
    doc.app = capture.app;
    doc.title = capture.title;
    doc.kind = capture.kind;
    doc.width = capture.picture.width();
    doc.height = capture.picture.height();
    doc.annotations = capture.annotations;
    doc.tags = capture.tags;
    doc.effects = capture.effects;
    return doc;
}

std::optional<CaptureDoc> Library::listNew(const CaptureDoc& doc, const CaptureFiles::Written& written, const QImage& picture) {
    if (!written.record) {
        // Without its record the capture would be gone at the next start:
        // nothing of it stays, so that the caller can say it was not stored.
        for (const QString& name : CaptureFiles::entriesOf(folder_, doc.id)) QFile::remove(filePath(name));
        return std::nullopt;
    }
    docs_.prepend(doc);
    Q_EMIT docsChanged();
    showThumbnail(doc.id, written);
    startTextPass(doc.id, [picture] { return picture; }, doc.annotations);
    return doc;
}

void Library::showThumbnail(const QUuid& id, const CaptureFiles::Written& written) {
    // Shown even when its file could not be written.
    if (!written.thumb || deleted_.contains(id) || !doc(id)) return;
    thumbs_.insert(id, *written.thumb);
    ++thumbVersion_;
    Q_EMIT thumbVersionChanged();
}

std::optional<CaptureDoc> Library::add(const QImage& picture, const QString& app, const QString& title,
                                       const QString& kind, const QList<Annotation>& annotations) {
    NewCapture capture;
    capture.picture = picture;
    capture.app = app;
    capture.title = title;
    capture.kind = kind;
    capture.annotations = annotations;
    return add(capture);
}

std::optional<CaptureDoc> Library::add(const NewCapture& capture) {
    const CaptureDoc doc = newDoc(capture);
    return listNew(doc, CaptureFiles::writeNew(folder_, doc, capture.picture), capture.picture);
}

void Library::addInBackground(NewCapture capture, std::function<void(std::optional<CaptureDoc>)> done) {
    const CaptureDoc doc = newDoc(capture);
    const QImage picture = capture.picture;
    QFuture<CaptureFiles::Written> writing = QtConcurrent::run([folder = folder_, doc, picture] {
        return CaptureFiles::writeNew(folder, doc, picture);
    });
    // Owned by the library: when the library is gone first, nothing is called.
    auto* watcher = new QFutureWatcher<CaptureFiles::Written>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, doc, picture, done = std::move(done)] {
        const CaptureFiles::Written w = watcher->future().resultCount() > 0 ? watcher->result() : CaptureFiles::Written{};
        watcher->deleteLater();
        const std::optional<CaptureDoc> added = listNew(doc, w, picture);
        if (done) done(added);
    });
    watcher->setFuture(writing);
}

CaptureDoc Library::listSaved(const CaptureDoc& doc, bool touch) {
    refusedThumbs_.remove(doc.id);  // the edit may have made it possible
    CaptureDoc copy = doc;
    if (touch) copy.modified = CaptureFiles::wholeSeconds(QDateTime::currentDateTimeUtc());
    auto listed = std::find_if(docs_.begin(), docs_.end(), [&](const CaptureDoc& d) { return d.id == doc.id; });
    if (listed != docs_.end()) {
        copy.text = listed->text;  // the text pass owns it
        // Marks that hide something, or no longer do: the text is read again
        // and masked where they now hide it. The marks lie on the working picture.
        if (Redactor::hiddenAreas(listed->annotations) != Redactor::hiddenAreas(copy.annotations) && !folder_.isEmpty()) {
            const std::optional<QImage> cutOut = mask(copy);
            startTextPass(
                copy.id, [folder = folder_, copy, cutOut] { return CaptureFiles::readWorking(folder, copy, cutOut); },
                copy.annotations);
        }
        *listed = copy;
    } else {
        docs_.prepend(copy);
    }
    Q_EMIT docsChanged();
    return copy;
}

bool Library::save(const CaptureDoc& doc, const QImage& base, bool isWorking, bool touch) {
    if (deleted_.contains(doc.id)) return false;
    // Written after the saves handed over before it, never before them.
    if (savePending(doc.id)) return saveInBackground(doc, base, isWorking, touch);
    const CaptureDoc copy = listSaved(doc, touch);
    const CaptureFiles::Written w = CaptureFiles::writeFiles(folder_, copy, base.isNull() || isWorking ? base : working(copy, base));
    showThumbnail(copy.id, w);
    return w.ok();
}

bool Library::saveInBackground(const CaptureDoc& doc, const QImage& base, bool isWorking, bool touch,
                               std::function<void(bool)> done) {
    if (deleted_.contains(doc.id)) return false;
    const CaptureDoc copy = listSaved(doc, touch);
    // The mask is read here, from the cache, so that the worker touches no
    // state of the library.
    queueWrite(copy, base.isNull() || isWorking ? base : working(copy, base), std::move(done));
    return true;
}

void Library::queueWrite(const CaptureDoc& doc, const QImage& working, std::function<void(bool)> done) {
    auto waiting = queued_.find(doc.id);
    if (waiting == queued_.end()) {
        waiting = queued_.insert(doc.id, Write{doc, working, {}});
    } else {
        // Replaced by the newer state; a thumbnail asked for before still comes.
        waiting->doc = doc;
        if (!working.isNull()) waiting->working = working;
    }
    if (done) waiting->done.append(std::move(done));
    startWrite(doc.id);
}

void Library::startWrite(const QUuid& id) {
    if (writing_.contains(id) || !queued_.contains(id)) return;
    Write write = queued_.take(id);
    writing_.insert(id);
    QFuture<CaptureFiles::Written> writing = QtConcurrent::run(&writePool_, [folder = folder_, doc = write.doc, working = write.working] {
        return CaptureFiles::writeFiles(folder, doc, working);
    });
    auto* watcher = new QFutureWatcher<CaptureFiles::Written>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id, done = std::move(write.done)] {
        const CaptureFiles::Written w = watcher->future().resultCount() > 0 ? watcher->result() : CaptureFiles::Written{};
        watcher->deleteLater();
        writing_.remove(id);
        showThumbnail(id, w);
        startWrite(id);
        for (const auto& call : done) call(w.ok());
    });
    watcher->setFuture(writing);
}

void Library::finishSaves() {
    while (!writing_.isEmpty() || !queued_.isEmpty()) {
        writePool_.waitForDone();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool Library::storeThumbnail(const QUuid& id, const QImage& thumb) {
    if (deleted_.contains(id) || !doc(id)) return false;
    std::optional<QByteArray> png = Files::encodePng(thumb);
    if (!png) return false;
    const bool ok = Files::writeAtomically(filePath(uuidText(id) + QStringLiteral("-thumb.png")), *png);
    thumbs_.insert(id, thumb);
    ++thumbVersion_;
    Q_EMIT thumbVersionChanged();
    return ok;
}

void Library::startTextPass(const QUuid& id, std::function<QImage()> picture, const QList<Annotation>& marks) {
    // What the capture's marks hide stays hidden in its text too, however the
    // reading took it.
    const QList<QRectF> hidden = Redactor::hiddenAreas(marks);
    const int pass = ++textPasses_[id];
    QFuture<QString> reading = QtConcurrent::task([picture = std::move(picture), hidden] {
                                   const QString text =
                                       Redactor::maskRead(OCR::read(picture(), false, OCR::Pace::background), hidden);
                                   Memory::trim();  // what the reading left free in the heaps
                                   return text;
                               })
                                   .withPriority(-1)
                                   .spawn();
    // A watcher owned by the library: when the library is gone by then, the
    // result is dropped unread (a continuation bound to a destroyed context
    // would be delivered to freed memory).
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id, pass] {
        const QString text = watcher->future().isValid() && watcher->future().resultCount() > 0 ? watcher->result()
                                                                                                 : QString();
        watcher->deleteLater();
        // A pass started later (the marks changed since) owns the text.
        if (textPasses_.value(id) != pass) return;
        storeText(id, text);
    });
    watcher->setFuture(reading);
}

void Library::storeText(const QUuid& id, const QString& text) {
    if (text.isEmpty()) return;
    auto listed = std::find_if(docs_.begin(), docs_.end(), [&](const CaptureDoc& d) { return d.id == id; });
    if (listed == docs_.end()) return;
    listed->text = text;
    Q_EMIT docsChanged();
    if (savePending(id))
        queueWrite(*listed, QImage(), {});  // after the saves handed over before it
    else
        CaptureFiles::writeFiles(folder_, *listed, QImage());
}

}  // namespace pictova
