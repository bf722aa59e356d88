#pragma once
// The autosave of one editor: the document's record and thumbnail handed to
// the library a moment after the last change, or at once when asked, and
// written there in the background: a slow disk never holds the editor, and
// a save handed over is written even when the editor is gone by then.
// Main thread only.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>

namespace pictova {

class Library;

class AutoSave : public QObject {
    Q_OBJECT

public:
    // Saves the document `doc` reads, with the working picture `picture`
    // reads, through `library`, which must outlive it.
    AutoSave(Library& library, std::function<const CaptureDoc&()> doc, std::function<const QImage&()> picture);

    // (Re)starts the wait: saveNow() 0.6 s after the last call.
    void schedule() { wait_.start(); }
    // Cancels a pending wait and hands the record and thumbnail to the
    // library to write at once; whether they were handed over. saved() tells
    // when they are written.
    bool saveNow();
    // Cancels a pending save.
    void cancel() { wait_.stop(); }
    // Whether a save is waiting.
    bool pending() const { return wait_.isActive(); }

Q_SIGNALS:
    // After each save is written, with its result.
    void saved(bool ok);

private:
    Library* library_;
    std::function<const CaptureDoc&()> doc_;
    std::function<const QImage&()> picture_;
    QTimer wait_;
};

}  // namespace pictova
