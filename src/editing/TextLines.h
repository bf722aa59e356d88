#pragma once
// The lines of text of an editor's working picture: reading them in the
// background, keeping them until the picture is rebuilt, retyping one of them
// and copying all text of the finished picture. Owned by its EditorModel, whose
// named operations make every change of the document. Main thread only.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace pictova {

class EditorModel;

// One recognised line of text of the working picture.
struct TextLine {
    QRectF rect;  // pixels of the picture it was read from
    QString text;
    RGBA ink;
    RGBA paper;

    bool operator==(const TextLine& o) const {
        return sameRect(rect, o.rect) && text == o.text && ink == o.ink && paper == o.paper;
    }
};

class TextLines : public QObject {
    Q_OBJECT

public:
    explicit TextLines(EditorModel& model);

    // The lines of text of a picture with their ink and paper colours, in
    // reading order. Blocks; run it off the main thread.
    static QList<TextLine> findLines(const QImage& picture);
    // Starts reading the working picture's lines in the background unless they
    // are known or being read. Lines of a picture rebuilt meanwhile are dropped.
    void scan();
    // Hands the working picture's lines to `done`: at once when they are known,
    // else once they have been read in the background (and stored). When the
    // picture is rebuilt during the reading, the new picture is read. `done` is
    // not called when the model has gone by then.
    void ensure(std::function<void(const QList<TextLine>&)> done);
    // Retypes a line of the picture: a cover in its paper colour and an
    // editable text mark with its words in its ink colour (one undo step "Edit
    // Text"). The line leaves the lines; the label is selected and returned.
    QUuid replaceText(const TextLine& line);
    // Copies the text of the finished picture (marks included) to the
    // clipboard and says so, or says that there is none.
    void grabText();

    const std::optional<QList<TextLine>>& lines() const { return lines_; }
    void setLines(const std::optional<QList<TextLine>>& lines);
    bool scanning() const { return scanning_; }
    void setScanning(bool on) { scanning_ = on; }

Q_SIGNALS:
    void linesChanged();

private:
    EditorModel& model_;
    std::optional<QList<TextLine>> lines_;
    bool scanning_ = false;
};

}  // namespace pictova
