#include "editing/EditHistory.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <optional>

namespace pictova {

namespace {
constexpr int kStepId = 0x5054;  // any fixed id: every step may merge into the open one
}  // namespace

// One undo step: the document as it was before the step. Undoing keeps the
// document as it is then, so that redoing can put it back.
class EditHistory::Step : public QUndoCommand {
public:
    Step(EditHistory* history, const CaptureDoc& before, const QString& name)
        : QUndoCommand(name), history_(history), before_(before) {}

    int id() const override { return kStepId; }

    // Checkpoints made while one event is handled join the step that is still
    // open: it keeps its (oldest) copy and takes the newest name.
    bool mergeWith(const QUndoCommand* other) override {
        if (history_->openStep_ != this) return false;
        setText(other->text());
        return true;
    }

    void undo() override {
        after_ = history_->current_();
        history_->put(before_);
        // A step taken back for good leaves the stack once undone.
        if (dropped_) setObsolete(true);
    }

    void drop() { dropped_ = true; }

    void redo() override {
        // The first redo is the push itself: the change is still to be made.
        if (!after_) return;
        history_->put(*after_);
    }

private:
    EditHistory* history_;
    CaptureDoc before_;
    std::optional<CaptureDoc> after_;
    bool dropped_ = false;
};

EditHistory::EditHistory(QObject& owner, std::function<const CaptureDoc&()> current,
                         std::function<void(const CaptureDoc&)> restore)
    : QObject(&owner),
      owner_(&owner),
      current_(std::move(current)),
      restore_(std::move(restore)),
      stack_(new QUndoStack(this)) {
    stack_->setUndoLimit(0);
    // Undo and redo end the step that checkpoints were joining.
    connect(stack_, &QUndoStack::indexChanged, this, [this] {
        if (!pushing_) closeGroup();
    });
}

void EditHistory::checkpoint(const QString& name) {
    if (restoring_) return;  // undo and redo never register steps of their own
    pushing_ = true;
    stack_->push(new Step(this, current_(), name));
    pushing_ = false;
    openStep_ = stack_->index() > 0 ? stack_->command(stack_->index() - 1) : nullptr;
    if (!closePending_) {
        closePending_ = true;
        // The step stays open until the event being handled is over. The call
        // goes to the owner (the history is its child and goes with it).
        QMetaObject::invokeMethod(owner_, [this] {
            closePending_ = false;
            if (holds_ == 0) closeGroup();
        }, Qt::QueuedConnection);
    }
}

void EditHistory::closeGroup() { openStep_ = nullptr; }

void EditHistory::put(const CaptureDoc& doc) {
    closeGroup();
    restoring_ = true;
    restore_(doc);
    restoring_ = false;
}

EditHistory::Hold::Hold(EditHistory& history) : history_(&history) {
    history.closeGroup();
    ++history.holds_;
}

EditHistory::Hold::~Hold() { end(); }

void EditHistory::Hold::end() {
    if (!history_) return;
    if (--history_->holds_ == 0) history_->closeGroup();
    history_ = nullptr;
}

void EditHistory::Hold::discard() {
    if (!history_) return;
    EditHistory& h = *history_;
    const int top = h.stack_->index();
    // The open step is one this hold started (the hold closed the one before,
    // and undo or redo would have closed it too) when it is the newest.
    if (h.openStep_ && top == h.stack_->count() && h.stack_->command(top - 1) == h.openStep_) {
        static_cast<Step*>(const_cast<QUndoCommand*>(h.openStep_))->drop();
        h.stack_->undo();
    }
    end();
}

}  // namespace pictova
