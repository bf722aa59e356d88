#pragma once
// The undo history of one document: one step per change, each holding a copy
// of the whole document as it was before. Checkpoints made while one event is
// handled join one step, and a hold keeps a step open across events (a dialog
// that reports many values on the way to the one the user keeps).
//
// The history only keeps copies. Its owner says how to read the document and
// how to put a stored copy back, and stays the only writer of the document.
// Main thread only.

#include "model/CaptureDoc.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QUndoStack;
class QUndoCommand;

namespace pictova {

class EditHistory : public QObject {
    Q_OBJECT

public:
    // A history owned by (and a child of) `owner`: an event is over once the
    // calls posted to `owner` have run. `current` reads the document as it is;
    // `restore` puts a stored copy back for undo and redo.
    EditHistory(QObject& owner, std::function<const CaptureDoc&()> current,
                std::function<void(const CaptureDoc&)> restore);

    // The steps: no limit, never cleared while the history lives.
    QUndoStack& stack() const { return *stack_; }

    // Registers an undo step named `name` holding a copy of the whole document.
    // Every checkpoint made while one event is handled joins one step, which
    // restores the oldest copy and carries the newest name. Call it before the
    // change it records. While a copy is being put back it registers nothing.
    void checkpoint(const QString& name);

    // Keeps the step that checkpoints join open while it lives, so that all
    // a dialog changes while it is up is one step (a colour panel reports
    // many colours on the way to the one the user keeps). It starts a step of
    // its own. Undo and redo meanwhile still end the step they find open.
    class Hold {
    public:
        explicit Hold(EditHistory& history);
        // Ends the hold; what it recorded stays one step.
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // Takes back the step made during the hold, with its changes, and
        // leaves no trace of it in the history (no redo either), when it is
        // still the newest step; otherwise leaves the history alone.
        void discard();

    private:
        void end();
        QPointer<EditHistory> history_;
    };

private:
    class Step;
    friend class Step;

    // Undo support: puts a stored document back without registering anything.
    void put(const CaptureDoc& doc);
    void closeGroup();

    QObject* owner_;
    std::function<const CaptureDoc&()> current_;
    std::function<void(const CaptureDoc&)> restore_;
    QUndoStack* stack_;

    // The undo step the checkpoints of the current event join, if still open.
    const QUndoCommand* openStep_ = nullptr;
    bool pushing_ = false;
    bool closePending_ = false;
    // Live holds: while any does, the open step stays open past the event.
    int holds_ = 0;
    bool restoring_ = false;
};

}  // namespace pictova
