#pragma once
// Simplify on an editor's working picture: its choices, and the run in the
// background that redraws the picture as flat blocks and word bars (marks
// tagged "simplify"). Owned by its EditorModel, whose named operations make
// every change of the document. Main thread only.

#include <QObject>

namespace pictova {

class EditorModel;

class SimplifyRun : public QObject {
    Q_OBJECT

public:
    explicit SimplifyRun(EditorModel& model);

    // Redraws the working picture as flat blocks and word bars (replacing the
    // marks of an earlier run) in the background.
    void simplify();
    bool hasMarks() const;
    // Removes every mark tagged "simplify" (one undo step, even when none).
    void removeMarks();

    bool busy() const { return busy_; }
    void setBusy(bool on);
    bool whole() const { return whole_; }
    void setWhole(bool on);
    bool matchText() const { return matchText_; }
    void setMatchText(bool on);

Q_SIGNALS:
    void busyChanged();
    void wholeChanged();
    void matchTextChanged();
    // The document has changed (its simplify marks may have come or gone).
    void documentChanged();

private:
    // The background pass; it starts again on the new picture when the working
    // picture is rebuilt before it ends.
    void run(bool whole, bool matchText);

    EditorModel& model_;
    bool busy_ = false;
    bool whole_ = true;
    bool matchText_ = true;
};

}  // namespace pictova
